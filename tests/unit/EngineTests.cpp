// The engine frame through ZabroProcessor: MIDI and audition triggering, the
// stereo mix, block and sample-rate handling, and the audio-thread rules.
// Most checks compare two renders that must agree sample for sample; a rig is
// first run through silence so the 20 ms drive and volume ramps are over.

#include "RealtimeCallCounter.h"
#include "EngineTestSupport.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <vector>

#if defined (__SSE__) || defined (__x86_64__)
 #include <xmmintrin.h>
 // The calls that read and write the SSE control register need this header, so the test of the
 // caller's floating-point mode is compiled only where the macro is set. Elsewhere the undefined
 // name counts as 0 in its #if and the test drops out.
 #define ZABRO_TEST_MXCSR 1
#endif

using engine::Note;
using engine::Rig;
using engine::SettledRig;
using engine::firstDifference;
using engine::keyOf;

namespace
{
    // Multiplies by the reciprocal instead of dividing by 127. The two can round differently in
    // the last bit, and the result feeds a render that is compared with a MIDI one sample for
    // sample.
    constexpr float midiVelocity (int velocity) { return static_cast<float> (velocity) * (1.0f / 127.0f); }

    // Events at the same position keep the order of the list. Positions are passed on unchecked,
    // so a test can also place events beyond its block.
    juce::MidiBuffer midiOf (std::initializer_list<std::pair<juce::MidiMessage, int>> events)
    {
        juce::MidiBuffer midi;
        for (const auto& [message, position] : events)
            midi.addEvent (message, position);
        return midi;
    }
}

//==============================================================================
TEST (EngineMidi, EveryMappedKeySoundsItsVoiceOnAnyChannel)
{
    for (int voice = 0; voice < Drum::numVoices; ++voice)
    {
        for (int channel : { 1, 10, 16 })
        {
            SCOPED_TRACE (testing::Message() << "key " << keyOf[voice] << " on channel " << channel);

            SettledRig viaMidi;
            const auto heard = viaMidi.render (1024, { { 0, keyOf[voice], 90, channel } });

            // Triggering by hand before the first block stands for a note at position 0. Both rigs
            // have played the same 2048 samples of silence, so anything that runs on between
            // strikes is at the same point in each.
            SettledRig direct;
            direct.processor.triggerVoice (voice, midiVelocity (90));
            const auto expected = direct.render (1024);

            EXPECT_EQ (firstDifference (heard, expected), -1);
            // Two silent renders would agree as well, so the voice must also be audible.
            EXPECT_GT (heard.getMagnitude (0, 1024), 1.0e-3f);
        }
    }
}

TEST (EngineMidi, EverythingButAMappedNoteOnIsIgnored)
{
    std::vector<juce::uint8> longSysex (300, 0x11);
    const int n = 512;

    // The unmapped keys sit right beside mapped ones (35 below 36, 40 above 39, 44 between 42 and
    // 45, 47 above 46) or at the ends of the range. The velocity-0 note-on counts as a note-off in
    // MIDI. Controller 38 and program 36 carry the numbers of mapped keys, so a check of the data
    // byte without the message type would strike a voice.
    auto midi = midiOf ({
        { juce::MidiMessage::noteOn (1, 36, static_cast<juce::uint8> (0)), 0 },
        { juce::MidiMessage::noteOff (1, 38, static_cast<juce::uint8> (100)), 3 },
        { juce::MidiMessage::noteOn (1, 44, static_cast<juce::uint8> (100)), 5 },
        { juce::MidiMessage::noteOn (2, 35, static_cast<juce::uint8> (100)), 6 },
        { juce::MidiMessage::noteOn (3, 40, static_cast<juce::uint8> (100)), 7 },
        { juce::MidiMessage::noteOn (4, 47, static_cast<juce::uint8> (100)), 8 },
        { juce::MidiMessage::noteOn (5, 0, static_cast<juce::uint8> (100)), 9 },
        { juce::MidiMessage::noteOn (6, 127, static_cast<juce::uint8> (100)), 10 },
        { juce::MidiMessage::aftertouchChange (1, 36, 100), 20 },
        { juce::MidiMessage::controllerEvent (1, 38, 100), 30 },
        { juce::MidiMessage::controllerEvent (1, 7, 127), 31 },
        { juce::MidiMessage::pitchWheel (1, 16000), 40 },
        { juce::MidiMessage::programChange (1, 36), 50 },
        { juce::MidiMessage::channelPressureChange (1, 100), 60 },
        { juce::MidiMessage::allNotesOff (1), 70 },
        { juce::MidiMessage::midiClock(), 80 },
        { juce::MidiMessage::createSysExMessage (longSysex.data(), static_cast<int> (longSysex.size())), 90 },
    });

    SettledRig rig;
    SettledRig silent;
    const auto out = rig.block (n, midi);

    EXPECT_EQ (firstDifference (out, silent.block (n)), -1);
    // A second block on both rigs catches an event that was held back and acted on late.
    EXPECT_EQ (firstDifference (rig.block (n), silent.block (n)), -1);
}

