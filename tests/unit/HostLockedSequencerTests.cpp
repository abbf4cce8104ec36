#include "SequencedNote.h"
#include "seq/HostLockedSequencer.h"
#include "seq/StepHits.h"
#include "seq/StepNotes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iostream>
#include <limits>
#include <vector>

namespace
{
    using Step = PatternBank::Step;

    using Note = SequencedNote;

    // A stretch of the host's timeline that plays without a jump: from a song
    // position, at one tempo, for a number of samples.
    struct Segment
    {
        long double startQuarters;
        double beatsPerMinute;
        std::int64_t numSamples;
    };

    struct HostCase
    {
        const char* name;
        double sampleRate;
        double swing;
        int length;
        int blockSize;
        std::vector<Segment> segments;
    };

    // The rows' own lengths, in voice order: one follows the pattern, the
    // others are 1, 5, 7, 12, 16 and 64 steps long.
    constexpr int rowLengths[Drum::numVoices] { PatternBank::followsPattern, 1, 5, 7, 12, 16, 64 };

    // A step of every kind, told apart by its velocity: nudged a whole 24th
    // of a 16th early on step 0 and late on each row's last step, nudges and
    // ratchets of every size between, some steps off, some on cycles A:B,
    // some with a chance.
    Step deepStep (int voice, int index, int rowLength)
    {
        if ((index + voice) % 4 == 3)
            return Step::off();

        Step step = Step::withVelocity (1 + (index * 37 + voice * 11) % 127);
        step.nudge = index == 0 ? -Step::maximumNudge : index == rowLength - 1 ? Step::maximumNudge : (index * 5 + voice) % 25 - 12;
        step.ratchet = 1 + (index + voice) % Step::maximumRatchet;
        if (index % 5 == 2)
            step.condition = StepCondition::cycle (1 + voice % 2, 2 + voice % 3);
        if (index % 7 == 4)
            step.chance = 30 + voice * 9;
        return step;
    }

    void programSteps (PatternBank& bank, int pattern, int length)
    {
        bank.setLength (pattern, length);
        bank.setSeed (pattern, 4242);
        for (int voice = 0; voice < Drum::numVoices; ++voice)
        {
            bank.setRowLength (pattern, voice, rowLengths[voice]);
            for (int index = 0; index < PatternBank::maxLength; ++index)
                bank.setStep (pattern, voice, index, deepStep (voice, index, bank.playedLength (pattern, voice)));
        }
    }

    // A hit's expected note, and whether its place lies halfway between two
    // samples (to within long double's precision), where either is nearest.
    struct ExpectedNote
    {
        Note note;
        bool halfway = false;
    };

