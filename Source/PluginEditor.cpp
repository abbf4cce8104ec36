/*
 * Builds the plug-in window, ties its controls to the instrument model and keeps its size in step
 * with the zoom and the sequencer panel. All controls sit on one backdrop in unzoomed coordinates;
 * applyZoom() scales that backdrop and sizes the window around it. Whatever changes the zoom or
 * the panel must therefore end in applyZoom(). Parameters travel through the knobs' attachment to
 * the model, while a timer refreshes the kit display and the main face. MIDI learning reaches the
 * window as change messages that show or hide the outlines.
 */
#include "PluginEditor.h"

#include "Params.h"
#include "ui/ZoomSetting.h"
#include "ui/EditorLayout.h"
#include "ui/MidiLearnMenu.h"

namespace
{
    constexpr int outputMeterKind = 1;

    // The zoom entries' menu IDs, clear of the list's item IDs.
    constexpr int zoomItemIdBase = 1000;

    // The division is done in floating point and rounded to the nearest pixel: 700 at 125 % gives
    // 875.
    int zoomed (int length, int percent)
    {
        return juce::roundToInt (length * percent / 100.0);
    }
}

ZabroEditor::ZabroEditor (juce::AudioProcessor& owner, InstrumentModel& modelToUse)
    : juce::AudioProcessorEditor (owner),
      model (modelToUse),
      zoom (ZoomSetting::readDefault()),
      kitBrowser (model, owner.wrapperType == juce::AudioProcessor::wrapperType_Standalone),
      outputMeter (model.meterValues(), outputMeterKind, "OUT")
{
    // Set before the children are added, so that they inherit it; the member must outlive its use,
    // which the destructor sees to.
    setLookAndFeel (&lnf);
    addAndMakeVisible (backdrop);

    for (int voice = 0; voice < Drum::numVoices; ++voice)
        addVoiceRow (voice);

    driveKnob = makeKnob (Params::drive, "DRIVE");
    volumeKnob = makeKnob (Params::volume, "VOLUME");
    backdrop.addAndMakeVisible (*driveKnob);
    backdrop.addAndMakeVisible (*volumeKnob);

    kitBrowser.addTo (backdrop);
    kitBrowser.getBox().addWindowEntries = [this] (juce::PopupMenu& menu)
    {
        kitBrowser.addMenuEntries (menu);
        menu.addSeparator();
        addZoomMenu (menu);
    };

    backdrop.addAndMakeVisible (outputMeter);

    // In the app the switch is never made visible, and the isVisible() test at the end relies on
    // that.
    if (processor.wrapperType != juce::AudioProcessor::wrapperType_Standalone)
    {
        sequencerSwitch.setClickingTogglesState (true);
        sequencerSwitch.onClick = [this] { showSequencerPanel (sequencerSwitch.getToggleState()); };
        backdrop.addAndMakeVisible (sequencerSwitch);
    }

    // Children added after the look-and-feel was set have built their parts
    // (the knobs' value boxes) with the default colours: let them rebuild.
    sendLookAndFeelChange();

    // Added hidden; changeListenerCallback() shows it when learning starts.
    backdrop.addChildComponent (learnOutlines);
    model.midiLearn().addChangeListener (this);

    // Needs every knob to exist already, as it dereferences them all.
    layOutControls();
    startTimer (refreshMilliseconds);
    applyZoom();

    // The open state lives in the drum machine and so survives the editor: a window opened again
    // comes back with its panel. The switch is set without a notification because the panel is
    // shown by the direct call.
    if (model.drumMachine().isPanelOpen() && sequencerSwitch.isVisible())
    {
        sequencerSwitch.setToggleState (true, juce::dontSendNotification);
        showSequencerPanel (true);
    }
}

ZabroEditor::~ZabroEditor()
{
    // The model is only referenced here and lives on, so it must not keep a pointer to this
    // listener.
    model.midiLearn().removeChangeListener (this);
    stopTimer();
    // The look-and-feel is a member and goes before the base component does, so the component has
    // to let go of it first.
    setLookAndFeel (nullptr);
}

