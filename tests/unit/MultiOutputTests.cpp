// OSK ZABRO Multi's outputs: the Mix against OSK ZABRO, each voice's own
// output against its share of the mix, and the layouts a host may choose.

#include "EngineTestSupport.h"
#include "ZabroMultiProcessor.h"
#include "dsp/Saturator.h"

#include <gtest/gtest.h>

#include <vector>

using engine::Note;
using engine::keyOf;

namespace
{
    // Bus 0 is the mix and voice v plays on bus 1 + v, so seven voices make eight buses.
    constexpr int numBuses = 1 + Drum::numVoices;
    constexpr int blockSize = 256;

    // Every voice twice, at different velocities, over half a second.
    const std::vector<Note> groove {
        { 0, 36 }, { 700, 38, 90 }, { 1400, 39, 110 }, { 2100, 42, 70 }, { 2800, 46, 127 },
        { 3500, 45, 80 }, { 4200, 37, 100 }, { 6000, 36, 60 }, { 6500, 46, 90 }, { 7000, 42, 100 },
        { 9000, 38, 127 }, { 12000, 45, 50 }, { 13000, 39, 64 }, { 15000, 37, 127 },
    };
    // Half a second at 44.1 kHz. It isn't a multiple of the block size: 86 blocks cover 22016
    // samples and a last one covers the remaining 34, so a short block is rendered too.
    constexpr int grooveLength = 22050;

    juce::AudioProcessor::BusesLayout multiLayout (const juce::AudioChannelSet& mix, const juce::AudioChannelSet& voices)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.outputBuses.add (mix);
        for (int voice = 0; voice < Drum::numVoices; ++voice)
            layout.outputBuses.add (voices);
        return layout;
    }

    // A ZabroMultiProcessor run block by block; keeps every bus's channels.
    class MultiRig
    {
    public:
        explicit MultiRig (const juce::AudioProcessor::BusesLayout& layout
                               = multiLayout (juce::AudioChannelSet::stereo(), juce::AudioChannelSet::stereo()))
        {
            // The layout is set first, since JUCE doesn't expect bus changes on a prepared
            // processor. It is an EXPECT because the ASSERT macros return from the function and
            // can't be used in a constructor.
            EXPECT_TRUE (processor.setBusesLayout (layout));
            processor.prepareToPlay (44100.0, blockSize);
        }

        void set (const juce::String& id, float value) { setPlainValue (processor, id, value); }

        // Renders numSamples; `beforeBlock` runs before each block with its start.
        void render (int numSamples, const std::vector<Note>& notes = {},
                     const std::function<void (int)>& beforeBlock = {})
        {
            output.setSize (processor.getTotalNumOutputChannels(), numSamples);
            for (int start = 0; start < numSamples; start += blockSize)
            {
                const int n = std::min (blockSize, numSamples - start);
                if (beforeBlock)
                    beforeBlock (start);

                auto midi = engine::midiFor (notes, start, start + n);
                // JUCE leaves a new buffer's samples unset, so the processor has to write each
                // channel in full for the comparisons to hold.
                juce::AudioBuffer<float> buffer (output.getNumChannels(), n);
                processor.processBlock (buffer, midi);
                for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
                    output.copyFrom (ch, start, buffer, ch, 0, n);
            }
        }

        // The bus's channels of the last render (none for a disabled bus).
        juce::AudioBuffer<float> bus (int index)
        {
            const int channels = processor.getChannelCountOfBus (false, index);
            juce::AudioBuffer<float> result (channels, output.getNumSamples());
            // A bus's first channel comes after the channels of the buses before it: with a stereo
            // mix and mono voices, bus 3 starts at 2 + 1 + 1 = 4. A disabled bus has no channels,
            // so the loop doesn't run.
            const int first = processor.getChannelIndexInProcessBlockBuffer (false, index, 0);
            for (int ch = 0; ch < channels; ++ch)
                result.copyFrom (ch, 0, output, first + ch, 0, output.getNumSamples());
            return result;
        }

        ZabroMultiProcessor processor;
        juce::AudioBuffer<float> output;
    };

    bool identical (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
    {
        return a.getNumChannels() == b.getNumChannels() && engine::firstDifference (a, b) == -1
            && a.getNumSamples() == b.getNumSamples();
    }

    bool isSilent (const juce::AudioBuffer<float>& buffer)
    {
        return engine::isSilentFrom (buffer, 0, buffer.getNumSamples());
    }

    // Parameter moves during the groove: levels, a tune, the drive and the volume.
    void moveParameters (MultiRig* multi, engine::Rig* single, int start)
    {
        const auto set = [&] (const juce::String& id, float value)
        {
            if (multi != nullptr)
                multi->set (id, value);
            if (single != nullptr)
                single->set (id, value);
        };

        // A move happens when a block starts exactly at its sample, so each has to be a multiple
        // of the block size: 2048 is 8 blocks, 5120 is 20 and 10240 is 40. Another number would
        // skip the move without notice.
        if (start == 2048) { set (Params::levelID (Drum::snare), 0.3f); set (Params::drive, 0.7f); }
        if (start == 5120) { set (Params::tuneID (Drum::openHat), 0.9f); set (Params::volume, -15.0f); }
        if (start == 10240) { set (Params::levelID (Drum::kick), 1.0f); set (Params::drive, 0.0f); }
    }
}