TEST (EngineMidi, EventsAtOrPastTheEndOfTheBlockAreNeverActedOn)
{
    const int n = 256;
    // For a block of 256 the last valid position is 255, so these lie at 256 and 296. They go
    // straight to block(), because render() hands each block just the notes that fall inside it.
    auto midi = midiOf ({ { juce::MidiMessage::noteOn (1, 36, static_cast<juce::uint8> (127)), n },
                          { juce::MidiMessage::noteOn (1, 38, static_cast<juce::uint8> (127)), n + 40 } });

    SettledRig rig;
    const auto out = rig.block (n, midi);
    EXPECT_TRUE (engine::isSilentFrom (out, 0, n));
    // Had the events been carried over, they would sound here at positions 0 and 40.
    EXPECT_TRUE (engine::isSilentFrom (rig.block (n), 0, n));
}

//==============================================================================
TEST (EngineTriggering, ANoteIsFirstHeardAtItsOwnSamplePosition)
{
    struct Case { int position, blockSize; };
    for (int voice = 0; voice < Drum::numVoices; ++voice)
    {
        // The positions cover the first and last sample of a block and places deep in a run of
        // small ones. 1000 in blocks of 64 is offset 40 of the block starting at 960. 1023 in
        // blocks of 7 is offset 1 of the block starting at 1022, which is cut to two samples.
        for (const auto c : { Case { 0, 512 }, Case { 1, 512 }, Case { 300, 512 }, Case { 511, 512 }, Case { 1000, 64 }, Case { 1023, 7 } })
        {
            SCOPED_TRACE (testing::Message() << "voice " << voice << " at " << c.position << " in blocks of " << c.blockSize);

            SettledRig rig;
            const auto out = rig.render (1024, { { c.position, keyOf[voice], 64 } }, c.blockSize);

            // The comparison with exact zero holds because the rig is settled. Together with the
            // two checks below it pins the onset to one sample: nothing before it, and a nonzero
            // value on it in both channels.
            EXPECT_TRUE (engine::isSilentFrom (out, 0, c.position));
            EXPECT_NE (out.getSample (0, c.position), 0.0f);
            EXPECT_NE (out.getSample (1, c.position), 0.0f);
        }
    }
}

TEST (EngineTriggering, TwoNoteOnsAtOnePositionStrikeOnceWithTheSecondVelocity)
{
    for (int voice : { Drum::kick, Drum::snare, Drum::clap, Drum::closedHat, Drum::rim })
    {
        SettledRig twice;
        // The second note comes on another channel, which must not make it a separate strike.
        // Anything left of the first strike at velocity 20 would show as a difference from sample
        // 100 on.
        const auto heard = twice.render (2048, { { 100, keyOf[voice], 20 }, { 100, keyOf[voice], 120, 2 } });

        SettledRig once;
        const auto expected = once.render (2048, { { 100, keyOf[voice], 120 } });

        EXPECT_EQ (firstDifference (heard, expected), -1) << "voice " << voice;
    }
}