    // Where the hits fall, worked out on their own in long double: every hit
    // of every 16th of the song whose nearest sample lies inside a segment,
    // on one sample in voice order, then in 16th order.
    std::vector<ExpectedNote> expectedHits (const HostCase& host)
    {
        PatternBank bank;
        programSteps (bank, 0, host.length);

        std::vector<ExpectedNote> notes;
        std::int64_t segmentStart = 0;
        for (const auto& segment : host.segments)
        {
            const long double samplesPerQuarter = static_cast<long double> (host.sampleRate) * 60.0L / segment.beatsPerMinute;
            const long double endQuarters = segment.startQuarters + segment.numSamples / samplesPerQuarter;
            const auto first = std::max<std::int64_t> (0, static_cast<std::int64_t> (std::floor (segment.startQuarters * 4.0L)) - 3);
            const auto last = static_cast<std::int64_t> (std::ceil (endQuarters * 4.0L)) + 1;

            for (int voice = 0; voice < Drum::numVoices; ++voice)
            {
                const int rowLength = bank.playedLength (0, voice);
                for (auto sixteenth = first; sixteenth <= last; ++sixteenth)
                {
                    const int index = static_cast<int> (sixteenth % rowLength);
                    const auto cycle = sixteenth / rowLength;
                    const auto step = bank.step (0, voice, index);
                    const bool cycleLets = step.condition.kind != StepCondition::Kind::cycle || cycle % step.condition.b == step.condition.a - 1;
                    if (! step.isOn() || ! cycleLets || StepHits::chanceRoll (4242, 0, voice, index, cycle) % 100 >= static_cast<std::uint64_t> (step.chance))
                        continue;

                    for (int hit = 0; hit < step.ratchet; ++hit)
                    {
                        const long double swing = index % 2 == 1 ? (static_cast<long double> (host.swing) - 0.5L) / 2.0L : 0.0L;
                        const long double quarters = sixteenth / 4.0L + swing + step.nudge / 96.0L + hit / (4.0L * step.ratchet);
                        const long double place = (quarters - segment.startQuarters) * samplesPerQuarter;
                        const auto offset = static_cast<std::int64_t> (std::floor (place + 0.5L));
                        const bool halfway = std::abs (place - std::floor (place) - 0.5L) < 1.0e-9L;
                        if (offset >= 0 && offset < segment.numSamples)
                            notes.push_back ({ { segmentStart + offset, Drum::generalMidiKey[voice], step.velocity }, halfway });
                    }
                }
            }
            segmentStart += segment.numSamples;
        }

        std::stable_sort (notes.begin(), notes.end(), [] (const auto& a, const auto& b) { return a.note.sample < b.note.sample; });
        return notes;
    }

    std::vector<Note> expectedNotes (const HostCase& host)
    {
        std::vector<Note> notes;
        for (const auto& expected : expectedHits (host))
            notes.push_back (expected.note);
        return notes;
    }

    // Plays the segments in blocks as a host does (cut where a segment ends),
    // giving each block the position and tempo a host reports.
    std::vector<Note> playedNotes (const HostCase& host)
    {
        PatternBank bank;
        programSteps (bank, 0, host.length);
        const LiveControls live;
        HostLockedSequencer sequencer (bank, live);
        sequencer.prepare (host.sampleRate);

        juce::MidiBuffer notes;
        notes.ensureSize (8192);
        std::vector<Note> heard;
        std::int64_t elapsed = 0;

        for (const auto& segment : host.segments)
        {
            const double startQuarters = static_cast<double> (segment.startQuarters);
            for (std::int64_t done = 0; done < segment.numSamples; done += host.blockSize)
            {
                const int numSamples = static_cast<int> (std::min<std::int64_t> (host.blockSize, segment.numSamples - done));
                HostTransport transport;
                transport.playing = true;
                transport.hasPosition = true;
                transport.beatsPerMinute = segment.beatsPerMinute;
                transport.quarters = startQuarters + static_cast<double> (done) * segment.beatsPerMinute / (60.0 * host.sampleRate);

                notes.clear();
                sequencer.process (transport, 0, false, host.swing, FillSwitch {}, notes, numSamples);
                for (const auto event : notes)
                {
                    const auto message = event.getMessage();
                    EXPECT_EQ (message.getChannel(), StepNotes::midiChannel);
                    heard.push_back ({ elapsed + event.samplePosition, message.getNoteNumber(), message.getVelocity() });
                }
                elapsed += numSamples;
            }
        }
        return heard;
    }

    std::int64_t samplesOf (long double quarters, double rate, double beatsPerMinute)
    {
        return static_cast<std::int64_t> (std::llround (quarters * rate * 60.0L / beatsPerMinute));
    }