TEST (MultiOutput, IdentityAndBuses)
{
    ZabroMultiProcessor processor;
    EXPECT_EQ (processor.getName(), "OSK ZABRO Multi");
    EXPECT_EQ (processor.getBusCount (true), 0);
    ASSERT_EQ (processor.getBusCount (false), numBuses);

    const char* names[numBuses] { "Mix", "Kick", "Snare", "Clap", "Closed Hat", "Open Hat", "Tom", "Rim" };
    for (int bus = 0; bus < numBuses; ++bus)
    {
        EXPECT_EQ (processor.getBus (false, bus)->getName(), names[bus]);
        EXPECT_EQ (processor.getBus (false, bus)->getCurrentLayout(), juce::AudioChannelSet::stereo());
        EXPECT_TRUE (processor.getBus (false, bus)->isEnabledByDefault());
    }

    EXPECT_EQ (processor.getParameters().size(), ZabroProcessor().getParameters().size());
    EXPECT_EQ (processor.getNumPrograms(), 4);
}

TEST (MultiOutput, AcceptsMonoOrStereoMixAndMonoStereoOrDisabledVoices)
{
    const auto mono = juce::AudioChannelSet::mono(), stereo = juce::AudioChannelSet::stereo(),
               off = juce::AudioChannelSet::disabled(), surround = juce::AudioChannelSet::create5point1();

    struct Case { juce::AudioChannelSet mix, voices; bool accepted; };
    const Case cases[] {
        { stereo, stereo, true }, { mono, stereo, true }, { stereo, mono, true }, { stereo, off, true }, { mono, off, true },
        { off, stereo, false }, { surround, stereo, false }, { stereo, surround, false }, { stereo, juce::AudioChannelSet::quadraphonic(), false },
    };

    ZabroMultiProcessor processor;
    // The check only asks about a layout and doesn't apply it, so one processor can answer each
    // case in turn.
    for (const auto& c : cases)
        EXPECT_EQ (processor.checkBusesLayoutSupported (multiLayout (c.mix, c.voices)), c.accepted)
            << "mix " << c.mix.getDescription() << ", voices " << c.voices.getDescription();

    auto mixed = multiLayout (stereo, stereo);
    // Voice buses needn't agree with each other: here one is off, one is mono and the others are
    // stereo.
    mixed.outputBuses.getReference (3) = off;
    mixed.outputBuses.getReference (5) = mono;
    EXPECT_TRUE (processor.checkBusesLayoutSupported (mixed));

    auto withInput = multiLayout (stereo, stereo);
    withInput.inputBuses.add (stereo);
    EXPECT_FALSE (processor.checkBusesLayoutSupported (withInput));

    auto tooFew = multiLayout (stereo, stereo);
    // Seven buses instead of eight: a voice can be switched off, but its bus has to be there.
    tooFew.outputBuses.removeLast();
    EXPECT_FALSE (processor.checkBusesLayoutSupported (tooFew));
}

// The Mix is what OSK ZABRO plays, sample for sample, in stereo and in mono,
// whatever happens to the voice outputs.
TEST (MultiOutput, MixIsZabroOutputBitForBit)
{
    const auto stereo = juce::AudioChannelSet::stereo(), mono = juce::AudioChannelSet::mono();
    const std::pair<juce::AudioChannelSet, juce::AudioChannelSet> layouts[] {
        { stereo, stereo }, { stereo, mono }, { stereo, juce::AudioChannelSet::disabled() }, { mono, stereo },
    };

    for (const auto& [mix, voices] : layouts)
    {
        SCOPED_TRACE (testing::Message() << "mix " << mix.getDescription() << ", voices " << voices.getDescription());

        MultiRig multi (multiLayout (mix, voices));
        multi.render (grooveLength, groove, [&] (int start) { moveParameters (&multi, nullptr, start); });

        engine::Rig single (44100.0, mix.size());
        juce::AudioBuffer<float> expected (mix.size(), grooveLength);
        // Cuts the groove into the same blocks as MultiRig::render and moves the parameters before
        // the same ones; otherwise a change would take hold at another sample and the bits would
        // differ.
        for (int start = 0; start < grooveLength; start += blockSize)
        {
            moveParameters (nullptr, &single, start);
            const int n = std::min (blockSize, grooveLength - start);
            auto midi = engine::midiFor (groove, start, start + n);
            const auto part = single.block (n, midi);
            for (int ch = 0; ch < mix.size(); ++ch)
                expected.copyFrom (ch, start, part, ch, 0, n);
        }

        EXPECT_TRUE (identical (multi.bus (0), expected));
        // Without this, two silent renders would count as a match.
        EXPECT_FALSE (isSilent (expected));
        EXPECT_EQ (multi.processor.getModel().meterValues()[1].load(), single.meter());
    }
}