TEST (EngineTriggering, AClosedHatCutsTheRingingOpenHatToAQuarterAtItsSample)
{
    // The closed hat is muted, so only the open hat is heard. An open hat at a
    // quarter of the level stands for the choked one: after the choke both feed
    // the same samples to the master stage.
    const int choke = 5000, length = 20000;
    // Sample 5000 is offset 392 of the block that starts at 4608, so the choke has to take effect
    // inside a block and not at its edge.
    const Note open { 0, 46, 110 }, closed { choke, 42, 90 };

    // The open hat gets the longest decay so that it still rings at the choke; otherwise the
    // choked and unchoked renders might not differ there.
    auto muteClosedHat = [] (Rig& rig, float openLevel)
    {
        rig.set (Params::levelID (Drum::closedHat), 0.0f);
        rig.set (Params::levelID (Drum::openHat), openLevel);
        rig.set (Params::decayID (Drum::openHat), 1.0f);
    };

    SettledRig choked, ringing, quarter;
    muteClosedHat (choked, 1.0f);
    muteClosedHat (ringing, 1.0f);
    muteClosedHat (quarter, 0.25f);

    const auto heard = choked.render (length, { open, closed });
    const auto unchoked = ringing.render (length, { open });
    // The level must be stored as exactly 0.25, or the sample-for-sample comparison below would
    // fail through rounding alone. Scaling by a power of two does not round a normal float, which
    // is what makes an exact comparison possible here.
    ASSERT_EQ (quarter.get (Params::levelID (Drum::openHat)), 0.25f);
    const auto quarterLevel = quarter.render (length, { open });

    // The first difference has to be the choke sample itself: the same output up to 4999, and a
    // change at 5000 that is neither early nor late.
    EXPECT_EQ (firstDifference (heard, unchoked), choke);
    // The comparison starts one sample after the choke, so the value at sample 5000 is left open
    // here.
    EXPECT_EQ (firstDifference (heard, quarterLevel, choke + 1), -1);
}

TEST (EngineTriggering, HatsStruckTogetherDependOnTheOrderOfTheirEvents)
{
    const int at = 700, length = 8000;

    struct Case { std::vector<Note> notes; float openLevelAlone; };
    // Both notes share a sample, so their order in the list decides the result: midiFor adds them
    // in that order and the MIDI buffer keeps it.
    const Case cases[] {
        { { { at, 42, 100 }, { at, 46, 100 } }, 1.0f },   // the open hat starts after the choke: full level
        { { { at, 46, 100 }, { at, 42, 100 } }, 0.25f },  // the open hat is cut at once
    };

    for (const auto& c : cases)
    {
        SettledRig both;
        both.set (Params::levelID (Drum::closedHat), 0.0f);
        both.set (Params::levelID (Drum::openHat), 1.0f);
        const auto heard = both.render (length, c.notes);

        SettledRig alone;
        alone.set (Params::levelID (Drum::closedHat), 0.0f);
        alone.set (Params::levelID (Drum::openHat), c.openLevelAlone);
        const auto expected = alone.render (length, { { at, 46, 100 } });

        EXPECT_EQ (firstDifference (heard, expected), -1) << "first key " << c.notes[0].key;
    }
}

TEST (EngineTriggering, AnOpenHatLeavesTheRingingClosedHatAlone)
{
    // With the open hat silenced, any difference between the two renders must come from the closed
    // hat.
    SettledRig both;
    both.set (Params::levelID (Drum::openHat), 0.0f);
    const auto heard = both.render (6000, { { 0, 42, 100 }, { 900, 46, 127 } });

    SettledRig closedOnly;
    closedOnly.set (Params::levelID (Drum::openHat), 0.0f);
    EXPECT_EQ (firstDifference (heard, closedOnly.render (6000, { { 0, 42, 100 } })), -1);
}

