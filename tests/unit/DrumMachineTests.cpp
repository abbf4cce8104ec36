/*
 * Tests the step sequencer where it meets the audio processor, the app's settings and the panel.
 * The audio tests program a pattern, run processBlock over consecutive blocks, and compare or
 * measure the sound while a ScopedRealtimeCallCount counts allocations and locks. The settings and
 * panel tests compare snapshots of a DrumMachine around a restore, save or load, and the bytes of
 * exported files. programGroove supplies the pattern in all the tests, and each test builds its
 * own machines, so none depends on what another left behind.
 */
#include "PluginProcessor.h"
#include "app/AppSequencerSettings.h"
#include "RealtimeCallCounter.h"
#include "seq/DrumMachine.h"
#include "ui/SequencerPanel.h"
#include "state/PatternFile.h"
#include "state/PatternMidiFile.h"

#include <gtest/gtest.h>

namespace
{
    using Step = PatternBank::Step;

    constexpr double rate = 44100.0;
    constexpr int blockSize = 480;

    // A groove that uses the accent, swing and the hat choke (an open hat cut
    // by the closed hat that follows it).
    void programGroove (DrumMachine& machine)
    {
        auto& bank = machine.patterns();
        for (int index = 0; index < PatternBank::defaultLength; index += 4)
            bank.setStep (0, Drum::kick, index, index == 0 ? Step::accent() : Step::on());
        bank.setStep (0, Drum::snare, 4, Step::on());
        bank.setStep (0, Drum::snare, 12, Step::accent());
        // Open hats fall on steps 1, 5, 9 and 13 and closed hats two steps after them, from step 3
        // on. All are odd steps, the ones that swing makes late, so the choke is tested at swung
        // times.
        for (int index = 1; index < PatternBank::defaultLength; index += 2)
            bank.setStep (0, index % 4 == 1 ? Drum::openHat : Drum::closedHat, index, Step::on());
        // 14 sixteenths are 3.5 quarter notes, so the second pass of the pattern begins off the
        // beat and a wrong wrap would shift the notes after it.
        bank.setLength (0, 14);
        machine.sequencer().setTempo (133.0);
        machine.sequencer().setSwing (0.61);
    }

    // The most a pattern can play: 64 steps of every voice, each a ratchet of
    // four, half of them only with fill.
    void programDensest (PatternBank& bank, int pattern)
    {
        bank.setLength (pattern, PatternBank::maxLength);
        for (int voice = 0; voice < Drum::numVoices; ++voice)
            for (int index = 0; index < PatternBank::maxLength; ++index)
            {
                // Velocities climb from 40 at step 0 to 103 at step 63, within MIDI's limit of
                // 127.
                auto step = Step::withVelocity (40 + index);
                step.ratchet = Step::maximumRatchet;
                // Runs through the nudges from -12 to 12 and starts again: step 0 gives -12, step
                // 12 gives 0, step 24 gives 12 and step 25 gives -12.
                step.nudge = index % 25 - 12;
                if (index % 2 == 1)
                    step.condition = StepCondition::fill();
                bank.setStep (pattern, voice, index, step);
            }
    }

    juce::AudioBuffer<float> render (ZabroProcessor& processor, int numBlocks,
                                     const std::function<juce::MidiBuffer (int block)>& midiFor)
    {
        // prepareToPlay does not itself set what getSampleRate and getBlockSize return, so the
        // rate and block size are stored first, as a host does.
        processor.setRateAndBufferSizeDetails (rate, blockSize);
        processor.prepareToPlay (rate, blockSize);
        juce::AudioBuffer<float> out (2, numBlocks * blockSize), block (2, blockSize);
        for (int b = 0; b < numBlocks; ++b)
        {
            // midiFor is called once per block and in order, which a callback that keeps a running
            // sequencer relies on. Its result is a new buffer, so whatever processBlock does to it
            // cannot reach the next block.
            auto midi = midiFor (b);
            processor.processBlock (block, midi);
            for (int ch = 0; ch < 2; ++ch)
                out.copyFrom (ch, b * blockSize, block, ch, 0, blockSize);
        }
        return out;
    }

    juce::MidiBuffer hostNotes (int block)
    {
        juce::MidiBuffer midi;
        // Blocks 3, 23, 43 and so on get a clap 123 samples in, which makes 20 claps in 400
        // blocks. The first is at sample 3 * 480 + 123 = 1563.
        if (block % 20 == 3)
            midi.addEvent (juce::MidiMessage::noteOn (1, Drum::generalMidiKey[Drum::clap], static_cast<juce::uint8> (90)), 123);
        return midi;
    }

