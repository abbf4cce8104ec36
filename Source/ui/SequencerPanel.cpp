/*
 * Builds the sequencer panel's controls, passes what the user does with them to the drum machine,
 * and keeps the display in step with it. Handlers write to the machine's pattern bank, sequencer
 * or live state; edits then reach changed(), directly or through stepsChanged(), which records
 * them in the history and calls onChange. In the other direction refresh() reads the controls back
 * from the machine, while timerCallback() polls what moves by itself and calls refresh() when the
 * selected pattern or the replacement count is no longer the one shown. Painting and placement
 * share one fixed layout, so they agree without measuring each other.
 */
#include "SequencerPanel.h"

#include "state/PatternFile.h"
#include "state/PatternMidiFile.h"
#include "ui/Theme.h"

namespace
{
    constexpr int refreshMilliseconds = 33;
    constexpr int knobWidth = 66;
    constexpr int seedColumnWidth = 90;
    constexpr int buttonGap = 6;
    constexpr int fileButtonWidth = 120;
    constexpr int dragHandleWidth = 24;

    // Computed once from the panel's constant size. resized() and paint() use these rectangles
    // rather than the current bounds, so giving the panel another size would not move its
    // controls.
    const auto layout = SequencerLayout::compute ({ 0, 0, SequencerPanel::width, SequencerPanel::height });

    juce::String pageLabel (int page)
    {
        // Pages count from 0 and the steps shown from 1: page 1 starts at 1 * 16 + 1 = 17 and
        // reads "17-32".
        const int first = page * SequencerLayout::stepsPerPage + 1;
        return juce::String (first) + "-" + juce::String (first + SequencerLayout::stepsPerPage - 1);
    }
}

// The order matters: the rows must exist before refresh() and setSize(), since both reach into
// rowControls (setSize() by way of resized()), and the timer starts last, when there is something
// complete for it to update.
SequencerPanel::SequencerPanel (DrumMachine& drumMachine, const Options& panelOptions)
    : machine (drumMachine),
      options (panelOptions),
      grid (drumMachine.patterns()),
      lane (drumMachine.patterns()),
      songStrip (drumMachine)
{
    // lnf is declared before the child components, so it is destroyed after them; the destructor
    // still has to detach it from the panel itself.
    setLookAndFeel (&lnf);

    grid.onEdit = [this] { stepsChanged(); };
    addAndMakeVisible (grid);
    lane.onEdit = [this] { stepsChanged(); };
    addAndMakeVisible (lane);

    setUpRows();
    setUpButtons();
    setUpPagesAndLive();
    setUpSong();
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

    // Sets shownPattern, which is -1 until now, before anything asks for the longest row of the
    // pattern shown.
    refresh();
    setSize (width, height);
    startTimer (refreshMilliseconds);
}

SequencerPanel::~SequencerPanel()
{
    // No tick may arrive while the members it reads are being torn down, and the panel must let go
    // of lnf before that member is destroyed.
    stopTimer();
    setLookAndFeel (nullptr);
}

void SequencerPanel::setUpRows()
{
    for (int voice = 0; voice < Drum::numVoices; ++voice)
    {
        // The OwnedArray keeps the row and deletes it; the pointer returned is only borrowed to
        // wire it up. Rows are added in voice order, so the index in rowControls is the voice.
        auto* row = rowControls.add (std::make_unique<RowControls> (machine.patterns(), machine.live(), voice));
        row->onSelect = [this, voice] { selectRow (voice); };
        row->onEdit = [this] { stepsChanged(); };
        addAndMakeVisible (*row);
    }
    // Waits until the loop is done because selectRow() goes through the controls of every voice.
    selectRow (selectedRow);
}

