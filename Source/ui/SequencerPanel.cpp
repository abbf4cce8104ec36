#include "SequencerPanel.h"

#include "state/PatternFile.h"
#include "state/PatternMidiFile.h"
#include "ui/Theme.h"

namespace
{
    constexpr int refreshMilliseconds = 33;
    constexpr int margin = 20;
    constexpr int knobWidth = 90;
    constexpr int knobHeight = 110;
    constexpr int buttonGap = 6;
    constexpr int dragHandleWidth = 24;

    const juce::Rectangle<int> headerArea    { margin, 16, SequencerPanel::width - 2 * margin, 60 };
    const juce::Rectangle<int> patternRow    { margin, 92, SequencerPanel::width - 2 * margin, 30 };
    const juce::Rectangle<int> gridArea      { margin, 140, SequencerPanel::width - 2 * margin, 287 };
    const juce::Rectangle<int> knobRow       { margin, 444, 3 * knobWidth, knobHeight };
    const juce::Rectangle<int> transportArea { 340, 450, SequencerPanel::width - margin - 340, 100 };
    const juce::Rectangle<int> fileRow       { margin, 580, SequencerPanel::width - 2 * margin, knobHeight };
    const juce::Rectangle<int> statusArea    { margin, 692, SequencerPanel::width - 2 * margin, 18 };

    juce::String patternLabel (int pattern)
    {
        return juce::String::charToString (static_cast<juce::juce_wchar> (PatternBank::patternName (pattern)));
    }
}

SequencerPanel::SequencerPanel (DrumMachine& drumMachine, const Options& panelOptions)
    : machine (drumMachine),
      options (panelOptions),
      grid (drumMachine.patterns())
{
    setLookAndFeel (&lnf);

    grid.onEdit = [this] { changed(); };
    addAndMakeVisible (grid);

    setUpButtons();
    setUpKnobs();

    status.setJustificationType (juce::Justification::centredLeft);
    addAndMakeVisible (status);
    if (! options.withHost)
    {
        clockReading.setJustificationType (juce::Justification::centred);
        addAndMakeVisible (clockReading);
    }

    // Children added after the look-and-feel was set have built their parts
    // with the default colours: let them rebuild.
    sendLookAndFeelChange();

    refresh();
    setSize (width, height);
    startTimer (refreshMilliseconds);
}

SequencerPanel::~SequencerPanel()
{
    stopTimer();
    setLookAndFeel (nullptr);
}

void SequencerPanel::setUpButtons()
{
    for (int pattern = 0; pattern < PatternBank::numPatterns; ++pattern)
    {
        auto& button = getPatternButton (pattern);
        button.setButtonText (patternLabel (pattern));
        button.setClickingTogglesState (false);
        button.onClick = [this, pattern] { selectPattern (pattern); };
        addAndMakeVisible (button);
    }

    playButton.onClick = [this] { togglePlaying(); };
    clearButton.onClick = [this]
    {
        machine.patterns().clear (machine.sequencer().selectedPattern());
        grid.repaint();
        changed();
    };
    copyButton.onClick = [this] { chooseCopyTarget(); };
    syncButton.onClick = [this]
    {
        machine.sequencer().setClockSync (! machine.sequencer().followsClock());
        changed();
    };
    playWithHostButton.onClick = [this]
    {
        machine.setPlayWithHost (! machine.playsWithHost());
        timerCallback();
        changed();
    };

    saveButton.onClick = [this]
    {
        chooseFile ("Save patterns", true, juce::String ("*") + PatternFile::extension,
                    [this] (const juce::File& file) { savePatternFile (file.withFileExtension (PatternFile::extension)); });
    };
    loadButton.onClick = [this]
    {
        chooseFile ("Load patterns", false, juce::String ("*") + PatternFile::extension,
                    [this] (const juce::File& file) { loadPatternFile (file); });
    };
    exportButton.onClick = [this]
    {
        chooseFile ("Export the pattern as a MIDI file", true, "*.mid",
                    [this] (const juce::File& file) { exportMidiFile (file.withFileExtension (".mid")); });
    };
    dragHandle.writeFile = [this] { return writeDraggedMidiFile(); };
    addAndMakeVisible (dragHandle);

    // The space bar plays and stops wherever the keyboard focus is, so no
    // button takes it.
    auto& transportSwitch = options.withHost ? playWithHostButton : syncButton;
    for (auto* button : { &playButton, &clearButton, &copyButton, &transportSwitch, &saveButton, &loadButton, &exportButton })
    {
        button->setWantsKeyboardFocus (false);
        addAndMakeVisible (*button);
    }
    for (auto& button : patternButtons)
        button.setWantsKeyboardFocus (false);
}

