#include "SequencedNote.h"
#include "seq/DrumMachine.h"
#include "seq/HostLockedSequencer.h"
#include "seq/PatternTimeline.h"
#include "seq/StepHits.h"
#include "seq/StepSequencer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace
{
    using Note = SequencedNote;

    // Plays blocks of 480 samples at 120 BPM and 48 kHz (50 to a quarter
    // note) from a song position, as a host would, keeping the notes by their
    // quarter note and key.
    struct HostRun
    {
        static constexpr double rate = 48000.0, samplesPerQuarter = 24000.0;
        static constexpr int blockSize = 480;

        PatternBank bank;
        LiveControls live;
        HostLockedSequencer sequencer { bank, live };
        juce::MidiBuffer notes;
        FillSwitch fill;
        std::vector<Note> heard;    // sample: since the song's start

        HostRun()
        {
            sequencer.prepare (rate);
            notes.ensureSize (DrumMachine::notesBytes);
        }

        // `input` holds MIDI at samples since the song's start.
        void play (double fromQuarters, double toQuarters, const juce::MidiBuffer& input = {})
        {
            for (auto start = static_cast<std::int64_t> (fromQuarters * samplesPerQuarter); start < toQuarters * samplesPerQuarter; start += blockSize)
            {
                juce::MidiBuffer blockInput;
                blockInput.addEvents (input, static_cast<int> (start), blockSize, -static_cast<int> (start));

                HostTransport transport;
                transport.playing = transport.hasPosition = true;
                transport.beatsPerMinute = 120.0;
                transport.quarters = static_cast<double> (start) / samplesPerQuarter;

                notes.clear();
                fill.beginBlock (blockInput, live.isFillLatched());
                sequencer.process (transport, 0, false, 0.5, fill, notes, blockSize);
                fill.endBlock();
                for (const auto event : notes)
                    heard.push_back ({ start + event.samplePosition, event.getMessage().getNoteNumber(), event.getMessage().getVelocity() });
            }
        }

        std::vector<Note> heardFrom (std::int64_t sample, size_t firstIndex = 0) const
        {
            std::vector<Note> from;
            for (size_t i = firstIndex; i < heard.size(); ++i)
                if (heard[i].sample >= sample)
                    from.push_back (heard[i]);
            return from;
        }
    };

    int keyOf (int voice) { return Drum::generalMidiKey[voice]; }
}

// The dice, worked out by hand from SplitMix64's finaliser for each
// (seed, pattern, voice, step, cycle); a cycle counts modulo 2^24.
TEST (StepHits, ChanceRollsFollowTheFormula)
{
    struct Roll { int seed, pattern, voice, index; std::int64_t cycle; std::uint64_t z; };
    const Roll rolls[] {
        { 0, 0, 0, 0, 0, 0xe220a8397b1dcdafu },
        { 0, 0, 0, 0, 1, 0x910a2dec89025cc1u },
        { 1, 2, 3, 4, 5, 0x4a6e823df90cbbf0u },
        { 65535, 7, 6, 63, (1 << 24) - 1, 0xed668935f39d1682u },
        { 65535, 7, 6, 63, 1 << 24, 0x15cdb12d8e6f2730u },
        { 4242, 3, 1, 17, 123456789, 0xf89bb5df69875879u },
        { 12345, 0, 4, 9, 2, 0x6d063093de99a4fbu },
    };
    for (const auto& roll : rolls)
    {
        SCOPED_TRACE (roll.cycle);
        EXPECT_EQ (StepHits::chanceRoll (roll.seed, roll.pattern, roll.voice, roll.index, roll.cycle), roll.z);
        const int below = static_cast<int> (roll.z % 100);
        EXPECT_TRUE (StepHits::chanceLets (below + 1, roll.seed, roll.pattern, roll.voice, roll.index, roll.cycle));
        if (below >= Step::minimumChance)
        {
            EXPECT_FALSE (StepHits::chanceLets (below, roll.seed, roll.pattern, roll.voice, roll.index, roll.cycle));
        }
        EXPECT_TRUE (StepHits::chanceLets (Step::maximumChance, roll.seed, roll.pattern, roll.voice, roll.index, roll.cycle));
    }
}