void SequencerPanel::setUpButtons()
{
    for (int pattern = 0; pattern < PatternBank::numPatterns; ++pattern)
    {
        auto& button = getPatternButton (pattern);
        button.setButtonText (PatternBank::patternLabel (pattern));
        // A click must not flip the button by itself: refresh() sets the toggle states from the
        // sequencer's selection, so that exactly the selected pattern's button is on.
        button.setClickingTogglesState (false);
        button.onClick = [this, pattern] { selectPattern (pattern); };
        addAndMakeVisible (button);
    }

    playButton.onClick = [this] { togglePlaying(); };
    clearButton.onClick = [this]
    {
        machine.patterns().clear (machine.sequencer().selectedPattern());
        stepsChanged();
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
        // Shows the new switch position at once instead of up to one timer interval later.
        timerCallback();
        changed();
    };

    saveButton.onClick = [this]
    {
        // The extension is set on whatever name was picked, so a name typed without one still gets
        // it.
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
        chooseFile (exportsSong() ? "Export the song as a MIDI file" : "Export the pattern as a MIDI file", true, "*.mid",
                    [this] (const juce::File& file) { exportMidiFile (file.withFileExtension (".mid")); });
    };
    // Called by the handle when it needs a file to drag; an empty juce::File in return means none
    // could be written.
    dragHandle.writeFile = [this] { return writeDraggedMidiFile(); };
    addAndMakeVisible (dragHandle);

    // The space bar plays and stops wherever the keyboard focus is, so no
    // button takes it.
    undoButton.onClick = [this] { perform (UndoKeys::Action::undo); };
    redoButton.onClick = [this] { perform (UndoKeys::Action::redo); };

    // Both switches have their handlers by now, but just one becomes a child of the panel. The
    // other has no parent and is never seen, which lets timerCallback() update both without asking
    // which is in use.
    auto& transportSwitch = options.withHost ? playWithHostButton : syncButton;
    for (auto* button : { &playButton, &clearButton, &copyButton, &transportSwitch, &saveButton, &loadButton, &exportButton,
                          &undoButton, &redoButton })
    {
        button->setWantsKeyboardFocus (false);
        addAndMakeVisible (*button);
    }
    // These were made visible in the first loop and still need the keyboard focus taken from them,
    // or the space bar would press the pattern clicked last.
    for (auto& button : patternButtons)
        button.setWantsKeyboardFocus (false);
}

void SequencerPanel::setUpPagesAndLive()
{
    for (int each = 0; each < SequencerLayout::numPages; ++each)
    {
        auto& button = getPageButton (each);
        button.setButtonText (pageLabel (each));
        button.setWantsKeyboardFocus (false);
        button.onClick = [this, each] { showPage (each); };
        // Added hidden: showPages() decides which of them the pattern's length calls for.
        addChildComponent (button);
    }

    fillButton.setColour (juce::TextButton::buttonOnColourId, osk::ui::mutableTheme().secondary);
    fillButton.onClick = [this]
    {
        // Flips the latch in the machine, not the button. The call to timerCallback() then reads
        // the latch back into the button's toggle state.
        machine.live().setFillLatched (! machine.live().isFillLatched());
        timerCallback();
        changed();
    };
    newDiceButton.onClick = [this] { rollNewSeed(); };
    // The cast gives both elements one pointer type, as a braced list in a range-based for needs;
    // fillButton is of a class derived from TextButton.
    for (juce::TextButton* button : { static_cast<juce::TextButton*> (&fillButton), &newDiceButton })
    {
        button->setWantsKeyboardFocus (false);
        addAndMakeVisible (*button);
    }

    seedReading.setJustificationType (juce::Justification::centred);
    seedReading.setFont (osk::ui::monoFont (osk::ui::mutableTheme().headingSize, true));
    addAndMakeVisible (seedReading);
}

void SequencerPanel::setUpSong()
{
    songButton.onClick = [this] { songStrip.switchSong(); };
    loopButton.onClick = [this] { songStrip.switchLoop(); };
    for (auto* button : { &songButton, &loopButton })
    {
        button->setWantsKeyboardFocus (false);
        addAndMakeVisible (*button);
    }

    // An edit can empty the song or give it its first entry, and that decides whether LOOP and
    // REPEATS are enabled, so the switches are brought up to date before onChange goes out.
    songStrip.onEdit = [this]
    {
        showSongSwitches();
        changed();
    };
    addAndMakeVisible (songStrip);
}