void SequencerPanel::setUpKnobs()
{
    auto& length = lengthKnob.getSlider();
    length.setRange (1.0, PatternBank::defaultLength, 1.0);
    length.onValueChange = [this]
    {
        machine.patterns().setLength (machine.sequencer().selectedPattern(), juce::roundToInt (lengthKnob.getSlider().getValue()));
        grid.repaint();
        changed();
    };

    auto& tempo = tempoKnob.getSlider();
    tempo.setRange (StepSequencer::minTempo, StepSequencer::maxTempo, 0.1);
    tempo.setTextValueSuffix (" BPM");
    tempo.onValueChange = [this]
    {
        machine.sequencer().setTempo (tempoKnob.getSlider().getValue());
        changed();
    };

    auto& swing = swingKnob.getSlider();
    swing.setRange (100.0 * StepSequencer::minSwing, 100.0 * StepSequencer::maxSwing, 0.5);
    swing.setTextValueSuffix (" %");
    swing.onValueChange = [this]
    {
        machine.sequencer().setSwing (swingKnob.getSlider().getValue() / 100.0);
        changed();
    };

    auto& repeats = repeatsKnob.getSlider();
    repeats.setRange (1.0, PatternMidiFile::maximumRepeats, 1.0);
    repeats.setSkewFactorFromMidPoint (16.0);
    repeats.setValue (defaultRepeats, juce::dontSendNotification);

    for (auto* knob : { &lengthKnob, &swingKnob, &repeatsKnob })
        addAndMakeVisible (*knob);
    if (! options.withHost)
        addAndMakeVisible (tempoKnob);
}

void SequencerPanel::refresh()
{
    const auto& sequencer = machine.sequencer();
    const int selected = sequencer.selectedPattern();

    for (int pattern = 0; pattern < PatternBank::numPatterns; ++pattern)
        getPatternButton (pattern).setToggleState (pattern == selected, juce::dontSendNotification);

    shownPattern = selected;
    shownReplacement = machine.replacements();
    grid.showPattern (selected);
    grid.repaint();
    lengthKnob.getSlider().setValue (machine.patterns().length (selected), juce::dontSendNotification);
    tempoKnob.getSlider().setValue (sequencer.tempo(), juce::dontSendNotification);
    swingKnob.getSlider().setValue (100.0 * sequencer.swing(), juce::dontSendNotification);
    timerCallback();
}

void SequencerPanel::selectPattern (int pattern)
{
    machine.sequencer().selectPattern (pattern);
    refresh();
    changed();
}

void SequencerPanel::togglePlaying()
{
    auto& sequencer = machine.sequencer();
    if (! sequencer.followsClock())
        sequencer.setPlaying (! sequencer.isPlaying());
    timerCallback();
}

void SequencerPanel::changed()
{
    if (onChange)
        onChange();
}