// With the volume at 0 dB, the voices' outputs are the very terms the mix sums
// before the drive: summed in voice order and driven, they give the Mix
// exactly. Each voice's output holds its voice alone, with its weights.
TEST (MultiOutput, VoiceOutputsAreTheMixTermsWithTheirWeights)
{
    MultiRig multi;
    multi.set (Params::volume, 0.0f);
    multi.set (Params::drive, 0.4f);
    multi.render (grooveLength, groove);

    juce::AudioBuffer<float> sum (2, grooveLength);
    sum.clear();
    // Float addition depends on its order, so the voices are added one after another from the
    // first; another order could round differently and break the exact match.
    for (int voice = 0; voice < Drum::numVoices; ++voice)
    {
        const auto own = multi.bus (1 + voice);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < grooveLength; ++i)
                sum.setSample (ch, i, sum.getSample (ch, i) + own.getSample (ch, i));
    }

    Saturator drive;
    drive.prepare (44100.0);
    for (int start = 0; start < grooveLength; start += blockSize)
    {
        // The sum goes through the drive in the same blocks as the render, with the drive set
        // before each, so that its ramp runs over the same samples.
        drive.setDrive (0.4f);
        float* channels[] { sum.getWritePointer (0, start), sum.getWritePointer (1, start) };
        drive.process (channels, 2, std::min (blockSize, grooveLength - start));
    }

    EXPECT_TRUE (identical (sum, multi.bus (0)));

    // In voice order. Both hats lean to the right with 0.75 on the left, the rim leans to the left
    // with 0.8 on the right, and the others sit in the middle.
    const float leftWeight[Drum::numVoices] { 1.0f, 1.0f, 1.0f, 0.75f, 0.75f, 1.0f, 1.0f };
    const float rightWeight[Drum::numVoices] { 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0.8f };

    for (int voice = 0; voice < Drum::numVoices; ++voice)
    {
        SCOPED_TRACE (Drum::idStem[voice]);

        // A rig of its own for each voice, so no tail of another voice reaches its buses.
        MultiRig alone;
        alone.set (Params::volume, 0.0f);
        alone.render (4096, { { 100, keyOf[voice], 100 } });

        // Checks both directions at once: the voice's own bus must sound and the other six must be
        // silent.
        for (int bus = 1; bus < numBuses; ++bus)
            EXPECT_EQ (isSilent (alone.bus (bus)), bus != 1 + voice) << "bus " << bus;

        // The voice's unweighted signal is whichever channel has weight 1.
        const auto own = alone.bus (1 + voice);
        // The closed hat's left weight is 0.75, so its signal is read from the right channel, 1;
        // the rim's left weight is 1, so it is read from channel 0. The other channel must then
        // equal the weighted product exactly.
        const int unweighted = leftWeight[voice] == 1.0f ? 0 : 1;
        for (int i = 0; i < 4096; ++i)
        {
            const float signal = own.getSample (unweighted, i);
            ASSERT_EQ (own.getSample (0, i), leftWeight[voice] * signal) << "sample " << i;
            ASSERT_EQ (own.getSample (1, i), rightWeight[voice] * signal) << "sample " << i;
        }
    }
}