void SequencerPanel::setUpKnobs()
{
    auto& length = lengthKnob.getSlider();
    length.setRange (1.0, PatternBank::maxLength, 1.0);
    // Writes to the pattern selected at the time of the change. refresh() moves the knob with
    // dontSendNotification, so showing another pattern's length does not come back here as an
    // edit.
    length.onValueChange = [this]
    {
        machine.patterns().setLength (machine.sequencer().selectedPattern(), juce::roundToInt (lengthKnob.getSlider().getValue()));
        stepsChanged();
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
    // The knob works in percent and the sequencer in fractions: a reading of 60 goes out as 0.6,
    // and refresh() multiplies by 100 on the way back. Both directions have to keep the same
    // factor.
    swing.setRange (100.0 * StepSequencer::minSwing, 100.0 * StepSequencer::maxSwing, 0.5);
    swing.setTextValueSuffix (" %");
    swing.onValueChange = [this]
    {
        machine.sequencer().setSwing (swingKnob.getSlider().getValue() / 100.0);
        changed();
    };

    auto& repeats = repeatsKnob.getSlider();
    repeats.setRange (1.0, PatternMidiFile::maximumRepeats, 1.0);
    // Puts 16 repeats at the middle of the knob's travel. The skew is worked out from the range in
    // force, so setRange() has to come first.
    repeats.setSkewFactorFromMidPoint (16.0);
    // REPEATS has no onValueChange: it belongs to the export, not to the patterns, and is read
    // when a file is written. Turning it records no edit.
    repeats.setValue (defaultRepeats, juce::dontSendNotification);

    for (auto* knob : { &lengthKnob, &swingKnob, &repeatsKnob })
        addAndMakeVisible (*knob);
    // In the plug-ins the knob is never made visible, and resized() gives no room to a knob that
    // is not visible.
    if (! options.withHost)
        addAndMakeVisible (tempoKnob);
}

// Reads the display from the machine without changing the machine: values are set with
// dontSendNotification, and neither changed() nor onChange is called. Callers for whom the new
// state is an edit call changed() themselves afterwards.
void SequencerPanel::refresh()
{
    const auto& sequencer = machine.sequencer();
    const int selected = sequencer.selectedPattern();

    for (int pattern = 0; pattern < PatternBank::numPatterns; ++pattern)
        getPatternButton (pattern).setToggleState (pattern == selected, juce::dontSendNotification);

    // These two must be stored before timerCallback() runs at the end of this method. It calls
    // refresh() whenever they differ from the machine's values, so with old values here the two
    // methods would call each other without end. showPages() also relies on shownPattern.
    shownPattern = selected;
    shownReplacement = machine.replacements();
    grid.showPattern (selected);
    lane.showPattern (selected);
    for (auto* row : rowControls)
        row->showPattern (selected);
    grid.repaint();
    lane.repaint();
    lengthKnob.getSlider().setValue (machine.patterns().length (selected), juce::dontSendNotification);
    tempoKnob.getSlider().setValue (sequencer.tempo(), juce::dontSendNotification);
    swingKnob.getSlider().setValue (100.0 * sequencer.swing(), juce::dontSendNotification);
    seedReading.setText (juce::String (machine.patterns().seed (selected)), juce::dontSendNotification);
    showPages();
    songStrip.showSong();
    timerCallback();
}

// Choosing a pattern counts as a change like an edited step: it is offered to the history and
// announced through onChange.
void SequencerPanel::selectPattern (int pattern)
{
    machine.sequencer().selectPattern (pattern);
    refresh();
    changed();
}

// The selected row is a matter of display alone, so nothing is recorded or announced. refresh()
// leaves it as it is, and the same voice stays in the lane when the pattern changes.
void SequencerPanel::selectRow (int voice)
{
    selectedRow = voice;
    for (int each = 0; each < Drum::numVoices; ++each)
        rowControls[each]->showSelected (each == voice);
    lane.showRow (voice);
}

int SequencerPanel::longestRow() const noexcept
{
    const auto& bank = machine.patterns();
    // Starts at 1, so the result can serve as a divisor in showPlaying() and pageCount() is never
    // 0.
    int longest = 1;
    for (int voice = 0; voice < Drum::numVoices; ++voice)
        longest = std::max (longest, bank.playedLength (shownPattern, voice));
    return longest;
}

int SequencerPanel::pageCount() const noexcept
{
    // Division rounded up: 16 steps give (16 + 15) / 16 = 1 page, 17 steps give 32 / 16 = 2.
    return (longestRow() + SequencerLayout::stepsPerPage - 1) / SequencerLayout::stepsPerPage;
}

// Takes the page as given, without a range check: the page buttons pass their own index, and
// showPages() limits the page before calling.
void SequencerPanel::showPage (int newPage)
{
    currentPage = newPage;
    grid.showPage (currentPage);
    lane.showPage (currentPage);
    for (int each = 0; each < SequencerLayout::numPages; ++each)
        getPageButton (each).setToggleState (each == currentPage, juce::dontSendNotification);
}

// As many page buttons as the longest row needs; a page no row reaches any
// more gives way to the last that one does.
void SequencerPanel::showPages()
{
    const int count = pageCount();
    for (int each = 0; each < SequencerLayout::numPages; ++each)
        getPageButton (each).setVisible (each < count);
    // If the fourth page (3) is shown and the longest row shrinks to 20 steps, count is 2 and the
    // second page (1) is shown instead. When the page still exists this shows it again unchanged.
    showPage (std::min (currentPage, count - 1));
}

void SequencerPanel::rollNewSeed()
{
    auto& bank = machine.patterns();
    const int pattern = machine.sequencer().selectedPattern();
    const int seeds = PatternBank::maximumSeed + 1;
    // Adds an offset from 1 to seeds - 1 and wraps round, so the new seed always differs from the
    // old one and stays within 0 to maximumSeed. With 10 seeds and an old seed of 7, offsets 1 to
    // 9 give 8, 9 and 0 to 6, each equally likely.
    bank.setSeed (pattern, (bank.seed (pattern) + 1 + dice.nextInt (seeds - 1)) % seeds);
    seedReading.setText (juce::String (bank.seed (pattern)), juce::dontSendNotification);
    changed();
}

// While the sequencer follows the MIDI clock, starting and stopping is left to the clock. The
// check is needed here even though the play button is disabled then, because this method is public
// and can be called without the button.
void SequencerPanel::togglePlaying()
{
    auto& sequencer = machine.sequencer();
    if (! sequencer.followsClock())
        sequencer.setPlaying (! sequencer.isPlaying());
    timerCallback();
}

// After steps or lengths changed: everything that shows them, and the state.
void SequencerPanel::stepsChanged()
{
    grid.repaint();
    lane.repaint();
    for (auto* row : rowControls)
        row->repaint();
    // A row or the pattern may have become longer or shorter, which can add page buttons or take
    // away the page being shown.
    showPages();
    changed();
}

// The common end of every edit. The edit is recorded first, so that UNDO and REDO are enabled from
// a history that already holds it, and so that a listener on onChange finds the history up to
// date.
void SequencerPanel::changed()
{
    if (options.history != nullptr)
        options.history->recordEdit();
    showHistory();
    if (onChange)
        onChange();
}

void SequencerPanel::showHistory()
{
    undoButton.setEnabled (options.history != nullptr && options.history->canUndo());
    redoButton.setEnabled (options.history != nullptr && options.history->canRedo());
}

// Returns false, with nothing touched, when there is no history, no action or nothing left to step
// to. After a step the controls are read afresh before changed() announces it; recordEdit() is
// therefore also called after an undo or redo, with the restored state in place.
bool SequencerPanel::perform (UndoKeys::Action action)
{
    auto* history = options.history;
    if (history == nullptr || action == UndoKeys::Action::none)
        return false;
    if (! (action == UndoKeys::Action::undo ? history->undo() : history->redo()))
        return false;

    refresh();
    changed();
    return true;
}

// Each row lights its own step of the 16th playing. With rows of different
// lengths the page lit is the one the longest row's playing step is on: that
// row is the one that needs every page, and the shorter rows repeat within it.
void SequencerPanel::showPlaying()
{
    const auto& theme = osk::ui::mutableTheme();
    const bool showsPlayingPattern = machine.playingPattern() == shownPattern;
    // -1 stands for no step to light, as when the pattern playing is not the one on display.
    const auto sixteenth = showsPlayingPattern ? machine.playingSixteenth() : std::int64_t { -1 };
    grid.showPlayingSixteenth (sixteenth);

    // With a longest row of 48 steps, sixteenth 70 is step 70 % 48 = 22, on page 22 / 16 = 1. The
    // negative case needs its own branch: -1 / 16 rounds towards zero and would light the first
    // page.
    const int playingPage = sixteenth < 0 ? -1 : static_cast<int> (sixteenth % longestRow()) / SequencerLayout::stepsPerPage;
    for (int each = 0; each < SequencerLayout::numPages; ++each)
        getPageButton (each).setColour (juce::TextButton::textColourOffId, each == playingPage ? theme.secondaryBright : theme.textDim);
    songStrip.showPlaying();
}

// LOOP means something only with a song, and REPEATS only while the pattern
// is what MIDI export writes.
void SequencerPanel::showSongSwitches()
{
    // Two sources: whether SONG is on belongs to the sequencer, while LOOP is part of the song in
    // the pattern bank.
    const auto& song = machine.patterns().song();
    songButton.setToggleState (machine.sequencer().isSongOn(), juce::dontSendNotification);
    loopButton.setToggleState (song.loops(), juce::dontSendNotification);
    loopButton.setEnabled (! song.isEmpty());
    repeatsKnob.setEnabled (! exportsSong());
}

// Follows what the audio thread plays: the steps lit, the play button, which
// pattern plays while another waits for its turn, the song's entry playing, a
// pattern chosen by a MIDI note, patterns replaced under the panel (a host's
// state), fill held by a note, and the clock's tempo.
void SequencerPanel::timerCallback()
{
    const auto& theme = osk::ui::mutableTheme();
    const auto& sequencer = machine.sequencer();
    const bool playing = machine.isPlaying();
    const int selected = sequencer.selectedPattern();
    const int playingPattern = machine.playingPattern();

    // refresh() calls this method in turn, but it has stored both values by then, so the inner
    // call passes this test and the nesting ends.
    if (selected != shownPattern || machine.replacements() != shownReplacement)
        refresh();

    showPlaying();

    // The button follows the sequencer's own play state, the one togglePlaying() flips. The
    // machine's isPlaying(), read above, serves the pattern buttons below.
    const bool previewing = sequencer.isPlaying();
    playButton.setToggleState (previewing, juce::dontSendNotification);
    playButton.setButtonText (previewing ? "STOP" : "PLAY");
    playButton.setEnabled (! sequencer.followsClock());
    playWithHostButton.setToggleState (machine.playsWithHost(), juce::dontSendNotification);
    showSongSwitches();

    // The history is an object outside the panel, so what it can undo or redo is asked again at
    // every tick.
    showHistory();

    // Two things on one button: the toggle state is the latch, the lettering tells whether fill is
    // on at the moment. Bright lettering on an untoggled button therefore means fill is on without
    // the latch.
    const bool latched = machine.live().isFillLatched();
    fillButton.setToggleState (latched, juce::dontSendNotification);
    fillButton.setColour (juce::TextButton::textColourOffId, machine.isFillOn() ? theme.secondaryBright : theme.textDim);
    for (auto* row : rowControls)
        row->showLive();

    for (int pattern = 0; pattern < PatternBank::numPatterns; ++pattern)
    {
        // If A is playing and C has been selected, C's button is toggled on and A's lettering
        // stays bright until A is no longer the pattern playing.
        const bool waitedOn = playing && pattern == playingPattern && pattern != selected;
        getPatternButton (pattern).setColour (juce::TextButton::textColourOffId, waitedOn ? theme.secondaryBright : theme.textDim);
    }

    const bool synced = sequencer.followsClock();
    syncButton.setToggleState (synced, juce::dontSendNotification);
    tempoKnob.setEnabled (! synced);
    const double clockTempo = sequencer.measuredClockTempo();
    // Blank without sync; with it either the measured tempo to one decimal, such as "CLOCK 120.0
    // BPM", or "NO CLOCK" while there is no tempo above zero.
    clockReading.setText (! synced ? juce::String()
                                   : clockTempo > 0.0 ? "CLOCK " + juce::String (clockTempo, 1) + " BPM" : juce::String ("NO CLOCK"),
                          juce::dontSendNotification);
}

void SequencerPanel::chooseCopyTarget()
{
    const int from = machine.sequencer().selectedPattern();
    juce::PopupMenu menu;
    for (int to = 0; to < PatternBank::numPatterns; ++to)
        menu.addItem (to + 1, "Copy " + PatternBank::patternLabel (from) + " to " + PatternBank::patternLabel (to), to != from);

    // The menu returns at once and answers later. The panel may be gone by then, hence the
    // SafePointer, and the source is captured now so that it stays the pattern the menu's lines
    // name.
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (copyButton),
                        [safeThis = juce::Component::SafePointer<SequencerPanel> (this), from] (int chosen)
                        {
                            if (safeThis == nullptr || chosen == 0)
                                return;
                            safeThis->machine.patterns().copy (from, chosen - 1);
                            safeThis->showStatus ("Copied " + PatternBank::patternLabel (from) + " to " + PatternBank::patternLabel (chosen - 1), false);
                            safeThis->changed();
                        });
}

