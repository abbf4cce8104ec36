#include "SequencedNote.h"
#include "seq/StepNotes.h"
#include "seq/StepSequencer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace
{
    using Step = PatternBank::Step;

    using Note = SequencedNote;

    // Drives a sequencer block by block as an audio callback does, keeping
    // every note-on it produces at its sample since the start.
    struct SequencerRun
    {
        explicit SequencerRun (double sampleRate = 48000.0) : rate (sampleRate)
        {
            sequencer.prepare (rate);
            notes.ensureSize (4096);
        }

        // The last block is shortened so that exactly numSamples are rendered, which lets tests
        // make a change at a known sample. The same input is handed to every block, so events in
        // it would repeat.
        void render (std::int64_t numSamples, int blockSize, const juce::MidiBuffer& input = {})
        {
            for (std::int64_t done = 0; done < numSamples; done += blockSize)
                block (static_cast<int> (std::min<std::int64_t> (blockSize, numSamples - done)), input);
        }

        // One block, with MIDI input events at their offsets in it.
        void block (int numSamples, const juce::MidiBuffer& input = {})
        {
            notes.clear();
            sequencer.process (input, FillSwitch {}, notes, numSamples);
            for (const auto event : notes)
            {
                const auto message = event.getMessage();
                EXPECT_TRUE (message.isNoteOn());
                EXPECT_EQ (message.getChannel(), StepNotes::midiChannel);
                EXPECT_GE (event.samplePosition, 0);
                EXPECT_LT (event.samplePosition, numSamples);
                heard.push_back ({ elapsed + event.samplePosition, message.getNoteNumber(), message.getVelocity() });
            }
            elapsed += numSamples;
        }

        std::vector<std::int64_t> onsetsOf (int key) const
        {
            std::vector<std::int64_t> onsets;
            for (const auto& note : heard)
                if (note.key == key)
                    onsets.push_back (note.sample);
            return onsets;
        }

        double rate;
        PatternBank bank;
        LiveControls live;
        StepSequencer sequencer { bank, live };
        juce::MidiBuffer notes;
        std::vector<Note> heard;
        std::int64_t elapsed = 0;
    };

    constexpr int kickKey = 36, snareKey = 38;

    void fillRow (PatternBank& bank, int pattern, int voice, Step value = Step::on())
    {
        for (int index = 0; index < PatternBank::defaultLength; ++index)
            bank.setStep (pattern, voice, index, value);
    }

    // Where step n lies, computed apart from the sequencer: in long double,
    // from the tempo as a ratio of whole numbers (tempo = bpmTimesTen / 10).
    std::int64_t expectedOnset (std::int64_t n, double rate, int bpmTimesTen, double swing)
    {
        // A step is a quarter of a beat: 48000 * 600 / (4 * 1200) = 6000 samples at 120 BPM.
        const long double step = static_cast<long double> (rate) * 600.0L / (4.0L * bpmTimesTen);
        // Only odd steps are delayed. A swing of 0.5 gives none; 0.6 gives 0.1 * 2 * 6000 = 1200
        // samples, which puts step 1 at 7200.
        const long double delay = n % 2 == 1 ? (static_cast<long double> (swing) - 0.5L) * 2.0L * step : 0.0L;
        // Adding 0.5 before the floor rounds halves up. At 44100 Hz, 300 BPM and swing 0.75 a step
        // is 2205 samples, so step 1 lies at 2205 + 1102.5 = 3307.5 and is expected at 3308.
        return static_cast<std::int64_t> (std::floor (static_cast<long double> (n) * step + delay + 0.5L));
    }

    juce::MidiBuffer clockMessages (const std::vector<std::pair<int, juce::MidiMessage>>& events)
    {
        juce::MidiBuffer buffer;
        for (const auto& [offset, message] : events)
            buffer.addEvent (message, offset);
        return buffer;
    }
}

