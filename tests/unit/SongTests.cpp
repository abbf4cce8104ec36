#include "SequencedNote.h"
#include "../support/SongChain.h"
#include "seq/DrumMachine.h"
#include "seq/HostLockedSequencer.h"
#include "seq/SongPlacement.h"
#include "seq/StepNotes.h"
#include "state/PatternMidiFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <tuple>
#include <vector>

// Songs: where their entries lie, and the host's sequencer, the app's and the
// MIDI export playing them as the rule worked out apart from the code says.
namespace
{
    using Note = SequencedNote;
    using Chain = song::SongChain;
    constexpr double rate = 48000.0;
    constexpr double samplesPerQuarter = rate * 60.0 / Chain::tempo;

    // The chain's patterns and song, set step by step as the panel sets them.
    void programChain (PatternBank& bank, bool loops)
    {
        for (int pattern = 0; pattern < 3; ++pattern)
        {
            bank.setLength (pattern, Chain::lengths[pattern]);
            bank.setSeed (pattern, Chain::seeds[pattern]);
            for (int voice = 0; voice < Drum::numVoices; ++voice)
            {
                const int rowLength = Chain::rowLength (pattern, voice);
                if (rowLength != Chain::lengths[pattern])
                    bank.setRowLength (pattern, voice, rowLength);
                for (int index = 0; index < rowLength; ++index)
                {
                    const auto rule = Chain::step (pattern, voice, index);
                    auto step = rule.on ? Step::withVelocity (rule.velocity) : Step::off();
                    step.chance = rule.chance;
                    step.ratchet = rule.ratchet;
                    step.nudge = rule.nudge;
                    if (rule.b != 0)
                        step.condition = StepCondition::cycle (rule.a, rule.b);
                    bank.setStep (pattern, voice, index, step);
                }
            }
        }

        Song::Entries entries;
        for (const auto& entry : Chain::entries)
            entries.push_back ({ entry.pattern, entry.repeats });
        bank.song().setEntries (entries);
        bank.song().setLoops (loops);
    }

    std::vector<Note> asNotes (const std::vector<song::Note>& notes, std::int64_t shift = 0)
    {
        std::vector<Note> converted;
        for (const auto& note : notes)
            converted.push_back ({ note.sample + shift, note.key, note.velocity });
        return converted;
    }

    void collect (const juce::MidiBuffer& notes, std::int64_t elapsed, std::vector<Note>& heard)
    {
        for (const auto event : notes)
        {
            const auto message = event.getMessage();
            heard.push_back ({ elapsed + event.samplePosition, message.getNoteNumber(), message.getVelocity() });
        }
    }

    // The host plays from a quarter for a number of samples, then jumps.
    struct Stretch
    {
        double fromQuarters;
        int numSamples;
    };

    std::vector<Note> playWithHost (const PatternBank& bank, const std::vector<Stretch>& stretches, int blockSize)
    {
        const LiveControls live;
        HostLockedSequencer sequencer (bank, live);
        sequencer.prepare (rate);
        juce::MidiBuffer notes;
        notes.ensureSize (DrumMachine::notesBytes);
        std::vector<Note> heard;
        std::int64_t elapsed = 0;
        for (const auto& stretch : stretches)
            for (int done = 0; done < stretch.numSamples; done += blockSize)
            {
                HostTransport transport;
                transport.playing = transport.hasPosition = true;
                transport.beatsPerMinute = Chain::tempo;
                transport.quarters = stretch.fromQuarters + done / samplesPerQuarter;
                const int numSamples = std::min (blockSize, stretch.numSamples - done);
                notes.clear();
                sequencer.process (transport, 0, true, Chain::swingPercent / 100.0, FillSwitch {}, notes, numSamples);
                collect (notes, elapsed, heard);
                elapsed += numSamples;
            }
        return heard;
    }

    // What the rule plays for the stretches, one after another.
    std::vector<Note> expected (const std::vector<Stretch>& stretches, bool loops)
    {
        std::vector<Note> notes;
        std::int64_t elapsed = 0;
        for (const auto& stretch : stretches)
        {
            for (const auto& note : asNotes (Chain::notes (rate, 0, stretch.numSamples, stretch.fromQuarters, loops), elapsed))
                notes.push_back (note);
            elapsed += stretch.numSamples;
        }
        return notes;
    }

    int samplesOf (double quarters) { return static_cast<int> (quarters * samplesPerQuarter); }
}