// Here pattern is a wildcard for file names, not a drum pattern. The use callback runs later, and
// only if a file was picked.
void SequencerPanel::chooseFile (const juce::String& title, bool forSaving, const juce::String& pattern,
                                 std::function<void (const juce::File&)> use)
{
    // The folder of examples is offered for loading alone, and only if it exists; saving starts in
    // the user's documents folder.
    const auto start = options.examplePatterns.isDirectory() && ! forSaving ? options.examplePatterns
                                                                  : juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
    // Kept in a member because the chooser has to outlive this call while its dialog is open.
    // Opening another dialog replaces it, and a FileChooser that is destroyed drops its pending
    // callback, so none arrives after the panel is gone.
    chooser = std::make_unique<juce::FileChooser> (title, start, pattern);

    const int chooserFlags = juce::FileBrowserComponent::canSelectFiles
                    | (forSaving ? juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::warnAboutOverwriting
                                 : juce::FileBrowserComponent::openMode);

    chooser->launchAsync (chooserFlags, [use = std::move (use)] (const juce::FileChooser& fc)
    {
        const auto file = fc.getResult();
        // A cancelled dialog yields an empty File.
        if (file != juce::File())
            use (file);
    });
}

void SequencerPanel::loadPatternFile (const juce::File& file)
{
    const auto result = PatternFile::read (file);
    // A file that could not be read stops here, before the machine is touched: the patterns stay
    // as they were and the status line gives the reason.
    if (! result.set)
    {
        showStatus (file.getFileName() + " was not loaded: " + result.error, true);
        return;
    }

    machine.load (*result.set);
    refresh();
    showStatus ("Loaded " + file.getFileName(), false);
    // Comes after the machine has the new patterns, so the load is recorded and announced with
    // them in place.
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
// temporary folder, named after the pattern (or the song) for the track that
// takes it.
juce::File SequencerPanel::writeDraggedMidiFile()
{
    // The folder is made on the first drag and used again for later ones; it is made anew if it
    // has disappeared meanwhile. The random 64-bit part of the name keeps the folders of several
    // panels apart.
    if (! dragFolder.isDirectory())
    {
        const auto name = "osk-zabro-" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64());
        dragFolder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile (name);
        if (! dragFolder.createDirectory())
            return {};
    }

    const auto name = exportsSong() ? juce::String ("song") : "pattern " + PatternBank::patternLabel (machine.sequencer().selectedPattern());
    const auto file = dragFolder.getChildFile ("OSK ZABRO " + name + ".mid");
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
    // Dialog export and dragging both write through here, so they always give the same content.
    // REPEATS is used for a pattern and has no effect on a song.
    const auto set = machine.snapshot();
    return exportsSong() ? PatternMidiFile::writeSong (set, file)
                         : PatternMidiFile::write (set, machine.sequencer().selectedPattern(), exportRepeats(), file);
}