//==============================================================================
TEST (EngineAudition, RequestsPlayOnceFromTheNextBlockAtVelocityOneHundred)
{
    for (int voice = 0; voice < Drum::numVoices; ++voice)
    {
        // Two requests made before a block runs leave one pending value, not a queue, so the voice
        // is struck once, as with a single request.
        for (int requests : { 1, 2 })
        {
            SCOPED_TRACE (testing::Message() << "voice " << voice << ", " << requests << " request(s)");

            SettledRig rig;
            for (int r = 0; r < requests; ++r)
                rig.processor.getModel().requestAudition (voice);
            // The pending value is the strike's velocity as a MIDI number, and 0 means that
            // nothing is waiting.
            EXPECT_EQ (rig.processor.pendingTrigger (voice).load(), 100);

            const auto heard = rig.render (1536);
            EXPECT_EQ (rig.processor.pendingTrigger (voice).load(), 0);

            SettledRig direct;
            direct.processor.triggerVoice (voice, 100.0f / 127.0f);
            EXPECT_EQ (firstDifference (heard, direct.render (1536)), -1);
        }
    }
}

TEST (EngineAudition, AnEmptyBlockTakesTheRequestAndTheVoiceSoundsFromTheNextBlock)
{
    SettledRig rig;
    rig.processor.getModel().requestAudition (Drum::snare);
    rig.block (0);
    EXPECT_EQ (rig.processor.pendingTrigger (Drum::snare).load(), 0);
    EXPECT_EQ (rig.meter(), 0.0f);
    const auto heard = rig.render (1024);

    SettledRig direct;
    // This rig gets the empty block too, so that both have had the same calls before the render
    // that is compared.
    direct.block (0);
    direct.processor.triggerVoice (Drum::snare, 100.0f / 127.0f);
    EXPECT_EQ (firstDifference (heard, direct.render (1024)), -1);
}

//==============================================================================
TEST (EngineMix, AMonoOutputGetsTheLeftMix)
{
    std::vector<Note> notes;
    // The strikes fall 301 samples apart, from 37 to 1843, so the voices start at different
    // offsets within their blocks and can overlap in the mix.
    for (int voice = 0; voice < Drum::numVoices; ++voice)
        notes.push_back ({ 37 + 301 * voice, keyOf[voice], 100 });

    SettledRig stereo;
    SettledRig mono (44100.0, 1);
    // The rig does not look at whether the processor accepted the mono layout, so that is made
    // sure of here.
    ASSERT_EQ (mono.processor.getTotalNumOutputChannels(), 1);

    const auto left = stereo.render (4096, notes);
    const auto monoOut = mono.render (4096, notes);
    ASSERT_EQ (monoOut.getNumChannels(), 1);
    // firstDifference compares the channels both buffers have, so the single mono channel is held
    // against the left one of the stereo render.
    EXPECT_EQ (firstDifference (monoOut, left), -1);
}

TEST (EngineMix, StereoWeightsPlaceTheHatsRightAndTheRimLeft)
{
    // A channel weight w shows up as the other channel at level w (the level
    // as the parameter stores it, within its rounding).
    struct Case { int voice; int weightedChannel; float weight; };
    // weightedChannel is the quieter side. For the closed hat, the left channel at full level must
    // match the right channel at level 0.75. The voices of weight 1 must simply be equal on both
    // sides.
    const Case cases[] {
        { Drum::kick, 0, 1.0f }, { Drum::snare, 0, 1.0f }, { Drum::clap, 0, 1.0f }, { Drum::tom, 0, 1.0f },
        { Drum::closedHat, 0, 0.75f }, { Drum::openHat, 0, 0.75f }, { Drum::rim, 1, 0.8f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "voice " << c.voice);
        const std::vector<Note> note { { 10, keyOf[c.voice], 100 } };

        SettledRig fullLevel;
        fullLevel.set (Params::levelID (c.voice), 1.0f);
        const auto full = fullLevel.render (4096, note);

        SettledRig weightedLevel;
        weightedLevel.set (Params::levelID (c.voice), c.weight);
        ASSERT_NEAR (weightedLevel.get (Params::levelID (c.voice)), c.weight, 1.0e-7f);
        const auto weighted = weightedLevel.render (4096, note);

        const int otherChannel = 1 - c.weightedChannel;
        const float peak = full.getMagnitude (c.weightedChannel, 0, 4096);
        int mismatches = 0;
        for (int i = 0; i < 4096; ++i)
        {
            const float expected = full.getSample (c.weightedChannel, i);
            // The tolerance grows with the expected sample, and the peak term keeps it from
            // shrinking to nothing at zero crossings. With a peak of 0.5 and an expected value of
            // 0, a deviation of 5e-7 is allowed.
            mismatches += std::abs (weighted.getSample (otherChannel, i) - expected) > 1.0e-6f * (std::abs (expected) + peak) ? 1 : 0;
        }

        EXPECT_EQ (mismatches, 0);
        EXPECT_GT (peak, 1.0e-3f);
    }
}