// A:B counts the row's own cycles; swing follows the row's step, not the
// song's 16th; ratchets split the 16th evenly; a nudge moves every hit.
TEST (StepHits, ConditionsSwingRatchetsAndNudgesFollowTheRow)
{
    PatternBank bank;
    bank.setRowLength (0, Drum::snare, 3);
    auto step = Step::withVelocity (90);
    step.condition = StepCondition::cycle (2, 3);
    step.ratchet = 3;
    step.nudge = -6;
    bank.setStep (0, Drum::snare, 1, step);

    for (std::int64_t cycle = 0; cycle < 9; ++cycle)
    {
        std::vector<StepHit> hits;
        StepHits::forRow (bank, PatternRun::alone (0), Drum::snare, cycle * 3 + 1, 0.75, [&] (const StepHit& hit) { hits.push_back (hit); });
        if (cycle % 3 != 1)
        {
            EXPECT_TRUE (hits.empty()) << cycle;
            continue;
        }
        ASSERT_EQ (hits.size(), 3u) << cycle;
        for (int j = 0; j < 3; ++j)
        {
            EXPECT_DOUBLE_EQ (hits[static_cast<size_t> (j)].offset, 0.125 - 6.0 / 96.0 + j / 12.0);
            EXPECT_EQ (hits[static_cast<size_t> (j)].velocity, 90);
            EXPECT_EQ (hits[static_cast<size_t> (j)].index, 1);
        }
    }

    // The row's step 0 in its cycle 1 is the song's odd 16th 3: not swung.
    bank.setStep (0, Drum::snare, 0, Step::on());
    std::vector<StepHit> hits;
    StepHits::forRow (bank, PatternRun::alone (0), Drum::snare, 3, 0.75, [&] (const StepHit& hit) { hits.push_back (hit); });
    ASSERT_EQ (hits.size(), 1u);
    EXPECT_EQ (hits[0].offset, 0.0);
}

// Chance is decided by the position alone: a host that jumps back hears the
// same bounce again, and a seed of its own gives another.
TEST (HostLockedSequencer, ARelocatedHostHearsTheSameBounce)
{
    const auto fillWithChance = [] (PatternBank& bank, int seed)
    {
        bank.setSeed (0, seed);
        for (int voice = 0; voice < Drum::numVoices; ++voice)
            for (int index = 0; index < PatternBank::defaultLength; ++index)
            {
                auto step = Step::on();
                step.chance = 50;
                bank.setStep (0, voice, index, step);
            }
    };

    HostRun run;
    fillWithChance (run.bank, 7);
    run.play (0.0, 16.0);
    const auto firstPass = run.heardFrom (static_cast<std::int64_t> (4.0 * HostRun::samplesPerQuarter));
    const auto heardBefore = run.heard.size();
    run.play (4.0, 16.0);   // the host jumps back to bar 2
    EXPECT_EQ (run.heardFrom (0, heardBefore), firstPass);

    const auto all = 7 * 16 * 4;   // every step of four bars
    EXPECT_GT (firstPass.size(), all / 4);
    EXPECT_LT (firstPass.size(), all * 3 / 4);

    HostRun reseeded;
    fillWithChance (reseeded.bank, 8);
    reseeded.play (4.0, 16.0);
    EXPECT_NE (reseeded.heard, firstPass);
}

// Fill is on while note 32 is held, from its note-on's sample to its
// note-off's, or while it is latched: FILL steps play only then, !FILL steps
// only otherwise.
TEST (HostLockedSequencer, FillFollowsNote32AtEachHitsSampleAndTheLatch)
{
    HostRun run;
    for (int index = 0; index < PatternBank::defaultLength; ++index)
    {
        auto fill = Step::on(), withoutFill = Step::on();
        fill.condition = StepCondition::fill();
        withoutFill.condition = StepCondition::withoutFill();
        run.bank.setStep (0, Drum::kick, index, fill);
        run.bank.setStep (0, Drum::snare, index, withoutFill);
    }

    // Held from the 16th 4's sample (on channel 3) to the 16th 9's (a
    // note-on at velocity 0 on channel 16 ends it).
    juce::MidiBuffer input;
    input.addEvent (juce::MidiMessage::noteOn (3, FillSwitch::fillNote, static_cast<juce::uint8> (100)), 4 * 6000);
    input.addEvent (juce::MidiMessage::noteOn (16, FillSwitch::fillNote, static_cast<juce::uint8> (0)), 9 * 6000);
    run.play (0.0, 4.0, input);

    run.live.setFillLatched (true);
    run.play (4.0, 5.0);

    std::vector<int> kicks, snares;
    for (const auto& note : run.heard)
        (note.key == keyOf (Drum::kick) ? kicks : snares).push_back (static_cast<int> (note.sample / 6000));
    EXPECT_EQ (kicks, (std::vector<int> { 4, 5, 6, 7, 8, 16, 17, 18, 19 }));
    EXPECT_EQ (snares, (std::vector<int> { 0, 1, 2, 3, 9, 10, 11, 12, 13, 14, 15 }));
}