int SequencerPanel::exportRepeats()
{
    return juce::roundToInt (repeatsKnob.getSlider().getValue());
}

// While SONG is on, the song once in place of the pattern shown.
bool SequencerPanel::exportsSong() const noexcept
{
    // With SONG on but no entries, the pattern is exported instead of an empty file.
    return machine.sequencer().isSongOn() && ! machine.patterns().song().isEmpty();
}

juce::String SequencerPanel::exportDescription()
{
    // Reads for example "song (1 entry)", "song (5 entries)" or "pattern A x 4".
    if (exportsSong())
    {
        const int entries = machine.patterns().song().size();
        return "song (" + juce::String (entries) + (entries == 1 ? " entry)" : " entries)");
    }
    return "pattern " + PatternBank::patternLabel (machine.sequencer().selectedPattern()) + " x " + juce::String (exportRepeats());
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
    // Runs before the children paint, so the background and the backdrop lie beneath the grid and
    // the controls.
    g.fillAll (theme.background);

    g.setColour (theme.outline);
    g.fillRect (0, 0, 1, getHeight());

    g.setColour (theme.panel);
    g.fillRoundedRectangle (layout.stepsBackdrop.toFloat(), theme.radius);

    const auto& header = layout.header;
    g.setColour (theme.accent);
    g.setFont (osk::ui::monoFont (theme.smallSize + 1.0f, true));
    // Within the header the three lines take 0 to 14, 12 to 42 and 42 to 58 pixels from its top.
    g.drawText ("PATTERNS", header.withHeight (14), juce::Justification::left);
    g.setColour (theme.text);
    g.setFont (osk::ui::sansFont (theme.titleSize, true));
    g.drawText ("SEQUENCER", header.withTrimmedTop (12).withHeight (30), juce::Justification::left);
    g.setColour (theme.textFaint);
    g.setFont (osk::ui::sansFont (theme.smallSize + 1.0f, false));
    g.drawText (options.withHost ? "Click a step: on, accent, off; a row's name: its lane. Notes 24 to 31 choose A to H."
                                 : "Click a step: on, accent, off; a row's name: its lane. Space plays and stops.",
                header.withTrimmedTop (42).withHeight (16), juce::Justification::left);

    // The rows' controls are named above the first row, in the page buttons' line.
    const auto captions = SequencerLayout::rowParts (layout.rowControls[0]);
    g.setColour (theme.textFaint);
    g.setFont (osk::ui::monoFont (theme.smallSize, true));
    const auto caption = [&g] (const char* text, juce::Rectangle<int> below)
    {
        g.drawText (text, below.withY (layout.pageRow.getY()).withHeight (layout.pageRow.getHeight()), juce::Justification::centred);
    };
    caption ("LEN", captions.length);
    caption ("M", captions.mute);
    caption ("S", captions.solo);

    // Follows the bounds that resized() gave the seed reading, but sits level with the knobs'
    // captions. resized() keeps the same captionHeight free above the reading.
    const auto seedColumn = seedReading.getBounds().withY (layout.knobRow.getY()).withHeight (osk::ui::LabeledKnob::captionHeight);
    g.setColour (theme.textDim);
    g.setFont (osk::ui::monoFont (theme.labelSize, true));
    g.drawText ("SEED", seedColumn, juce::Justification::centred);
}