    juce::File fileNamed (const juce::String& name)
    {
        // The folder is shared by the tests, so two that used one name would use the same file;
        // the names below differ from test to test.
        return juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile (name);
    }
}

// The processor plays the app's sequencer's notes as the same notes arriving
// over MIDI, merged with the host's own, and allocates and locks nothing for it.
TEST (SequencedProcessor, PlaysTheSequencersNotesAsTheSameNotesOverMidi)
{
    // 400 blocks are 192000 samples, about 4.35 seconds. A pass of 14 steps at 133 BPM takes about
    // 1.58 seconds, so the pattern wraps twice.
    constexpr int numBlocks = 400;

    ZabroProcessor sequenced;
    auto& machine = sequenced.getModel().drumMachine();
    machine.setFollowsHost (false);
    programGroove (machine);
    machine.sequencer().setPlaying (true);

    const auto heard = render (sequenced, numBlocks, hostNotes);

    // The same notes from a second sequencer over the same patterns, as MIDI.
    StepSequencer reference (machine.patterns(), machine.live());
    // The reference shares the bank and live state but has a tempo, swing and play state of its
    // own, so these are copied over before it starts.
    reference.prepare (rate);
    reference.setTempo (machine.sequencer().tempo());
    reference.setSwing (machine.sequencer().swing());
    reference.setPlaying (true);
    juce::MidiBuffer notes;
    notes.ensureSize (4096);
    ZabroProcessor overMidi;
    const auto expected = render (overMidi, numBlocks, [&] (int block)
    {
        auto midi = hostNotes (block);
        notes.clear();
        // The reference is given the host's events before its own notes are merged in, so it never
        // reads back what it has just written.
        reference.process (midi, FillSwitch {}, notes, blockSize);
        midi.addEvents (notes, 0, blockSize, 0);
        return midi;
    });

    // Samples are compared exactly, without a tolerance, and the differences are counted so that a
    // mismatch gives one failure rather than thousands.
    int differing = 0;
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < heard.getNumSamples(); ++i)
            differing += heard.getSample (ch, i) != expected.getSample (ch, i) ? 1 : 0;
    EXPECT_EQ (differing, 0);
    // Two silent renders would be equal as well, so the comparison means something only if there
    // is sound.
    EXPECT_GT (heard.getMagnitude (0, 0, heard.getNumSamples()), 0.1f);

    // A fresh processor's first blocks, with host notes in every one, counted.
    ZabroProcessor fresh;
    fresh.getModel().drumMachine().setFollowsHost (false);
    programGroove (fresh.getModel().drumMachine());
    fresh.getModel().drumMachine().sequencer().setPlaying (true);
    fresh.setRateAndBufferSizeDetails (rate, blockSize);
    fresh.prepareToPlay (rate, blockSize);
    juce::AudioBuffer<float> block (2, blockSize);
    // Block 3 is one that hostNotes gives a clap. The buffer is built here because adding an event
    // allocates, which must not fall within the count.
    auto midi = hostNotes (3);
    std::size_t allocations = 0, locks = 0;
    {
        const ScopedRealtimeCallCount count;
        for (int b = 0; b < 200; ++b)
            fresh.processBlock (block, midi);
        // The counts are copied out inside the scope and checked after it, so that the work of the
        // test framework's checks is not counted.
        allocations = count.allocations();
        locks = count.locks();
    }
    EXPECT_EQ (allocations, 0u);
    EXPECT_EQ (locks, 0u);
}