//==============================================================================
TEST (EngineBlocks, OutputDoesNotDependOnTheBlockSize)
{
    // The velocity stays within 1 to 127, since 0 would turn the note into a note-off. Positions
    // wrap at 30000 (i = 31 gives 907), so the list is not in time order; midiFor searches the
    // whole list for each block, and the MIDI buffer sorts by position.
    std::vector<Note> notes;
    for (int i = 0; i < 48; ++i)
        notes.push_back ({ (i * 997) % 30000, keyOf[i % Drum::numVoices], 1 + (i * 37) % 127, 1 + i % 16 });
    // 4096 starts a block at sizes 1, 64, 512 and 4096, but is offset 1 of a block of 7. The note
    // at 2100 below is the reverse: it starts a block of 7 and falls inside the blocks of 64, 512
    // and 4096.
    notes.push_back ({ 4096, 36, 127 });
    notes.push_back ({ 4096, 42, 50 });
    notes.push_back ({ 4096, 46, 70 });
    notes.push_back ({ 7 * 300, 39, 90 });

    SettledRig reference;
    const auto expected = reference.render (30000, notes, 512);
    ASSERT_GT (expected.getMagnitude (0, 30000), 0.1f);

    // 30000 is not a multiple of 7, 64 or 4096, so those renders also end on a shortened block.
    for (int blockSize : { 1, 7, 64, 4096 })
    {
        SettledRig rig;
        EXPECT_EQ (firstDifference (rig.render (30000, notes, blockSize), expected), -1) << "blocks of " << blockSize;
    }
}

//==============================================================================
TEST (EnginePreparation, AStrikeBeforeAnyPreparationPlaysAtTheDefaultRate)
{
    // The kick and the snare set their fixed filters only when prepared; every
    // other voice takes its sample rate from the block's settings alone.
    std::vector<Note> notes;
    for (int voice : { Drum::clap, Drum::closedHat, Drum::openHat, Drum::tom, Drum::rim })
        notes.push_back ({ 50 + 200 * voice, keyOf[voice], 100 });

    // The rate 0.0 makes the rig skip prepareToPlay, yet it still settles, so all three rigs have
    // played the same number of samples before the strikes.
    SettledRig unprepared (Rig::notPrepared);
    SettledRig at44k (44100.0);
    SettledRig at48k (48000.0);

    const auto heard = unprepared.render (8192, notes);
    EXPECT_EQ (firstDifference (heard, at44k.render (8192, notes)), -1);
    // Shows that the rate is audible in these voices. Without this, the agreement with 44.1 kHz
    // would prove nothing.
    EXPECT_NE (firstDifference (heard, at48k.render (8192, notes)), -1);
}

