#include "SequencedNote.h"
#include "seq/HostLockedSequencer.h"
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

    // Step k holds the voice k mod 7, accented on every third step, so that
    // each note tells which step played it.
    void programSteps (PatternBank& bank, int pattern, int length)
    {
        bank.setLength (pattern, length);
        for (int index = 0; index < PatternBank::defaultLength; ++index)
            bank.setStep (pattern, index % Drum::numVoices, index, index % 3 == 0 ? Step::accent() : Step::on());
    }

    int keyOfStep (int index) { return Drum::generalMidiKey[index % Drum::numVoices]; }
    int velocityOfStep (int index) { return index % 3 == 0 ? PatternBank::accentVelocity : PatternBank::onVelocity; }

    // Where the steps fall, worked out on their own in long double: every 16th
    // of the song whose step's nearest sample lies inside a segment.
    std::vector<Note> expectedNotes (const HostCase& host)
    {
        std::vector<Note> notes;
        std::int64_t segmentStart = 0;
        for (const auto& segment : host.segments)
        {
            const long double samplesPerQuarter = static_cast<long double> (host.sampleRate) * 60.0L / segment.beatsPerMinute;
            const long double endQuarters = segment.startQuarters + segment.numSamples / samplesPerQuarter;
            const auto first = static_cast<std::int64_t> (std::floor (segment.startQuarters * 4.0L)) - 2;
            const auto last = static_cast<std::int64_t> (std::ceil (endQuarters * 4.0L)) + 1;

            for (auto sixteenth = first; sixteenth <= last; ++sixteenth)
            {
                const int index = static_cast<int> (((sixteenth % host.length) + host.length) % host.length);
                const long double delay = index % 2 == 1 ? (static_cast<long double> (host.swing) - 0.5L) * 0.5L : 0.0L;
                const long double quarters = sixteenth / 4.0L + delay;
                const auto offset = static_cast<std::int64_t> (std::floor ((quarters - segment.startQuarters) * samplesPerQuarter + 0.5L));
                if (offset >= 0 && offset < segment.numSamples)
                    notes.push_back ({ segmentStart + offset, keyOfStep (index), velocityOfStep (index) });
            }
            segmentStart += segment.numSamples;
        }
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
                sequencer.process (transport, 0, host.swing, FillSwitch {}, notes, numSamples);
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
        };
        return cases;
    }
}

// Every step lands on the sample nearest to where the host's position reaches
// it, whatever the blocks, jumps and tempo changes.
TEST (HostLockedSequencer, StepsLandOnTheNearestSampleOfTheHostsPosition)
{
    std::int64_t largestError = 0;
    for (const auto& host : hostCases())
    {
        SCOPED_TRACE (host.name);
        const auto expected = expectedNotes (host);
        const auto heard = playedNotes (host);

        ASSERT_FALSE (expected.empty());
        ASSERT_EQ (heard.size(), expected.size());
        for (size_t i = 0; i < heard.size(); ++i)
        {
            EXPECT_EQ (heard[i].key, expected[i].key) << "note " << i;
            EXPECT_EQ (heard[i].velocity, expected[i].velocity) << "note " << i;
            largestError = std::max (largestError, std::abs (heard[i].sample - expected[i].sample));
        }
    }
    std::cout << "Largest step-position error: " << largestError << " samples\n";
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
            sequencer.process (transport, requested, 0.5, FillSwitch {}, notes, blockSize);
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
        sequencer.process (transport, 0, 0.5, FillSwitch {}, notes, 4096);
        EXPECT_TRUE (notes.isEmpty()) << quarters << " " << beatsPerMinute;
        EXPECT_FALSE (sequencer.isRunning()) << quarters << " " << beatsPerMinute;
    }
}