TEST (StepSequencer, StepsLandOnTheirExactSamplesAtEveryRateTempoSwingAndBlockSize)
{
    struct Case { double rate; int bpmTimesTen; double swing; int blockSize; };
    // Block sizes run from far shorter than a step to longer than one: at 300 BPM and 44100 Hz a
    // block of 4096 samples can hold more than one 2205-sample step.
    const Case cases[] {
        { 44100.0, 1200, 0.5, 512 }, { 48000.0, 1200, 0.5, 64 }, { 96000.0, 937, 0.62, 480 },
        { 44100.0, 3000, 0.75, 1 + 4095 }, { 48000.0, 300, 0.55, 333 }, { 22050.0, 1777, 0.71, 17 },
    };

    std::int64_t largestError = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.rate << " Hz, " << c.bpmTimesTen / 10.0 << " BPM, swing " << c.swing << ", blocks of " << c.blockSize);
        SequencerRun run (c.rate);
        fillRow (run.bank, 0, Drum::kick);
        run.sequencer.setTempo (c.bpmTimesTen / 10.0);
        run.sequencer.setSwing (c.swing);
        run.sequencer.setPlaying (true);
        run.render (static_cast<std::int64_t> (20.0 * c.rate), c.blockSize);

        const auto onsets = run.onsetsOf (kickKey);
        // Guards against a run that passes because hardly anything was played. The slowest case,
        // 30 BPM, has 24000 samples a step and so 40 steps in its 20 seconds.
        ASSERT_GT (onsets.size(), 20u);
        for (size_t n = 0; n < onsets.size(); ++n)
            largestError = std::max (largestError, std::abs (onsets[n] - expectedOnset (static_cast<std::int64_t> (n), c.rate, c.bpmTimesTen, c.swing)));
    }

    std::printf ("largest step-position error: %lld samples\n", static_cast<long long> (largestError));
    EXPECT_EQ (largestError, 0);
}

TEST (StepSequencer, TenMinutesWithoutDrift)
{
    const double rate = 44100.0;
    // At 137.3 BPM a step is about 4817.92 samples. A sequencer adding up steps rounded to 4818
    // would be some 456 samples late after the 5492 steps of ten minutes.
    const int bpmTimesTen = 1373;
    SequencerRun run (rate);
    fillRow (run.bank, 0, Drum::kick);
    run.sequencer.setTempo (bpmTimesTen / 10.0);
    run.sequencer.setSwing (0.58);
    run.sequencer.setPlaying (true);
    run.render (static_cast<std::int64_t> (600.0 * rate), 441);

    const auto onsets = run.onsetsOf (kickKey);
    ASSERT_GT (onsets.size(), 5000u);
    for (size_t n = 0; n < onsets.size(); ++n)
        ASSERT_EQ (onsets[n], expectedOnset (static_cast<std::int64_t> (n), rate, bpmTimesTen, 0.58)) << "step " << n;
}

TEST (StepSequencer, StepsPlayTheirVoicesAtOnOrAccentVelocityOnTheDrumChannel)
{
    SequencerRun run;
    run.bank.setStep (0, Drum::kick, 0, Step::accent());
    run.bank.setStep (0, Drum::closedHat, 0, Step::on());
    run.bank.setStep (0, Drum::rim, 1, Step::on());
    run.sequencer.setPlaying (true);
    run.render (7000, 512);   // steps 0 and 1 at 120 BPM: samples 0 and 6000

    const std::vector<Note> expected { { 0, kickKey, 127 }, { 0, 42, 100 }, { 6000, 37, 100 } };
    EXPECT_EQ (run.heard, expected);
}

TEST (StepSequencer, AnotherPatternStartsWhenTheCurrentOneEnds)
{
    SequencerRun run;
    run.bank.setLength (0, 4);
    run.bank.setStep (0, Drum::kick, 0, Step::on());
    run.bank.setStep (1, Drum::snare, 0, Step::on());
    run.sequencer.setPlaying (true);

    run.render (6000 * 2, 512);        // steps 0 and 1 of A
    run.sequencer.selectPattern (1);   // while A plays: B takes over at A's boundary, the 16th 4
    run.render (6000 * 34, 512);

    // B's rows count from PLAY as A's did: its step 0 is the 16th 16, and 32.
    EXPECT_EQ (run.onsetsOf (kickKey), std::vector<std::int64_t> { 0 });
    EXPECT_EQ (run.onsetsOf (snareKey), (std::vector<std::int64_t> { 16 * 6000, 32 * 6000 }));
    EXPECT_EQ (run.sequencer.playingPattern(), 1);

    // Stopped, a choice takes effect at once.
    run.sequencer.setPlaying (false);
    run.block (512);
    run.sequencer.selectPattern (0);
    run.block (512);
    EXPECT_EQ (run.sequencer.playingPattern(), 0);
    EXPECT_EQ (run.sequencer.playingStep(), -1);
}

TEST (StepSequencer, LengthChangesAndEditsWhilePlayingAreHeardTheNextTimeRound)
{
    SequencerRun run;
    run.bank.setStep (0, Drum::kick, 0, Step::on());
    run.sequencer.setPlaying (true);
    run.render (6000 * 3, 512);

    run.bank.setLength (0, 6);                      // steps 3 to 5, then round again
    run.bank.setStep (0, Drum::snare, 1, Step::on());  // heard at the pattern's next pass
    run.render (6000 * 10, 512);

    EXPECT_EQ (run.onsetsOf (kickKey), (std::vector<std::int64_t> { 0, 6 * 6000, 12 * 6000 }));
    EXPECT_EQ (run.onsetsOf (snareKey), (std::vector<std::int64_t> { 7 * 6000 }));
}