// Prepared again at another rate, with or without releaseResources in between
// and whatever block size it announces: a voice that sounds at that moment
// goes on sounding, and every voice struck afterwards sounds as in a fresh
// instance prepared at the new rate, which has played as many samples. The
// hats' high-passes filter their oscillators from the start, struck or not,
// so their memory at the strike still holds what played at the first rate;
// it is gone a few samples later.
TEST (EnginePreparation, PreparedAgainAtAnotherRatePlaysLikeAFreshInstance)
{
    struct Case { double firstRate, newRate; int announcedBlockSize; bool released; };
    // The announced size is a hint the host need not keep to: in the first case 128 is announced
    // and blocks of 512 follow.
    const Case cases[] { { 44100.0, 96000.0, 128, false }, { 96000.0, 48000.0, 512, true }, { 48000.0, 44100.0, 4096, false } };
    // The second preparation starts the 20 ms ramps again, and at 96 kHz they last 1920 samples. A
    // strike at 2048 comes after them, so they cannot cause a difference from the fresh rig, whose
    // ramps ended in the pre-roll.
    constexpr int preRoll = 8192, strikeAt = 2048, length = 16384;

    for (const auto& c : cases)
    {
        for (int voice = 0; voice < Drum::numVoices; ++voice)
        {
            SCOPED_TRACE (testing::Message() << c.firstRate << " Hz, then " << c.newRate << " Hz" << (c.released ? " after release" : "")
                                             << ", voice " << voice);
            const auto prepareAgain = [&c] (Rig& rig)
            {
                if (c.released)
                    rig.processor.releaseResources();
                rig.processor.prepareToPlay (c.newRate, c.announcedBlockSize);
            };

            Rig sounding (c.firstRate);
            sounding.set (Params::decayID (voice), 1.0f);
            const auto before = sounding.render (1024, { { 0, keyOf[voice], 127 } }, 256);
            prepareAgain (sounding);
            const auto after = sounding.render (4096);
            // getMagnitude takes a start and a count. The peak of samples 1 to 4095 after the
            // change is held against a quarter of the peak of the last 256 samples before it.
            // Sample 0 is left out, so a lone click at the switch does not pass for a sounding
            // voice.
            EXPECT_GT (after.getMagnitude (1, 4095), 0.25f * before.getMagnitude (768, 256));

            Rig reprepared (c.firstRate);
            reprepared.render (preRoll);
            prepareAgain (reprepared);

            Rig fresh (c.newRate);
            fresh.render (preRoll);

            const std::vector<Note> strike { { strikeAt, keyOf[voice], 127 } };
            const auto expected = fresh.render (length, strike);
            ASSERT_GT (expected.getMagnitude (0, length), 0.01f);
            const bool hat = voice == Drum::closedHat || voice == Drum::openHat;
            // The comparison starts at the strike, at 2048, or 64 samples later at 2112 for the
            // hats.
            EXPECT_EQ (firstDifference (reprepared.render (length, strike), expected, strikeAt + (hat ? 64 : 0)), -1);
        }
    }
}

//==============================================================================
TEST (EngineNumerics, NoNanInfinityOrDenormalAtTheCornersOfTheParameterRanges)
{
    struct Corner { float decay, tune, drive, volume, level; };
    const Corner corners[] {
        { 0.0f, 0.0f, 0.0f, -60.0f, 1.0f }, { 1.0f, 1.0f, 1.0f, 6.0f, 1.0f }, { 0.0f, 1.0f, 1.0f, 6.0f, 1.0f },
        { 1.0f, 0.0f, 0.0f, -60.0f, 1.0f }, { 0.0f, 0.0f, 1.0f, -60.0f, 0.0f }, { 1.0f, 1.0f, 0.0f, 6.0f, 0.0f },
    };

    // Strikes fill the first three seconds, and the other five leave the tails to die away, which
    // is where values small enough to be denormal would turn up.
    const int rate = 44100, dense = 3 * rate, total = 8 * rate;
    std::vector<Note> notes;
    // Each voice is struck again every 331 samples, about 7.5 ms. Within a round the voices are 41
    // samples apart, the last at 246, so a round ends before the next one begins. Velocities run
    // through 1 to 127.
    for (int position = 0; position < dense; position += 331)
        for (int voice = 0; voice < Drum::numVoices; ++voice)
            notes.push_back ({ position + 41 * voice, keyOf[voice], 1 + (position / 331 + voice * 19) % 127 });

    for (const auto& c : corners)
    {
        SCOPED_TRACE (testing::Message() << "decay " << c.decay << ", tune " << c.tune << ", drive " << c.drive
                                         << ", volume " << c.volume << ", level " << c.level);
        // This rig is not settled first, so the ramps after the preparation are part of the
        // checked output.
        Rig rig;
        rig.setEveryVoice (Params::decayID, c.decay);
        rig.setEveryVoice (Params::tuneID, c.tune);
        rig.setEveryVoice (Params::levelID, c.level);
        rig.set (Params::drive, c.drive);
        rig.set (Params::volume, c.volume);

        const auto out = rig.render (total, notes);
        int bad = 0, firstBad = -1;
        for (int ch = 0; ch < out.getNumChannels(); ++ch)
        {
            for (int i = 0; i < total; ++i)
            {
                const float x = out.getSample (ch, i);
                // Exact zero is allowed, but anything between it and the smallest normal float is
                // a denormal. This relies on denormals-are-zero being off in the test's thread;
                // with it on, a denormal would compare equal to 0 and slip through.
                if (! std::isfinite (x) || (x != 0.0f && std::abs (x) < FLT_MIN))
                {
                    ++bad;
                    // Channels are scanned one after the other, so this is the earliest bad sample
                    // of the first channel that has one, not necessarily the earliest of all.
                    firstBad = firstBad < 0 ? i : firstBad;
                }
            }
        }
        EXPECT_EQ (bad, 0) << "first at sample " << firstBad;
        EXPECT_TRUE (std::isfinite (rig.meter()));
    }
}

