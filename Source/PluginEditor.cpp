#include "PluginEditor.h"

#include "Params.h"
#include "Presets.h"
#include "ui/EditorLayout.h"
#include "ui/Theme.h"

namespace
{
    constexpr int outputMeterKind = 1;
    constexpr juce::uint8 glowAlpha = 0x1A;
    constexpr float glowCentreY = 120.0f;
    constexpr float glowRadius = 300.0f;

    std::unique_ptr<osk::ui::LabeledKnob> makeKnob (ZabroProcessor& owner, const juce::String& parameterID, const char* caption)
    {
        return std::make_unique<osk::ui::LabeledKnob> (owner.apvts, parameterID, caption);
    }
}

ZabroEditor::ZabroEditor (ZabroProcessor& owner)
    : juce::AudioProcessorEditor (owner),
      processorRef (owner),
      outputMeter (owner.getMeterValues(), outputMeterKind, "OUT")
{
    setLookAndFeel (&lnf);

    for (int voice = 0; voice < Drum::numVoices; ++voice)
        addVoiceRow (voice);

    driveKnob = makeKnob (processorRef, Params::drive, "DRIVE");
    volumeKnob = makeKnob (processorRef, Params::volume, "VOLUME");
    addAndMakeVisible (*driveKnob);
    addAndMakeVisible (*volumeKnob);

    addAndMakeVisible (presetBox);
    fillPresetBox();

    addAndMakeVisible (outputMeter);

    if (processorRef.wrapperType != juce::AudioProcessor::wrapperType_Standalone)
    {
        sequencerSwitch.setClickingTogglesState (true);
        sequencerSwitch.onClick = [this] { showSequencerPanel (sequencerSwitch.getToggleState()); };
        addAndMakeVisible (sequencerSwitch);
    }

    // Children added after the look-and-feel was set have built their parts
    // (the knobs' value boxes) with the default colours: let them rebuild.
    sendLookAndFeelChange();

    startTimer (refreshMilliseconds);
    setSize (width, height);

    if (processorRef.getDrumMachine().isPanelOpen() && sequencerSwitch.isVisible())
    {
        sequencerSwitch.setToggleState (true, juce::dontSendNotification);
        showSequencerPanel (true);
    }
}

ZabroEditor::~ZabroEditor()
{
    stopTimer();
    setLookAndFeel (nullptr);
}

// The panel is made when it opens and the window grows to hold it; the host
// is asked to resize its window as the editor's size changes.
void ZabroEditor::showSequencerPanel (bool shouldShow)
{
    auto& machine = processorRef.getDrumMachine();
    if (machine.isPanelOpen() != shouldShow)
    {
        machine.setPanelOpen (shouldShow);
        processorRef.drumMachineChanged();
    }

    if (shouldShow && panel == nullptr)
    {
        panel = std::make_unique<SequencerPanel> (machine, SequencerPanel::Options { true, {} });
        panel->onChange = [this] { processorRef.drumMachineChanged(); };
        addAndMakeVisible (*panel);
    }
    else if (! shouldShow)
    {
        panel.reset();
    }

    setSize (shouldShow ? width + SequencerPanel::width : width, height);
}

void ZabroEditor::addVoiceRow (int voice)
{
    auto& row = getRow (voice);

    row.trigger.setButtonText (Drum::shortName[voice]);
    row.trigger.onClick = [this, voice] { processorRef.requestAudition (voice); };
    addAndMakeVisible (row.trigger);

    row.level = makeKnob (processorRef, Params::levelID (voice), "LEVEL");
    row.tune = makeKnob (processorRef, Params::tuneID (voice), "TUNE");
    row.decay = makeKnob (processorRef, Params::decayID (voice), "DECAY");
    addAndMakeVisible (*row.level);
    addAndMakeVisible (*row.tune);
    addAndMakeVisible (*row.decay);
}

// Item IDs are the program index plus one. The handler is attached only after
// the current program is shown, so opening the window changes nothing.
void ZabroEditor::fillPresetBox()
{
    presetBox.clear (juce::dontSendNotification);

    int itemID = 1;
    for (const auto& preset : Presets::getFactoryPresets())
        presetBox.addItem (preset.name, itemID++);

    presetBox.setSelectedId (processorRef.getCurrentProgram() + 1, juce::dontSendNotification);

    presetBox.onChange = [this]
    {
        const int selected = presetBox.getSelectedId();
        if (selected >= 1)
            processorRef.setCurrentProgram (selected - 1);
    };
}

void ZabroEditor::paint (juce::Graphics& g)
{
    const auto& theme = osk::ui::mutableTheme();
    const float centreX = static_cast<float> (width) / 2.0f;

    g.fillAll (theme.background);

    g.setGradientFill (juce::ColourGradient (theme.secondary.withAlpha (glowAlpha), centreX, glowCentreY,
                                             theme.background.withAlpha (static_cast<juce::uint8> (0)), centreX, glowCentreY + glowRadius,
                                             true));
    // Beyond its radius the gradient is fully transparent: fill only the square around it.
    const auto glowArea = juce::Rectangle<float> (2.0f * glowRadius, 2.0f * glowRadius).withCentre ({ centreX, glowCentreY });
    g.fillRect (getLocalBounds().getIntersection (glowArea.getSmallestIntegerContainer()));

    const auto drawHeaderText = [&g] (const juce::String& text, juce::Colour colour, const juce::Font& font, juce::Rectangle<int> box)
    {
        g.setColour (colour);
        g.setFont (font);
        g.drawText (text, box, juce::Justification::left, true);
    };

    drawHeaderText ("OSK", theme.accent, osk::ui::monoFont (theme.smallSize + 1.0f, true), { 20, 16, 60, 14 });
    drawHeaderText ("ZABRO", theme.text, osk::ui::sansFont (theme.titleSize, true), { 20, 28, 420, 30 });
    drawHeaderText ("Analog drum machine", theme.textFaint, osk::ui::sansFont (theme.smallSize + 1.0f, false), { 20, 58, 420, 16 });
}

void ZabroEditor::resized()
{
    const auto layout = EditorLayout::compute (getLocalBounds().withWidth (width));

    presetBox.setBounds (layout.presetBox);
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
    if (panel != nullptr)
        panel->setBounds (width, 0, SequencerPanel::width, height);
}

void ZabroEditor::timerCallback()
{
    repaint (0, 0, width, height);
}