    const std::vector<HostCase>& hostCases()
    {
        static const std::vector<HostCase> cases {
            { "start at 0", 48000.0, 0.5, 16, 64, { { 0.0L, 120.0, 4 * 48000 } } },
            { "start mid-pattern", 44100.0, 0.62, 12, 77, { { 2.3L, 97.0, 3 * 44100 } } },
            { "loop shorter than the pattern, ending on a step", 48000.0, 0.75, 16, 4096,
              { { 4.0L, 120.0, 18000 }, { 4.0L, 120.0, 18000 }, { 4.0L, 120.0, 18000 } } },
            { "loop across the pattern's end", 48000.0, 0.62, 12, 1,
              { { 2.25L, 120.0, samplesOf (1.5L, 48000.0, 120.0) }, { 2.25L, 120.0, samplesOf (1.5L, 48000.0, 120.0) } } },
            { "relocation backwards", 44100.0, 0.62, 16, 77, { { 8.0L, 133.0, 30000 }, { 2.0L, 133.0, 30000 } } },
            { "tempo change between calls", 48000.0, 0.5, 16, 64, { { 0.0L, 120.0, 48000 }, { 2.0L, 140.0, 100000 } } },
            { "length 1 with swing", 44100.0, 0.75, 1, 4096, { { 0.0L, 133.0, 5 * 44100 } } },
            { "calls of 1 sample", 44100.0, 0.5, 16, 1, { { 1.0L, 97.0, 44100 } } },
            { "pattern of 64, swing 58 %", 48000.0, 0.58, 64, 512, { { 0.0L, 126.0, 20 * 48000 } } },
            { "pattern of 64, relocation backwards and a tempo change", 44100.0, 0.75, 64, 333,
              { { 31.9L, 90.0, 100000 }, { 3.0L, 174.0, 100000 } } },
            { "loop that cuts the rows' cycles", 48000.0, 0.62, 16, 256,
              { { 5.5L, 120.0, samplesOf (2.25L, 48000.0, 120.0) }, { 5.5L, 120.0, samplesOf (2.25L, 48000.0, 120.0) } } },
        };
        return cases;
    }
}

// Every hit lands on the sample nearest to where the host's position reaches
// it, whatever the blocks, jumps and tempo changes. A hit exactly halfway
// between two samples may take either.
TEST (HostLockedSequencer, HitsLandOnTheNearestSampleOfTheHostsPosition)
{
    std::int64_t largestError = 0;
    int halfways = 0;
    for (const auto& host : hostCases())
    {
        SCOPED_TRACE (host.name);
        const auto expected = expectedHits (host);
        const auto heard = playedNotes (host);

        ASSERT_FALSE (expected.empty());
        ASSERT_EQ (heard.size(), expected.size());
        for (size_t i = 0; i < heard.size(); ++i)
        {
            EXPECT_EQ (heard[i].key, expected[i].note.key) << "note " << i;
            EXPECT_EQ (heard[i].velocity, expected[i].note.velocity) << "note " << i;
            const auto error = std::abs (heard[i].sample - expected[i].note.sample);
            if (expected[i].halfway && error == 1)
                ++halfways;
            else
                largestError = std::max (largestError, error);
        }
    }
    std::cout << "Largest hit-position error: " << largestError << " samples (" << halfways
              << " hits exactly halfway took the other neighbour)\n";
    EXPECT_EQ (largestError, 0);
}

// The same cases at every swing and block size the host might use: the notes
// do not depend on how the host cuts its blocks.
TEST (HostLockedSequencer, NotesDoNotDependOnTheBlockSize)
{
    for (const double swing : { 0.5, 0.62, 0.75 })
        for (const int length : { 1, 12, 16 })
        {
            HostCase host { "blocks", 48000.0, swing, length, 1, { { 3.0L, 120.0, 96000 }, { 0.5L, 120.0, 30000 } } };
            const auto expected = expectedNotes (host);
            for (const int blockSize : { 1, 64, 77, 4096 })
            {
                host.blockSize = blockSize;
                EXPECT_TRUE (playedNotes (host) == expected) << "swing " << swing << ", length " << length << ", blocks of " << blockSize;
            }
        }
}