TEST (StepSequencer, NewTempoTakesEffectFromTheNextStep)
{
    SequencerRun run;
    fillRow (run.bank, 0, Drum::kick);
    run.sequencer.setPlaying (true);
    run.render (6000 * 2 + 100, 100);   // steps 0, 1 and 2 (at 12000) played; step 3 is placed half a step ahead
    run.sequencer.setTempo (60.0);      // 12000 samples a step
    run.render (104000, 100);           // to 116100: step 11 (at 120000) placed, not yet played
    run.sequencer.setTempo (120.0);     // from step 12 on
    run.render (20000, 100);

    EXPECT_EQ (run.onsetsOf (kickKey),
               (std::vector<std::int64_t> { 0, 6000, 12000, 24000, 36000, 48000, 60000, 72000, 84000, 96000, 108000, 120000, 126000, 132000 }));
}

TEST (StepSequencer, StopLetsTheVoicesRingAndPlayStartsFromTheTop)
{
    SequencerRun run;
    run.bank.setStep (0, Drum::kick, 0, Step::on());
    run.bank.setStep (0, Drum::snare, 2, Step::on());
    run.sequencer.setPlaying (true);
    run.render (6000, 512);
    run.sequencer.setPlaying (false);
    run.render (6000 * 4, 512);
    EXPECT_EQ (run.heard.size(), 1u);

    const auto restart = run.elapsed;
    run.sequencer.setPlaying (true);
    run.render (6000 * 3, 512);
    EXPECT_EQ (run.onsetsOf (kickKey), (std::vector<std::int64_t> { 0, restart }));
    EXPECT_EQ (run.onsetsOf (snareKey), (std::vector<std::int64_t> { restart + 2 * 6000 }));
}

TEST (StepSequencer, SettingsAreKeptInTheirRanges)
{
    PatternBank bank;
    const LiveControls live;
    StepSequencer sequencer (bank, live);
    sequencer.setTempo (1000.0);
    sequencer.setSwing (0.1);
    EXPECT_EQ (sequencer.tempo(), StepSequencer::maxTempo);
    EXPECT_EQ (sequencer.swing(), StepSequencer::minSwing);
    sequencer.setTempo (std::nan (""));
    EXPECT_EQ (sequencer.tempo(), StepSequencer::maxTempo);
    sequencer.selectPattern (8);
    EXPECT_EQ (sequencer.selectedPattern(), 0);

    bank.setLength (0, 0);
    bank.setLength (0, 65);
    EXPECT_EQ (bank.length (0), 16);
    bank.setRowLength (0, Drum::tom, 65);
    bank.setRowLength (0, Drum::tom, -1);
    EXPECT_EQ (bank.playedLength (0, Drum::tom), 16);
    bank.setSeed (0, 65536);
    EXPECT_EQ (bank.seed (0), 0);
    bank.cycleStep (0, 0, 0);
    EXPECT_EQ (bank.step (0, 0, 0), Step::on());
    bank.cycleStep (0, 0, 0);
    EXPECT_EQ (bank.step (0, 0, 0), Step::accent());
    bank.cycleStep (0, 0, 0);
    EXPECT_EQ (bank.step (0, 0, 0), Step::off());
}

// With clock sync, steps land on every sixth clock after a start, swung steps
// their delay later, at the tempo the clock runs at.
TEST (StepSequencer, ClockSyncStepsLandOnTheClocks16thsWithoutDrift)
{
    for (const double swing : { 0.5, 0.6 })
    {
        SCOPED_TRACE (swing);
        SequencerRun run;
        fillRow (run.bank, 0, Drum::kick);
        run.sequencer.setClockSync (true);
        run.sequencer.setSwing (swing);

        // 1000 samples a clock (120 BPM at 48 kHz), in blocks of 256 samples.
        constexpr int clockInterval = 1000, blockSize = 256, numClocks = 24 * 200;
        std::vector<std::int64_t> clocks;
        for (int i = 0; i < numClocks; ++i)
            clocks.push_back (500 + static_cast<std::int64_t> (i) * clockInterval);

        size_t nextClock = 0;
        // Runs one block length past the last clock, so that the block containing it is rendered
        // too.
        for (std::int64_t start = 0; start < clocks.back() + blockSize; start += blockSize)
        {
            juce::MidiBuffer input;
            if (start == 0)
                input.addEvent (juce::MidiMessage::midiStart(), 100);
            // nextClock lives outside the block loop, so each clock is delivered once, in the
            // block it falls in and at its offset there. The first one, at 500, belongs to the
            // second block.
            for (; nextClock < clocks.size() && clocks[nextClock] < start + blockSize; ++nextClock)
                input.addEvent (juce::MidiMessage::midiClock(), static_cast<int> (clocks[nextClock] - start));
            run.block (blockSize, input);
        }

        const auto onsets = run.onsetsOf (kickKey);
        ASSERT_EQ (onsets.size(), static_cast<size_t> (numClocks / StepSequencer::clocksPerStep));
        for (size_t n = 0; n < onsets.size(); ++n)
        {
            // The swing's delay is measured from the clock, known from its second clock on.
            const auto delay = n % 2 == 1 ? std::llround ((swing - 0.5) * 2.0 * 6 * clockInterval) : 0;
            ASSERT_EQ (onsets[n], clocks[n * StepSequencer::clocksPerStep] + delay) << "step " << n;
        }
        EXPECT_NEAR (run.sequencer.measuredClockTempo(), 120.0, 1.0e-9);
    }
}