// Entry e starts where the lengths of the entries before it end; its repeats
// and rows count from there, its dice are its own, and the song starts again
// after its end only while it loops.
TEST (SongPlacement, EachEntryStartsWhereTheEntriesBeforeItEnd)
{
    PatternBank bank;
    bank.setLength (0, 8);
    bank.setLength (1, 12);
    bank.song().setEntries ({ { 0, 2 }, { 1, 3 }, { 0, 1 } });     // 16 + 36 + 8 = 60 16ths
    EXPECT_EQ (SongPlacement::length (bank), 60);

    struct Case { std::int64_t sixteenth; int entry, pattern; std::int64_t origin; int repeat; };
    const Case cases[] {
        { 0, 0, 0, 0, 0 }, { 9, 0, 0, 0, 1 }, { 15, 0, 0, 0, 1 }, { 16, 1, 1, 16, 0 }, { 40, 1, 1, 16, 2 },
        { 51, 1, 1, 16, 2 }, { 52, 2, 0, 52, 0 }, { 59, 2, 0, 52, 0 }, { 60, 0, 0, 60, 0 }, { 60 + 30, 1, 1, 76, 1 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.sixteenth);
        const auto run = SongPlacement::runAt (bank, c.sixteenth);
        ASSERT_TRUE (run.has_value());
        EXPECT_EQ (run->entry, c.entry);
        EXPECT_EQ (run->pattern, c.pattern);
        EXPECT_EQ (run->origin, c.origin);
        EXPECT_EQ (run->chanceBase, c.entry * 65536);
        EXPECT_EQ (SongPlacement::repeatOf (bank, *run, c.sixteenth), c.repeat);
    }
    EXPECT_FALSE (SongPlacement::runAt (bank, -1).has_value());

    bank.song().setLoops (false);
    EXPECT_TRUE (SongPlacement::runAt (bank, 59).has_value());
    EXPECT_FALSE (SongPlacement::runAt (bank, 60).has_value());

    // A pattern's length changed while the song plays moves what follows it.
    bank.setLength (0, 4);
    EXPECT_EQ (SongPlacement::runAt (bank, 8)->entry, 1);
    EXPECT_EQ (SongPlacement::length (bank), 48);

    bank.song().setEntries ({});
    EXPECT_FALSE (SongPlacement::runAt (bank, 0).has_value());
    EXPECT_EQ (SongPlacement::length (bank), 0);
}

// With the host: from the start across LOOP, from inside the third entry,
// past the end with LOOP off and back into the song after a relocation, in
// blocks of odd sizes.
TEST (Song, TheHostsSequencerPlaysItsEntriesWhereTheyLie)
{
    struct Case { const char* name; bool loops; std::vector<Stretch> stretches; };
    const Case cases[] {
        { "from the start, across LOOP", true, { { 0.0, samplesOf (23.0) } } },
        { "from inside the third entry", true, { { 11.3, samplesOf (9.0) } } },
        { "past the end with LOOP off, then back into it", false, { { 12.0, samplesOf (7.0) }, { 3.75, samplesOf (2.0) } } },
    };

    for (const auto& c : cases)
        for (const int blockSize : { 333, 4096 })
        {
            SCOPED_TRACE (testing::Message() << c.name << ", blocks of " << blockSize);
            PatternBank bank;
            programChain (bank, c.loops);
            const auto want = expected (c.stretches, c.loops);
            ASSERT_GT (want.size(), 100u);
            EXPECT_EQ (playWithHost (bank, c.stretches, blockSize), want);
        }
}

// The app plays the song from PLAY, looped exactly, or once and then stops.
TEST (Song, TheAppsSequencerPlaysItFromPlayAndStopsAtItsEndWithoutLoop)
{
    for (const bool loops : { true, false })
    {
        SCOPED_TRACE (loops ? "LOOP on" : "LOOP off");
        PatternBank bank;
        programChain (bank, loops);
        const LiveControls live;
        StepSequencer sequencer (bank, live);
        sequencer.prepare (rate);
        sequencer.setTempo (Chain::tempo);
        sequencer.setSwing (Chain::swingPercent / 100.0);
        sequencer.setSongOn (true);
        sequencer.setPlaying (true);

        juce::MidiBuffer notes;
        notes.ensureSize (DrumMachine::notesBytes);
        std::vector<Note> heard;
        const int numSamples = samplesOf (2.5 * Chain::songQuarters());
        int stoppedAt = -1;
        for (int done = 0; done < numSamples; done += 512)
        {
            notes.clear();
            sequencer.process ({}, FillSwitch {}, notes, 512);
            collect (notes, done, heard);
            if (! sequencer.isPlaying() && stoppedAt < 0)
                stoppedAt = done;
        }

        EXPECT_EQ (heard, asNotes (Chain::notes (rate, 0, numSamples, 0.0, loops)));
        if (loops)
            EXPECT_EQ (stoppedAt, -1);
        else
        {
            // After the last hit, which a nudge, the swing and a ratchet can
            // put up to 0.1875 of a quarter past the end.
            EXPECT_GE (stoppedAt, samplesOf (Chain::songQuarters()) - 512);
            EXPECT_LE (stoppedAt, samplesOf (Chain::songQuarters() + 0.25));
        }
    }
}