// The panel is made when it opens and the window grows to hold it; the host
// is asked to resize its window as the editor's size changes.
void ZabroEditor::showSequencerPanel (bool shouldShow)
{
    auto& machine = model.drumMachine();
    // Only a real change is reported. When the constructor restores an open panel the state
    // already matches, so opening a window does not count as an edit.
    if (machine.isPanelOpen() != shouldShow)
    {
        machine.setPanelOpen (shouldShow);
        model.drumMachineChanged();
    }

    if (shouldShow && panel == nullptr)
    {
        panel = std::make_unique<SequencerPanel> (machine, SequencerPanel::Options { true, {}, &model.editHistory() });
        panel->onChange = [this] { model.drumMachineChanged(); };
        MidiLearnMenu::attach (*panel, model.midiLearn());
        learnOutlines.add (panel->getFillButton(), MidiTargets::fill);
        for (int voice = 0; voice < Drum::numVoices; ++voice)
            learnOutlines.add (panel->getRowControls (voice).getMuteButton(), MidiTargets::mute (voice));
        // Placed to the right of the main face in unzoomed coordinates; the backdrop's transform
        // scales it with the rest.
        panel->setBounds (width, 0, SequencerPanel::width, height);
        backdrop.addAndMakeVisible (*panel);
    }
    else if (! shouldShow)
    {
        panel.reset();
    }

    // Comes last because unzoomedWidth() depends on whether the panel exists by now.
    applyZoom();
}

// Makes a knob that is attached to its parameter and can be learned. The ID must be one that
// MidiTargets::fromName() has a target for, as the result is dereferenced at once. The caller
// still has to add the knob to the backdrop.
std::unique_ptr<osk::ui::LabeledKnob> ZabroEditor::makeKnob (const juce::String& parameterID, const char* caption)
{
    auto knob = std::make_unique<osk::ui::LabeledKnob> (model.parameters, parameterID, caption);
    const int target = *MidiTargets::fromName (parameterID);
    MidiLearnMenu::attach (knob->getSlider(), model.midiLearn(), target);
    learnOutlines.add (*knob, target);
    return knob;
}

// The outlines show while a control waits to learn, above everything.
void ZabroEditor::changeListenerCallback (juce::ChangeBroadcaster*)
{
    learnOutlines.setVisible (model.midiLearn().learningTarget().has_value());
    // The panel joins the backdrop later than the outlines and would cover them. The false keeps
    // the keyboard focus where it is.
    learnOutlines.toFront (false);
    learnOutlines.repaint();
}

// Escape stops waiting for a control change to learn.
bool ZabroEditor::keyPressed (const juce::KeyPress& key)
{
    if (key == juce::KeyPress::escapeKey && model.midiLearn().learningTarget())
    {
        model.midiLearn().cancelLearning();
        return true;
    }
    // Escape with nothing to cancel also ends up here; a false result leaves the key to the host.
    return panel != nullptr && panel->perform (UndoKeys::of (key));
}

void ZabroEditor::addVoiceRow (int voice)
{
    auto& row = getRow (voice);

    row.trigger.setButtonText (Drum::shortName[voice]);
    // The voice is captured by value, since the callback outlives this call.
    row.trigger.onClick = [this, voice] { model.requestAudition (voice); };
    backdrop.addAndMakeVisible (row.trigger);

    row.level = makeKnob (Params::levelID (voice), "LEVEL");
    row.tune = makeKnob (Params::tuneID (voice), "TUNE");
    row.decay = makeKnob (Params::decayID (voice), "DECAY");
    backdrop.addAndMakeVisible (*row.level);
    backdrop.addAndMakeVisible (*row.tune);
    backdrop.addAndMakeVisible (*row.decay);
}