TEST (StepSequencer, ClockSyncStopContinueSongPositionAndTimeout)
{
    SequencerRun run;
    for (int index = 0; index < PatternBank::defaultLength; ++index)
        run.bank.setStep (0, index % 2 == 0 ? Drum::kick : Drum::snare, index, Step::on());
    run.sequencer.setClockSync (true);

    const auto clocks = [] (int count, int first = 0)
    {
        std::vector<std::pair<int, juce::MidiMessage>> events;
        for (int i = 0; i < count; ++i)
            events.push_back ({ first + 10 * i, juce::MidiMessage::midiClock() });
        return events;
    };

    // Start, then twelve clocks: steps 0 (kick) and 1 (snare).
    auto events = clocks (12, 10);
    events.insert (events.begin(), { 0, juce::MidiMessage::midiStart() });
    run.block (512, clockMessages (events));
    EXPECT_EQ (run.heard, (std::vector<Note> { { 10, kickKey, 100 }, { 70, snareKey, 100 } }));
    EXPECT_TRUE (run.sequencer.isPlaying());

    // Stop; the song position moves to 16th 5; continue plays step 5 (snare) first.
    run.block (512, clockMessages ({ { 0, juce::MidiMessage::midiStop() }, { 1, juce::MidiMessage::songPositionPointer (5) } }));
    EXPECT_FALSE (run.sequencer.isPlaying());
    run.heard.clear();
    events = clocks (7, 20);
    events.insert (events.begin(), { 10, juce::MidiMessage::midiContinue() });
    run.block (512, clockMessages (events));
    EXPECT_EQ (run.heard, (std::vector<Note> { { 1024 + 20, snareKey, 100 }, { 1024 + 80, kickKey, 100 } }));

    // Two seconds without a clock stop it.
    run.render (static_cast<std::int64_t> (2.1 * run.rate), 512);
    EXPECT_FALSE (run.sequencer.isPlaying());
    EXPECT_EQ (run.sequencer.playingStep(), -1);
}

// With clock sync, a step nudged early plays before its clock, placed at the
// clock half a 16th earlier; its ratchet hits and a late nudge follow at the
// clock's own tempo.
TEST (StepSequencer, ClockSyncPlacesNudgesAndRatchetsAtTheClocksTempo)
{
    SequencerRun run;
    auto early = Step::on();
    early.nudge = -Step::maximumNudge;
    early.ratchet = 2;
    auto late = Step::accent();
    late.nudge = 6;
    run.bank.setStep (0, Drum::kick, 2, early);
    run.bank.setStep (0, Drum::snare, 3, late);
    run.sequencer.setClockSync (true);

    // 1000 samples a clock, so 6000 a 16th, from sample 500.
    constexpr int clockInterval = 1000, blockSize = 128, numClocks = 24;
    int nextClock = 0;
    for (std::int64_t start = 0; start < 500 + numClocks * clockInterval; start += blockSize)
    {
        juce::MidiBuffer input;
        if (start == 0)
            input.addEvent (juce::MidiMessage::midiStart(), 100);
        for (; nextClock < numClocks && 500 + nextClock * clockInterval < start + blockSize; ++nextClock)
            input.addEvent (juce::MidiMessage::midiClock(), static_cast<int> (500 + nextClock * clockInterval - start));
        run.block (blockSize, input);
    }

    // The kick's 16th 2 is the clock 12 (at 12500): its hits half a 16th
    // early and at its place; the snare's 16th 3 a quarter of a 16th late.
    EXPECT_EQ (run.onsetsOf (kickKey), (std::vector<std::int64_t> { 12500 - 3000, 12500 }));
    EXPECT_EQ (run.onsetsOf (snareKey), (std::vector<std::int64_t> { 18500 + 1500 }));
}