// What the panel shows while a song plays: the entry, its repeat, the
// pattern and its step, with the host and in the app.
TEST (Song, ThePlayingEntryAndRepeatFollowThePlace)
{
    // 16th 47: entry 2 (C, from 16th 40), its repeat 1, step 1.
    const double quarters = 47.0 / 4.0;
    PatternBank bank;
    programChain (bank, true);
    const LiveControls live;

    HostLockedSequencer withHost (bank, live);
    withHost.prepare (rate);
    HostTransport transport;
    transport.playing = transport.hasPosition = true;
    transport.beatsPerMinute = Chain::tempo;
    transport.quarters = quarters;
    juce::MidiBuffer notes;
    notes.ensureSize (DrumMachine::notesBytes);
    withHost.process (transport, 0, true, 0.5, FillSwitch {}, notes, 64);

    StepSequencer app (bank, live);
    app.prepare (rate);
    app.setTempo (Chain::tempo);
    app.setSongOn (true);
    app.setPlaying (true);
    for (int done = 0; done <= samplesOf (quarters); done += 64)
    {
        notes.clear();
        app.process ({}, FillSwitch {}, notes, 64);
    }

    for (const auto& [name, entry, repeat, pattern, step] : { std::tuple { "with the host", withHost.playingEntry(), withHost.playingRepeat(), withHost.playingPattern(), withHost.playingStep() },
                                                               std::tuple { "in the app", app.playingEntry(), app.playingRepeat(), app.playingPattern(), app.playingStep() } })
    {
        SCOPED_TRACE (name);
        EXPECT_EQ (entry, 2);
        EXPECT_EQ (repeat, 1);
        EXPECT_EQ (pattern, 2);
        EXPECT_EQ (step, 1);
    }

    // From the next 16th on, the chosen pattern plays alone.
    app.setSongOn (false);
    for (int done = 0; done <= samplesOf (0.5); done += 64)
    {
        notes.clear();
        app.process ({}, FillSwitch {}, notes, 64);
    }
    EXPECT_EQ (app.playingEntry(), -1);
    EXPECT_EQ (app.playingPattern(), 0);
}

// While SONG is on the pattern notes change nothing; off, they choose again.
TEST (Song, PatternNotesAreIgnoredWhileTheSongIsOn)
{
    DrumMachine machine;
    machine.prepare (rate);
    juce::MidiBuffer input, notes;
    input.addEvent (juce::MidiMessage::noteOn (1, DrumMachine::firstPatternNote + 3, 1.0f), 0);

    machine.sequencer().setSongOn (true);
    machine.process ({}, input, notes, 64);
    EXPECT_EQ (machine.sequencer().selectedPattern(), 0);

    machine.sequencer().setSongOn (false);
    machine.process ({}, input, notes, 64);
    EXPECT_EQ (machine.sequencer().selectedPattern(), 3);
}

// Export MIDI writes the song once, each hit at its nearest tick.
TEST (Song, TheMidiExportHoldsTheSongOnce)
{
    PatternBank bank;
    programChain (bank, true);
    const auto set = PatternSet::of (bank, Chain::tempo, Chain::swingPercent / 100.0);
    const auto track = PatternMidiFile::songSequence (set);

    // At 240 BPM and 48 kHz a quarter is 12000 samples: 25 to the tick.
    std::vector<Note> exported;
    for (const auto* event : track)
        if (event->message.isNoteOn())
            exported.push_back ({ static_cast<std::int64_t> (event->message.getTimeStamp()), event->message.getNoteNumber(), event->message.getVelocity() });

    std::vector<Note> want;
    for (const auto& note : Chain::notes (rate, 0, samplesOf (Chain::songQuarters() + 1.0), 0.0, false))
        want.push_back ({ std::llround (note.sample / 25.0), note.key, note.velocity });

    ASSERT_GT (want.size(), 100u);
    EXPECT_EQ (exported, want);
    EXPECT_GE (track.getEndTime(), Chain::songQuarters() * PatternMidiFile::ticksPerQuarterNote);
}