// A volume move ramps the voices' outputs with the same gain, frame by frame.
TEST (MultiOutput, VoiceOutputsFollowTheVolumeRamp)
{
    MultiRig steady, moved;
    for (auto* rig : { &steady, &moved })
        rig->set (Params::volume, 0.0f);

    steady.render (8192, groove);
    // 1024 is the start of the fifth block. Up to there both rigs get the same input, and from
    // there they differ in the volume alone.
    moved.render (8192, groove, [&] (int start) { if (start == 1024) moved.set (Params::volume, -12.0f); });

    std::vector<juce::AudioBuffer<float>> reference, heard;
    for (int bus = 1; bus < numBuses; ++bus)
    {
        reference.push_back (steady.bus (bus));
        heard.push_back (moved.bus (bus));
    }

    // The gain each sample frame had: the same on every voice output that sounds.
    const float settledGain = juce::Decibels::decibelsToGain (-12.0f);
    for (int i = 0; i < 8192; ++i)
    {
        // A negative gain marks a frame in which no voice has yet been loud enough to measure.
        float gain = -1.0f;
        for (size_t voice = 0; voice < reference.size(); ++voice)
            for (int ch = 0; ch < 2; ++ch)
            {
                const float unscaled = reference[voice].getSample (ch, i);
                // Near silence the division would magnify rounding errors, or divide by zero, so
                // those samples don't take part.
                if (std::abs (unscaled) < 1.0e-3f)
                    continue;

                const float ratio = heard[voice].getSample (ch, i) / unscaled;
                // The first sample loud enough sets the frame's gain, and the others are held to
                // it across voices and channels.
                if (gain < 0.0f)
                    gain = ratio;
                ASSERT_NEAR (ratio, gain, 1.0e-5f) << "sample " << i << ", voice " << voice;
            }

        if (gain < 0.0f)
            continue;

        // Before the move the gain is 1, and from 882 samples after it, 20 ms at 44.1 kHz, it has
        // settled at -12 dB, about 0.251. In between, the gain's value is left open and only the
        // agreement between the voices above is checked.
        if (i < 1024)
        {
            EXPECT_NEAR (gain, 1.0f, 1.0e-6f) << "sample " << i;
        }
        else if (i >= 1024 + 882)
        {
            EXPECT_NEAR (gain, settledGain, 1.0e-6f) << "sample " << i;
        }
    }
}

// A mono output carries the stereo output's left channel; switched-off voice
// outputs change nothing for the others.
TEST (MultiOutput, MonoAndDisabledOutputs)
{
    MultiRig stereo;
    stereo.render (grooveLength, groove);

    auto mixedLayout = multiLayout (juce::AudioChannelSet::stereo(), juce::AudioChannelSet::stereo());
    // Bus 4 is the closed hat, whose left and right weights differ, so a mono output that took the
    // right channel or an average would fail. Buses 3 and 7 stay stereo beside the mono and
    // disabled ones.
    for (int bus : { 1, 4, 6 })
        mixedLayout.outputBuses.getReference (bus) = juce::AudioChannelSet::mono();
    for (int bus : { 2, 5 })
        mixedLayout.outputBuses.getReference (bus) = juce::AudioChannelSet::disabled();

    MultiRig mixed (mixedLayout);
    mixed.render (grooveLength, groove);

    for (int bus = 0; bus < numBuses; ++bus)
    {
        SCOPED_TRACE (testing::Message() << "bus " << bus);
        const auto heard = mixed.bus (bus), full = stereo.bus (bus);
        EXPECT_EQ (heard.getNumChannels(), mixedLayout.outputBuses.getReference (bus).size());
        for (int ch = 0; ch < heard.getNumChannels(); ++ch)
            for (int i = 0; i < grooveLength; ++i)
                ASSERT_EQ (heard.getSample (ch, i), full.getSample (ch, i)) << "sample " << i;
    }
}

// A host may hand fewer channels than the layout has: the buses it cannot hold
// go without, nothing is written past the buffer, and what is written is what
// those channels carry in the full layout. (The comparison starts once the
// drive's first ramp is over: it steps once per channel.)
TEST (MultiOutput, FewerChannelsThanTheLayout)
{
    // 6144 samples are 24 whole blocks, so the loop below needs no short last block.
    constexpr int settled = 2048, length = settled + 4096;
    std::vector<Note> late;
    // `note` is a copy, so the groove itself isn't shifted. The shift puts the notes after the
    // settling time, and those that would then start past the end are dropped: 3500 becomes 5548
    // and stays, 4200 becomes 6248 and goes.
    for (auto note : groove)
        if ((note.position += settled) < length)
            late.push_back (note);

    MultiRig full;
    full.render (length, late);

    // With the buses in stereo, 1 channel holds half the mix, 2 the whole of it, 3 also the kick's
    // left, and 7 ends with the clap's left, so a bus can be cut in the middle. With 0, nothing is
    // compared and the calls just have to return.
    for (int channels : { 0, 1, 2, 3, 7 })
    {
        SCOPED_TRACE (testing::Message() << channels << " channels");

        ZabroMultiProcessor processor;
        processor.prepareToPlay (44100.0, blockSize);
        juce::AudioBuffer<float> heard (channels, length);
        for (int start = 0; start < length; start += blockSize)
        {
            auto midi = engine::midiFor (late, start, start + blockSize);
            juce::AudioBuffer<float> block (channels, blockSize);
            processor.processBlock (block, midi);
            for (int ch = 0; ch < channels; ++ch)
                heard.copyFrom (ch, start, block, ch, 0, blockSize);
        }

        // Both sides number the channels alike from the first bus on, so channel `ch` is compared
        // with the full output directly, without going through `bus`.
        for (int ch = 0; ch < channels; ++ch)
            for (int i = settled; i < length; ++i)
                ASSERT_EQ (heard.getSample (ch, i), full.output.getSample (ch, i)) << "channel " << ch << ", sample " << i;
    }
}