// A pattern chosen while the host plays takes over at the current pattern's
// next boundary; chosen while stopped, at once. Stopping plays nothing more.
TEST (HostLockedSequencer, ChosenPatternWaitsForTheBoundaryAndStopEndsTheSteps)
{
    constexpr double rate = 48000.0;
    constexpr int blockSize = 480;   // 50 blocks to a quarter note at 120 BPM
    PatternBank bank;
    bank.setStep (0, Drum::kick, 0, Step::on());
    bank.setStep (0, Drum::kick, 8, Step::on());
    bank.setStep (1, Drum::snare, 0, Step::on());
    bank.setStep (1, Drum::snare, 8, Step::on());

    const LiveControls live;
    HostLockedSequencer sequencer (bank, live);
    sequencer.prepare (rate);
    juce::MidiBuffer notes;
    notes.ensureSize (8192);

    std::vector<std::pair<double, int>> heard;   // quarter, key
    const auto play = [&] (double fromQuarters, int numBlocks, int requested, bool playing)
    {
        for (int b = 0; b < numBlocks; ++b)
        {
            HostTransport transport;
            transport.playing = playing;
            transport.hasPosition = true;
            transport.beatsPerMinute = 120.0;
            transport.quarters = fromQuarters + b * blockSize / 24000.0;
            notes.clear();
            sequencer.process (transport, requested, false, 0.5, FillSwitch {}, notes, blockSize);
            for (const auto event : notes)
                heard.emplace_back (transport.quarters + event.samplePosition / 24000.0, event.getMessage().getNoteNumber());
        }
    };

    play (0.0, 150, 0, true);    // quarters 0 to 3: pattern A's kicks at 0 and 2
    play (3.0, 150, 1, true);    // B chosen at 3: A to its end, B's snare at 4
    EXPECT_TRUE (sequencer.isRunning());
    play (6.0, 10, 1, false);    // stopped: nothing, not even the step at 6
    EXPECT_FALSE (sequencer.isRunning());
    EXPECT_EQ (sequencer.playingStep(), -1);
    play (6.0, 150, 0, true);    // A chosen while stopped: from 6 on, mid-pattern

    const int kick = Drum::generalMidiKey[Drum::kick], snare = Drum::generalMidiKey[Drum::snare];
    const std::vector<std::pair<double, int>> expected { { 0.0, kick }, { 2.0, kick }, { 4.0, snare }, { 6.0, kick }, { 8.0, kick } };
    ASSERT_EQ (heard.size(), expected.size());
    for (size_t i = 0; i < heard.size(); ++i)
    {
        EXPECT_NEAR (heard[i].first, expected[i].first, 1.0e-9) << i;
        EXPECT_EQ (heard[i].second, expected[i].second) << i;
    }
}

// Positions and tempos no song has play nothing; they stop the sequencer as
// a stopped transport would.
TEST (HostLockedSequencer, TransportsNoSongHasPlayNothing)
{
    PatternBank bank;
    programSteps (bank, 0, 16);
    const LiveControls live;
    HostLockedSequencer sequencer (bank, live);
    sequencer.prepare (48000.0);
    juce::MidiBuffer notes;
    notes.ensureSize (8192);

    constexpr double nan = std::numeric_limits<double>::quiet_NaN(), infinity = std::numeric_limits<double>::infinity();
    const std::pair<double, double> hostile[] { { nan, 120.0 }, { infinity, 120.0 }, { 1.0e300, 120.0 }, { -1.0e300, 120.0 },
                                                { 0.0, 0.0 }, { 0.0, -120.0 }, { 0.0, nan }, { 0.0, 1.0e-300 }, { 0.0, 1.0e300 } };
    for (const auto& [quarters, beatsPerMinute] : hostile)
    {
        HostTransport transport;
        transport.playing = true;
        transport.hasPosition = true;
        transport.quarters = quarters;
        transport.beatsPerMinute = beatsPerMinute;

        notes.clear();
        sequencer.process (transport, 0, false, 0.5, FillSwitch {}, notes, 4096);
        EXPECT_TRUE (notes.isEmpty()) << quarters << " " << beatsPerMinute;
        EXPECT_FALSE (sequencer.isRunning()) << quarters << " " << beatsPerMinute;
    }
}