// Follows what the audio thread plays: the step lit, the play button, which
// pattern plays while another waits for its turn, a pattern chosen by a MIDI
// note, patterns replaced under the panel (a host's state), and the clock's tempo.
void SequencerPanel::timerCallback()
{
    const auto& theme = osk::ui::mutableTheme();
    const auto& sequencer = machine.sequencer();
    const bool playing = machine.isPlaying();
    const int selected = sequencer.selectedPattern();
    const int playingPattern = machine.playingPattern();

    if (selected != shownPattern || machine.replacements() != shownReplacement)
        refresh();

    grid.showPlayingStep (playingPattern == selected ? machine.playingStep() : -1);

    const bool previewing = sequencer.isPlaying();
    playButton.setToggleState (previewing, juce::dontSendNotification);
    playButton.setButtonText (previewing ? "STOP" : "PLAY");
    playButton.setEnabled (! sequencer.followsClock());
    playWithHostButton.setToggleState (machine.playsWithHost(), juce::dontSendNotification);

    for (int pattern = 0; pattern < PatternBank::numPatterns; ++pattern)
    {
        const bool waitedOn = playing && pattern == playingPattern && pattern != selected;
        getPatternButton (pattern).setColour (juce::TextButton::textColourOffId, waitedOn ? theme.secondaryBright : theme.textDim);
    }

    const bool synced = sequencer.followsClock();
    syncButton.setToggleState (synced, juce::dontSendNotification);
    tempoKnob.setEnabled (! synced);
    const double clockTempo = sequencer.measuredClockTempo();
    clockReading.setText (! synced ? juce::String()
                                   : clockTempo > 0.0 ? "CLOCK " + juce::String (clockTempo, 1) + " BPM" : juce::String ("NO CLOCK"),
                          juce::dontSendNotification);
}

void SequencerPanel::chooseCopyTarget()
{
    const int from = machine.sequencer().selectedPattern();
    juce::PopupMenu menu;
    for (int to = 0; to < PatternBank::numPatterns; ++to)
        menu.addItem (to + 1, "Copy " + patternLabel (from) + " to " + patternLabel (to), to != from);

    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (copyButton),
                        [safeThis = juce::Component::SafePointer<SequencerPanel> (this), from] (int chosen)
                        {
                            if (safeThis == nullptr || chosen == 0)
                                return;
                            safeThis->machine.patterns().copy (from, chosen - 1);
                            safeThis->showStatus ("Copied " + patternLabel (from) + " to " + patternLabel (chosen - 1), false);
                            safeThis->changed();
                        });
}

void SequencerPanel::chooseFile (const juce::String& title, bool forSaving, const juce::String& pattern,
                                 std::function<void (const juce::File&)> use)
{
    const auto start = options.examplePatterns.isDirectory() && ! forSaving ? options.examplePatterns
                                                                  : juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
    chooser = std::make_unique<juce::FileChooser> (title, start, pattern);

    const int chooserFlags = juce::FileBrowserComponent::canSelectFiles
                    | (forSaving ? juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::warnAboutOverwriting
                                 : juce::FileBrowserComponent::openMode);

    chooser->launchAsync (chooserFlags, [use = std::move (use)] (const juce::FileChooser& fc)
    {
        const auto file = fc.getResult();
        if (file != juce::File())
            use (file);
    });
}

void SequencerPanel::loadPatternFile (const juce::File& file)
{
    const auto result = PatternFile::read (file);
    if (! result.set)
    {
        showStatus (file.getFileName() + " was not loaded: " + result.error, true);
        return;
    }

    machine.load (*result.set);
    refresh();
    showStatus ("Loaded " + file.getFileName(), false);
    changed();
}

void SequencerPanel::savePatternFile (const juce::File& file)
{
    if (PatternFile::write (machine.snapshot(), file))
        showStatus ("Saved " + file.getFileName(), false);
    else
        showStatus ("Could not write " + file.getFullPathName(), true);
}

void SequencerPanel::exportMidiFile (const juce::File& file)
{
    if (writeMidiFile (file))
        showStatus ("Exported " + exportDescription() + " to " + file.getFileName(), false);
    else
        showStatus ("Could not write " + file.getFullPathName(), true);
}