void SequencerPanel::resized()
{
    // A copy, since removeFromLeft() cuts each piece off the rectangle it is called on. Buttons
    // start every 40 + 6 = 46 pixels.
    auto patterns = layout.patternRow;
    for (auto& button : patternButtons)
    {
        button.setBounds (patterns.removeFromLeft (40));
        patterns.removeFromLeft (buttonGap);
    }
    copyButton.setBounds (layout.copyButton);
    clearButton.setBounds (layout.clearButton);

    for (int each = 0; each < SequencerLayout::numPages; ++each)
        getPageButton (each).setBounds (layout.pageButtons[static_cast<size_t> (each)]);
    for (int voice = 0; voice < Drum::numVoices; ++voice)
        rowControls[voice]->setBounds (layout.rowControls[static_cast<size_t> (voice)]);
    grid.setBounds (layout.grid);
    lane.setBounds (layout.lane);

    auto knobs = layout.knobRow;
    // Knobs that are not visible take no space, so the rest close up: four knobs put the seed
    // column 4 * 66 = 264 pixels in, three put it at 198.
    for (auto* knob : { &lengthKnob, &tempoKnob, &swingKnob, &repeatsKnob })
        if (knob->isVisible())
            knob->setBounds (knobs.removeFromLeft (knobWidth));
    auto seed = knobs.removeFromLeft (seedColumnWidth).withTrimmedTop (osk::ui::LabeledKnob::captionHeight);
    newDiceButton.setBounds (seed.removeFromBottom (28).reduced (4, 0));
    seedReading.setBounds (seed.reduced (0, 8));

    playButton.setBounds (layout.playButton);
    fillButton.setBounds (layout.fillButton);
    undoButton.setBounds (layout.undoButton);
    redoButton.setBounds (layout.redoButton);
    (options.withHost ? playWithHostButton : syncButton).setBounds (layout.transportSwitch);
    clockReading.setBounds (layout.clockReading);

    // Three buttons with their gaps take 3 * (120 + 6) = 378 pixels, and the drag handle starts
    // there.
    auto files = layout.fileRow;
    for (auto* button : { &saveButton, &loadButton, &exportButton })
    {
        button->setBounds (files.removeFromLeft (fileButtonWidth));
        files.removeFromLeft (buttonGap);
    }
    dragHandle.setBounds (files.removeFromLeft (dragHandleWidth));
    songButton.setBounds (layout.songSwitch);
    loopButton.setBounds (layout.loopSwitch);
    songStrip.setBounds (layout.song);

    status.setBounds (layout.status);
}