#if ZABRO_TEST_MXCSR
TEST (EngineNumerics, ProcessBlockRestoresTheCallersFloatingPointMode)
{
    constexpr unsigned int flushToZero = 0x8000, denormalsAreZero = 0x0040;
    const unsigned int original = _mm_getcsr();

    // Both settings are needed: code that simply left the two bits on, or cleared them, would pass
    // with one of them.
    for (unsigned int mode : { original & ~(flushToZero | denormalsAreZero), original | flushToZero | denormalsAreZero })
    {
        Rig rig;
        _mm_setcsr (mode);
        rig.render (1024, { { 10, 36, 100 } });
        const unsigned int after = _mm_getcsr();
        // The thread's own mode is put back before the check, so that neither a failure nor the
        // tests that follow run under the changed mode.
        _mm_setcsr (original);
        // Only the two mode bits are compared, because the register also holds exception flags
        // that ordinary arithmetic sets and leaves set.
        EXPECT_EQ (after & (flushToZero | denormalsAreZero), mode & (flushToZero | denormalsAreZero));
    }
}
#endif

TEST (EngineAudioThread, ProcessBlockAllocatesNothingEvenForLongSystemExclusiveMessages)
{
    Rig rig;
    // At 4000 bytes a message is far too long for the storage inside a juce::MidiMessage, so
    // turning the event into one on the audio thread would allocate.
    std::vector<juce::uint8> sysex (4000, 0x42);
    juce::MidiBuffer midi;
    for (int i = 0; i < 8; ++i)
    {
        midi.addEvent (juce::MidiMessage::createSysExMessage (sysex.data(), static_cast<int> (sysex.size())), i * 60);
        midi.addEvent (juce::MidiMessage::noteOn (1 + i, keyOf[i % Drum::numVoices], static_cast<juce::uint8> (100)), i * 60 + 1);
        midi.addEvent (juce::MidiMessage::controllerEvent (1, 7, i), i * 60 + 2);
    }
    // The audition request puts that way of triggering under the count as well.
    rig.processor.getModel().requestAudition (Drum::tom);
    // The buffer and the MIDI events are made before counting starts. The loop calls processBlock
    // directly, because the rig's block() and render() create buffers of their own, which would be
    // counted.
    juce::AudioBuffer<float> buffer (2, 512);

    std::size_t allocations = 0;
    {
        const ScopedRealtimeCallCount count;
        for (int block = 0; block < 4; ++block)
            rig.processor.processBlock (buffer, midi);
        // The count is copied out so that the checks can run after the counting scope has closed,
        // where allocations by the test framework do not matter.
        allocations = count.allocations();
    }

    EXPECT_EQ (allocations, 0u);
    // Makes sure that the blocks really produced sound, since a processor that did nothing would
    // not allocate either.
    EXPECT_GT (buffer.getMagnitude (0, 512), 0.0f);
}