// The file Export MIDI would write, in a folder of the panel's own in the
// temporary folder, named after the pattern for the track that takes it.
juce::File SequencerPanel::writeDraggedMidiFile()
{
    if (! dragFolder.isDirectory())
    {
        const auto name = "osk-zabro-" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64());
        dragFolder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile (name);
        if (! dragFolder.createDirectory())
            return {};
    }

    const auto file = dragFolder.getChildFile ("OSK ZABRO pattern " + patternLabel (machine.sequencer().selectedPattern()) + ".mid");
    if (! writeMidiFile (file))
    {
        showStatus ("Could not write " + file.getFullPathName(), true);
        return {};
    }

    showStatus ("Dragging " + exportDescription(), false);
    return file;
}

bool SequencerPanel::writeMidiFile (const juce::File& file)
{
    return PatternMidiFile::write (machine.snapshot(), machine.sequencer().selectedPattern(), exportRepeats(), file);
}

int SequencerPanel::exportRepeats()
{
    return juce::roundToInt (repeatsKnob.getSlider().getValue());
}

juce::String SequencerPanel::exportDescription()
{
    return "pattern " + patternLabel (machine.sequencer().selectedPattern()) + " x " + juce::String (exportRepeats());
}

void SequencerPanel::showStatus (const juce::String& message, bool isProblem)
{
    const auto& theme = osk::ui::mutableTheme();
    status.setColour (juce::Label::textColourId, isProblem ? theme.danger : theme.textDim);
    status.setText (message, juce::dontSendNotification);
}

void SequencerPanel::paint (juce::Graphics& g)
{
    const auto& theme = osk::ui::mutableTheme();
    g.fillAll (theme.background);

    g.setColour (theme.outline);
    g.fillRect (0, 0, 1, getHeight());

    g.setColour (theme.panel);
    g.fillRoundedRectangle (gridArea.expanded (10).toFloat(), theme.radius);

    g.setColour (theme.accent);
    g.setFont (osk::ui::monoFont (theme.smallSize + 1.0f, true));
    g.drawText ("PATTERNS", headerArea.withHeight (14), juce::Justification::left);
    g.setColour (theme.text);
    g.setFont (osk::ui::sansFont (theme.titleSize, true));
    g.drawText ("SEQUENCER", headerArea.withTrimmedTop (12).withHeight (30), juce::Justification::left);
    g.setColour (theme.textFaint);
    g.setFont (osk::ui::sansFont (theme.smallSize + 1.0f, false));
    g.drawText (options.withHost ? "Click a step: on, accent, off. Notes 24 to 31 choose A to H."
                                 : "Click a step: on, accent, off. Space plays and stops.",
                headerArea.withTrimmedTop (42).withHeight (16), juce::Justification::left);
}

void SequencerPanel::resized()
{
    auto patterns = patternRow;
    for (auto& button : patternButtons)
    {
        button.setBounds (patterns.removeFromLeft (40));
        patterns.removeFromLeft (buttonGap);
    }
    copyButton.setBounds (patterns.removeFromRight (80));
    patterns.removeFromRight (buttonGap);
    clearButton.setBounds (patterns.removeFromRight (70));

    grid.setBounds (gridArea);

    auto knobs = knobRow;
    for (auto* knob : { &lengthKnob, &tempoKnob, &swingKnob })
        if (knob->isVisible())
            knob->setBounds (knobs.removeFromLeft (knobWidth));

    auto transport = transportArea;
    playButton.setBounds (transport.removeFromTop (44));
    transport.removeFromTop (buttonGap);
    (options.withHost ? playWithHostButton : syncButton).setBounds (transport.removeFromTop (28));
    clockReading.setBounds (transport.removeFromTop (20));

    auto files = fileRow;
    repeatsKnob.setBounds (files.removeFromLeft (knobWidth));
    files.removeFromLeft (margin);
    files = files.withSizeKeepingCentre (files.getWidth(), 32);
    for (auto* button : { &saveButton, &loadButton, &exportButton })
    {
        button->setBounds (files.removeFromLeft (120));
        files.removeFromLeft (buttonGap);
    }
    dragHandle.setBounds (files.removeFromLeft (dragHandleWidth));

    status.setBounds (statusArea);
}