// The app's settings as earlier versions wrote them: the patterns under keys
// of their own, beside the plug-in's state.
TEST (AppSequencerSettings, EarlierPatternKeysAreTakenOnceAndTheClockSyncKeyStays)
{
    DrumMachine before;
    programGroove (before);
    // Step 15 lies beyond the length of 3 set next, so the text also has to carry a pattern with a
    // step outside the part that plays.
    before.patterns().setStep (5, Drum::rim, 15, Step::accent());
    before.patterns().setLength (5, 3);

    juce::PropertySet settings;
    settings.setValue ("sequencerPatterns", PatternFile::toText (before.snapshot()));
    settings.setValue ("sequencerPattern", 5);
    settings.setValue ("sequencerClockSync", true);

    DrumMachine after;
    AppSequencerSettings::restore (settings, after);
    EXPECT_TRUE (after.snapshot() == before.snapshot());
    EXPECT_EQ (after.sequencer().selectedPattern(), 5);
    EXPECT_TRUE (after.sequencer().followsClock());
    EXPECT_FALSE (settings.containsKey ("sequencerPatterns"));
    EXPECT_FALSE (settings.containsKey ("sequencerPattern"));

    after.sequencer().setClockSync (false);
    AppSequencerSettings::saveClockSync (settings, after);
    DrumMachine again;
    // Starts out as true, so that the false expected below can only come from the saved setting.
    again.sequencer().setClockSync (true);
    AppSequencerSettings::restore (settings, again);
    EXPECT_FALSE (again.sequencer().followsClock());
    EXPECT_TRUE (again.snapshot() == DrumMachine().snapshot()) << "the patterns are read from the earlier keys once only";

    for (const char* damaged : { "", "{ \"format\": \"OSK ZABRO patterns\", \"version\": 1", "not a pattern file" })
    {
        juce::PropertySet broken;
        broken.setValue ("sequencerPatterns", damaged);
        // Pattern 3 would be a valid choice on its own, but it must be dropped along with the
        // unreadable patterns, leaving pattern 0 selected.
        broken.setValue ("sequencerPattern", 3);
        DrumMachine untouched;
        AppSequencerSettings::restore (broken, untouched);
        EXPECT_TRUE (untouched.snapshot() == DrumMachine().snapshot()) << damaged;
        EXPECT_EQ (untouched.sequencer().selectedPattern(), 0) << damaged;
    }
}

// The panel's Save, Load and Export MIDI, without their dialogs.
TEST (SequencerPanel, SavesLoadsAndExportsAndRefusesABadFileWithoutChangingAnything)
{
    DrumMachine machine;
    programGroove (machine);
    SequencerPanel panel (machine, {});

    const auto saved = fileNamed ("zabro-panel-test.zabropat");
    panel.savePatternFile (saved);
    EXPECT_TRUE (panel.statusText().contains ("Saved")) << panel.statusText();
    const auto read = PatternFile::read (saved);
    ASSERT_TRUE (read.set.has_value()) << read.error;
    EXPECT_TRUE (*read.set == machine.snapshot());

    const auto before = machine.snapshot();
    const auto damaged = fileNamed ("zabro-panel-damaged.zabropat");
    // Cutting 40 characters off the end removes the closing brace, so the text begins like a
    // proper pattern file but cannot be parsed as a whole.
    damaged.replaceWithText (PatternFile::toText (before).dropLastCharacters (40));
    panel.loadPatternFile (damaged);
    EXPECT_TRUE (panel.statusText().contains ("was not loaded")) << panel.statusText();
    EXPECT_TRUE (machine.snapshot() == before);

    DrumMachine fresh;
    SequencerPanel freshPanel (fresh, {});
    freshPanel.loadPatternFile (saved);
    EXPECT_TRUE (fresh.snapshot() == before) << freshPanel.statusText();

    const auto exported = fileNamed ("zabro-panel-test.mid"), direct = fileNamed ("zabro-panel-direct.mid");
    panel.exportMidiFile (exported);
    // The expected file is written straight from the snapshot taken earlier, so this also shows
    // that the refused load did not alter what is exported.
    ASSERT_TRUE (PatternMidiFile::write (before, 0, SequencerPanel::defaultRepeats, direct));
    juce::MemoryBlock exportedBytes, directBytes;
    ASSERT_TRUE (exported.loadFileAsData (exportedBytes));
    ASSERT_TRUE (direct.loadFileAsData (directBytes));
    EXPECT_TRUE (exportedBytes == directBytes);

    for (const auto& file : { saved, damaged, exported, direct })
        file.deleteFile();
}