// A muted row plays nothing; while any row is soloed only the soloed rows
// play; a mute wins over a solo.
TEST (HostLockedSequencer, MutesAndSolosChooseTheRowsThatPlay)
{
    struct Case { int mutes, solos, playing; };
    const Case cases[] {
        { 0, 0, LiveControls::allRows },
        { 0b0000001, 0, 0b1111110 },
        { 0, 0b0001010, 0b0001010 },
        { 0b0000010, 0b0000110, 0b0000100 },
        { LiveControls::allRows, 0, 0 },
    };
    for (const auto& c : cases)
    {
        HostRun run;
        for (int voice = 0; voice < Drum::numVoices; ++voice)
            run.bank.setStep (0, voice, 0, Step::on());
        run.live.setMutes (c.mutes);
        run.live.setSolos (c.solos);
        run.play (0.0, 1.0);

        int playing = 0;
        for (const auto& note : run.heard)
            for (int voice = 0; voice < Drum::numVoices; ++voice)
                if (note.key == keyOf (voice))
                    playing |= 1 << voice;
        EXPECT_EQ (playing, c.playing) << "mutes " << c.mutes << ", solos " << c.solos;
        EXPECT_EQ (run.heard.size(), static_cast<size_t> (__builtin_popcount (static_cast<unsigned> (c.playing))));

        // The app's sequencer plays the same rows.
        StepSequencer app (run.bank, run.live);
        app.prepare (HostRun::rate);
        app.setPlaying (true);
        juce::MidiBuffer notes, input;
        notes.ensureSize (DrumMachine::notesBytes);
        app.process (input, FillSwitch {}, notes, 2000);
        int appPlaying = 0;
        for (const auto event : notes)
            for (int voice = 0; voice < Drum::numVoices; ++voice)
                if (event.getMessage().getNoteNumber() == keyOf (voice))
                    appPlaying |= 1 << voice;
        EXPECT_EQ (appPlaying, c.playing) << "the app's, mutes " << c.mutes << ", solos " << c.solos;
    }
}

// The app's sequencer plays every hit on the sample the renderer's timeline
// gives it, with fill on and off, whatever its blocks.
TEST (StepSequencer, DeepStepsLandWhereTheTimelinePutsThem)
{
    constexpr double rate = 44100.0, tempo = 133.0, swing = 0.62;
    PatternBank bank;
    bank.setLength (0, 12);
    bank.setSeed (0, 99);
    for (int voice = 0; voice < Drum::numVoices; ++voice)
    {
        bank.setRowLength (0, voice, voice == 0 ? PatternBank::followsPattern : 3 + voice * 4);
        for (int index = 0; index < PatternBank::maxLength; ++index)
        {
            auto step = Step::withVelocity (1 + (index * 13 + voice * 7) % 127);
            step.nudge = (index * 7 + voice) % 25 - 12;
            step.ratchet = 1 + (index + voice) % 4;
            step.chance = index % 3 == 0 ? 60 : 100;
            step.condition = index % 4 == 1 ? StepCondition::fill() : index % 4 == 2 ? StepCondition::withoutFill() : StepCondition::always();
            bank.setStep (0, voice, index, step);
        }
    }

    const double stepSamples = rate * 60.0 / (4.0 * tempo);
    for (const bool fillOn : { false, true })
        for (const int blockSize : { 1, 100, 4096 })
        {
            LiveControls live;
            live.setFillLatched (fillOn);
            StepSequencer sequencer (bank, live);
            sequencer.prepare (rate);
            sequencer.setTempo (tempo);
            sequencer.setSwing (swing);
            sequencer.setPlaying (true);

            constexpr int repeats = 5;
            const auto length = static_cast<std::int64_t> (std::ceil ((repeats * 12 + 2) * stepSamples));
            juce::MidiBuffer notes, input;
            notes.ensureSize (DrumMachine::notesBytes);
            FillSwitch fill;
            std::vector<Note> heard;
            for (std::int64_t start = 0; start < length; start += blockSize)
            {
                notes.clear();
                fill.beginBlock (input, fillOn);
                sequencer.process (input, fill, notes, blockSize);
                fill.endBlock();
                for (const auto event : notes)
                    heard.push_back ({ start + event.samplePosition, event.getMessage().getNoteNumber(), event.getMessage().getVelocity() });
            }

            auto timeline = PatternTimeline::hits (bank, 0, repeats, swing, fillOn);
            const auto sampleOf = [&] (const PatternTimeline::Hit& hit) { return std::llround (hit.sixteenth * stepSamples + hit.offset * 4.0 * stepSamples); };
            PatternTimeline::sortBy (timeline, sampleOf);
            std::vector<Note> expected;
            for (const auto& hit : timeline)
                expected.push_back ({ sampleOf (hit), keyOf (hit.voice), hit.velocity });

            // The repeats' last hits, before the following repeat's can come first.
            const auto before = static_cast<std::int64_t> ((repeats * 12 - 2) * stepSamples);
            const auto endingBefore = [before] (std::vector<Note> played)
            {
                played.erase (std::remove_if (played.begin(), played.end(), [before] (const Note& note) { return note.sample >= before; }), played.end());
                return played;
            };
            EXPECT_EQ (endingBefore (heard), endingBefore (expected)) << "fill " << fillOn << ", blocks of " << blockSize;
        }
}