// The controls keep their places at every zoom: the backdrop is scaled.
void ZabroEditor::layOutControls()
{
    const auto layout = EditorLayout::compute ({ 0, 0, width, height });

    kitBrowser.setBounds (layout.presetBox);
    outputMeter.setBounds (layout.outputMeter);
    driveKnob->setBounds (layout.driveKnob);
    volumeKnob->setBounds (layout.volumeKnob);

    for (int voice = 0; voice < Drum::numVoices; ++voice)
    {
        auto& row = getRow (voice);
        const auto& bounds = layout.rows[static_cast<size_t> (voice)];
        row.trigger.setBounds (bounds.trigger);
        row.level->setBounds (bounds.level);
        row.tune->setBounds (bounds.tune);
        row.decay->setBounds (bounds.decay);
    }

    sequencerSwitch.setBounds (layout.sequencerSwitch);
}

int ZabroEditor::unzoomedWidth() const
{
    return panel != nullptr ? width + SequencerPanel::width : width;
}

void ZabroEditor::setZoom (int percent)
{
    // A percentage that is not an offered level asserts in a debug build and is ignored in a
    // release build. onZoomChanged fires only when the zoom really changes.
    jassert (ZoomSetting::isLevel (percent));
    if (percent == zoom || ! ZoomSetting::isLevel (percent))
        return;

    zoom = percent;
    applyZoom();

    if (onZoomChanged != nullptr)
        onZoomChanged();
}

// The whole face is drawn at the zoomed size, never a scaled picture of it.
void ZabroEditor::applyZoom()
{
    backdrop.setTransform (juce::AffineTransform::scale (static_cast<float> (zoom) / 100.0f));
    // The bounds stay unzoomed while the window gets the scaled size: at 150 % without the panel,
    // the backdrop is 700 x 720 and the window 1050 x 1080.
    backdrop.setBounds (0, 0, unzoomedWidth(), height);
    learnOutlines.setBounds (backdrop.getLocalBounds());
    setSize (zoomed (unzoomedWidth(), zoom), zoomed (height, zoom));
}

void ZabroEditor::chooseZoom (int percent)
{
    // Written even if this window already has that zoom, where setZoom() returns early: the stored
    // default may differ.
    ZoomSetting::writeDefault (percent);
    setZoom (percent);
}

void ZabroEditor::addZoomMenu (juce::PopupMenu& menu)
{
    juce::PopupMenu levels;
    for (int level : ZoomSetting::levels)
    {
        juce::PopupMenu::Item item (juce::String (level) + " %");
        item.itemID = zoomItemIdBase + level;
        item.isTicked = level == zoom;
        // The unzoomed level stays selectable on a screen too small for it, so there is always a
        // way back.
        item.isEnabled = level == ZoomSetting::unzoomed || fitsOnScreen (level);
        // The action may run after the window has closed, hence the safe pointer.
        item.action = [safeThis = SafePointer<ZabroEditor> (this), level]
        {
            if (safeThis != nullptr)
                safeThis->chooseZoom (level);
        };
        levels.addItem (std::move (item));
    }
    menu.addSubMenu ("Zoom", levels);
}

// The window's size on the screen includes the host's own scale.
bool ZabroEditor::fitsOnScreen (int percent) const
{
    const auto window = getTopLevelComponent()->getScreenBounds();
    const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (window);
    // With no display to measure against, the level is offered.
    return display == nullptr || fitsWorkArea (window, zoom, percent, display->userArea);
}

bool ZabroEditor::fitsWorkArea (juce::Rectangle<int> window, int fromPercent, int toPercent, juce::Rectangle<int> workArea)
{
    // Scales the measured window instead of the nominal size. From 100 to 150 the growth is 1.5,
    // so 700 x 720 becomes 1050 x 1080 and a work area of 1920 x 1040 refuses it for its height.
    const double growth = static_cast<double> (toPercent) / fromPercent;
    return window.getWidth() * growth <= workArea.getWidth() && window.getHeight() * growth <= workArea.getHeight();
}

void ZabroEditor::timerCallback()
{
    kitBrowser.showCurrent();
    // Only the main face is invalidated, about 15 times a second; an open sequencer panel to its
    // right is left out.
    backdrop.repaint (0, 0, width, height);
}