// The plug-ins' panel: PLAY WITH HOST in place of the tempo and MIDI SYNC, and
// the drag handle hands over the file Export MIDI writes.
TEST (SequencerPanel, ThePlugInsPanelPlaysWithTheHostAndDragsOutTheExportedFile)
{
    DrumMachine machine;
    programGroove (machine);
    SequencerPanel panel (machine, SequencerPanel::Options { true, {} });

    // isVisible reads the component's own flag, so the panel needs no window for these checks.
    EXPECT_FALSE (panel.getTempoKnob().isVisible());
    EXPECT_TRUE (panel.getPlayWithHostButton().isVisible());
    EXPECT_FALSE (machine.playsWithHost());
    // Calling the handler directly bypasses the button's own click handling, so the toggle state
    // checked below has to be set by the panel.
    panel.getPlayWithHostButton().onClick();
    EXPECT_TRUE (machine.playsWithHost());
    EXPECT_TRUE (panel.getPlayWithHostButton().getToggleState());

    const auto dragged = panel.getDragHandle().writeFile();
    ASSERT_TRUE (dragged.existsAsFile());
    EXPECT_EQ (dragged.getFileName(), "OSK ZABRO pattern A.mid");
    const auto exported = fileNamed ("zabro-panel-exported.mid");
    panel.exportMidiFile (exported);
    juce::MemoryBlock draggedBytes, exportedBytes;
    ASSERT_TRUE (dragged.loadFileAsData (draggedBytes));
    ASSERT_TRUE (exported.loadFileAsData (exportedBytes));
    EXPECT_TRUE (draggedBytes == exportedBytes);

    // Deletes the folder around the dragged file with everything in it, which relies on writeFile
    // using a folder that holds nothing else.
    dragged.getParentDirectory().deleteRecursively();
    exported.deleteFile();

    // The machine still plays with the host here, so this shows that the panel's options, not the
    // machine's state, decide which controls appear.
    SequencerPanel appPanel (machine, {});
    EXPECT_TRUE (appPanel.getTempoKnob().isVisible());
    EXPECT_FALSE (appPanel.getPlayWithHostButton().isVisible());
}

// In the plug-ins a pattern plays with the host's transport, chosen by a note
// and previewed while the transport is stopped, with no allocation or lock on
// the audio thread.
TEST (SequencedProcessor, PlaysWithTheHostWithoutAllocatingOrLocking)
{
    struct Transport : juce::AudioPlayHead
    {
        juce::Optional<PositionInfo> getPosition() const override
        {
            PositionInfo info;
            info.setIsPlaying (playing);
            info.setBpm (133.0);
            info.setPpqPosition (quarters);
            return info;
        }
        bool playing = false;
        double quarters = 0.0;
    } transport;

    ZabroProcessor processor;
    auto& machine = processor.getModel().drumMachine();
    programGroove (machine);
    programDensest (machine.patterns(), 3);
    machine.setPlayWithHost (true);
    machine.sequencer().setPlaying (true);
    processor.setPlayHead (&transport);
    processor.setRateAndBufferSizeDetails (rate, blockSize);
    processor.prepareToPlay (rate, blockSize);

    juce::AudioBuffer<float> block (2, blockSize);
    juce::MidiBuffer chooseD, holdFill;
    // Three above the first pattern note selects pattern index 3, the densest one, so the counted
    // blocks after it carry the heaviest load.
    chooseD.addEvent (juce::MidiMessage::noteOn (1, DrumMachine::firstPatternNote + 3, static_cast<juce::uint8> (100)), 10);
    // No note-off follows, so fill stays held to the end, where isFillOn is checked, and the steps
    // that need fill can play from block 300 on.
    holdFill.addEvent (juce::MidiMessage::noteOn (5, FillSwitch::fillNote, static_cast<juce::uint8> (100)), 7);
    juce::MidiBuffer none;

    std::size_t allocations = 0, locks = 0;
    float previewPeak = 0.0f, hostPeak = 0.0f;
    {
        const ScopedRealtimeCallCount count;
        for (int b = 0; b < 400; ++b)
        {
            // The first 200 blocks are the preview with the transport stopped, the other 200 play
            // with the host. The pattern is chosen during the preview and has to stay chosen when
            // the host starts.
            transport.playing = b >= 200;
            // All three operands are named buffers, so the choice yields a reference. Copying a
            // MidiBuffer here could allocate and spoil the count.
            processor.processBlock (block, b == 100 ? chooseD : b == 300 ? holdFill : none);
            auto& peak = transport.playing ? hostPeak : previewPeak;
            peak = std::max (peak, block.getMagnitude (0, blockSize));
            // The position moves on after the block, so block 200 starts at quarter 0. A block
            // adds 480 * 133 / (60 * 44100), about 0.024 quarters, or some 4.8 quarters over the
            // 200 blocks.
            if (transport.playing)
                transport.quarters += blockSize * 133.0 / (60.0 * rate);
        }
        allocations = count.allocations();
        locks = count.locks();
    }
    processor.setPlayHead (nullptr);

    EXPECT_EQ (allocations, 0u);
    EXPECT_EQ (locks, 0u);
    EXPECT_GT (previewPeak, 0.1f);
    EXPECT_GT (hostPeak, 0.1f);
    EXPECT_EQ (machine.sequencer().selectedPattern(), 3);
    EXPECT_FALSE (machine.sequencer().isPlaying()) << "the host's transport ends the preview";
    EXPECT_EQ (machine.playingPattern(), 3);
    EXPECT_TRUE (machine.isFillOn());
}
