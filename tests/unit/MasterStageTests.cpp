// The master stage: the biased, anti-aliased drive on its own, then drive,
// volume and meter value as the processor applies them to its block.

#include "EngineTestSupport.h"
#include "dsp/Saturator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using engine::Note;
using engine::Rig;
using engine::SettledRig;

namespace
{
    // The bias and its tanh, computed at run time like the stage's own.
    double bias() { return static_cast<double> (0.3f); }

    double runtimeTanh (double x)
    {
        volatile double argument = x;
        return std::tanh (argument);
    }

    // What the stage gives for a silent first sample, before the 1/tanh (g) scaling:
    // the divided difference of ln cosh from 0 up to the bias, less tanh (bias).
    double silentFirstSample()
    {
        return std::log (std::cosh (bias())) / bias() - runtimeTanh (bias());
    }

    double driveGain (float drive) { return 23.0 * drive + 1.0; }

    // The gain g after `steps` steps of a ramp from 1 over `rampSteps`.
    double rampedGain (double target, int steps, int rampSteps)
    {
        return 1.0 + (target - 1.0) * std::min (steps, rampSteps) / rampSteps;
    }

    // Output of the curve for an input that has stayed at x for a while.
    double settledCurve (double x, double g)
    {
        return (std::tanh (x * g + bias()) - std::tanh (bias())) / std::tanh (g);
    }

    void process (Saturator& saturator, std::vector<std::vector<float>>& channels)
    {
        std::vector<float*> pointers;
        for (auto& channel : channels)
            pointers.push_back (channel.data());
        saturator.process (pointers.data(), static_cast<int> (pointers.size()), static_cast<int> (channels[0].size()));
    }

    std::vector<std::vector<float>> silence (int channels, int samples)
    {
        return std::vector<std::vector<float>> (static_cast<size_t> (channels), std::vector<float> (static_cast<size_t> (samples), 0.0f));
    }

    // A saturator whose drive ramp has run out at `drive`.
    Saturator settledSaturator (float drive)
    {
        Saturator saturator;
        saturator.prepare (44100.0);
        saturator.setDrive (drive);
        auto quiet = silence (1, 1000);
        process (saturator, quiet);
        return saturator;
    }
}

//==============================================================================
TEST (Saturator, SilenceComesOutAsExactZerosButForTheFirstSampleOfEachSlot)
{
    // The ramp steps through channel 0 first, then channel 1: channel 1's first
    // sample sees the gain after n + 1 steps.
    const int n = 300;
    for (float drive : { 0.0f, 0.12f, 1.0f })
    {
        SCOPED_TRACE (testing::Message() << "drive " << drive);

        Saturator saturator;
        saturator.prepare (44100.0);
        saturator.setDrive (drive);
        auto block = silence (2, n);
        process (saturator, block);

        for (int ch = 0; ch < 2; ++ch)
        {
            const double g = rampedGain (driveGain (drive), ch * n + 1, 882);
            const auto expected = static_cast<float> (silentFirstSample()) * static_cast<float> (1.0 / std::tanh (g));
            EXPECT_NEAR (block[static_cast<size_t> (ch)][0], expected, 1.0e-6 * std::abs (expected)) << "channel " << ch;
            if (drive == 0.0f && ch == 0)
            {
                EXPECT_NEAR (block[0][0] * std::tanh (g), -0.1435, 1.0e-4);  // g is 1 here, at the start of a flat ramp
            }

            for (int i = 1; i < n; ++i)
                ASSERT_EQ (block[static_cast<size_t> (ch)][static_cast<size_t> (i)], 0.0f) << "channel " << ch << ", sample " << i;
        }

        auto next = silence (2, n);
        process (saturator, next);
        for (const auto& channel : next)
            for (float x : channel)
                ASSERT_EQ (x, 0.0f);
    }
}

TEST (Saturator, DriveRampsFromOneToItsTargetInTwentyMilliseconds)
{
    struct Case { double sampleRate; int rampSteps; };
    const float input = 0.05f;

    for (const auto c : { Case { 44100.0, 882 }, Case { 48000.0, 960 } })
    {
        SCOPED_TRACE (testing::Message() << c.sampleRate << " Hz");

        Saturator saturator;
        saturator.prepare (c.sampleRate);
        saturator.setDrive (1.0f);
        std::vector<std::vector<float>> block { std::vector<float> (static_cast<size_t> (c.rampSteps + 200), input) };
        process (saturator, block);
        const auto& out = block[0];

        // Half way, the curve follows the ramping gain.
        const int half = c.rampSteps / 2;
        const double g = rampedGain (24.0, half + 1, c.rampSteps);
        const double gBefore = rampedGain (24.0, half, c.rampSteps);
        const double midpoint = input * 0.5 * (g + gBefore);
        EXPECT_NEAR (out[static_cast<size_t> (half)], (std::tanh (midpoint + bias()) - std::tanh (bias())) / std::tanh (g), 2.0e-5);

        // The sample that reaches the target still has a moving input; from the next one on the input stands still.
        const auto settled = static_cast<size_t> (c.rampSteps);
        EXPECT_NE (out[settled - 1], out[settled]);
        EXPECT_NEAR (out[settled], settledCurve (input, 24.0), 1.0e-6);
        for (size_t i = settled; i < out.size(); ++i)
            ASSERT_EQ (out[i], out[settled]) << "sample " << i;
    }
}

TEST (Saturator, BiasedCurveAtASettledDrive)
{
    // The default drive 0.12 gives g = 3.76.
    struct Case { float drive; double g; float input; };
    for (const auto c : { Case { 0.0f, 1.0, 0.5f }, Case { 0.0f, 1.0, -0.5f }, Case { 0.12f, 3.76, 0.2f },
                          Case { 0.12f, 3.76, -0.05f }, Case { 1.0f, 24.0, 10.0f }, Case { 1.0f, 24.0, -10.0f } })
    {
        SCOPED_TRACE (testing::Message() << "drive " << c.drive << ", input " << c.input);

        auto saturator = settledSaturator (c.drive);
        std::vector<std::vector<float>> block { std::vector<float> (64, c.input) };
        process (saturator, block);

        // The first sample is the mean of tanh over the step from the bias up to the new input.
        const double x = c.input * c.g + bias();
        const double meanTanh = (std::log (std::cosh (x)) - std::log (std::cosh (bias()))) / (x - bias());
        EXPECT_NEAR (block[0][0], (meanTanh - std::tanh (bias())) / std::tanh (c.g), 2.0e-6);

        for (size_t i = 1; i < block[0].size(); ++i)
            ASSERT_NEAR (block[0][i], settledCurve (c.input, c.g), 2.0e-6) << "sample " << i;

        // Drive 0 is no bypass; at full drive, positive excursions flatten near
        // 1 - tanh 0.3 and negative ones near -1 - tanh 0.3 (tanh g is 1 there).
        const float settled = block[0].back();
        if (c.drive == 0.0f)
        {
            EXPECT_GT (std::abs (settled - c.input), 0.005f);
        }
        if (c.drive == 1.0f)
        {
            EXPECT_NEAR (settled, (c.input > 0.0f ? 1.0 : -1.0) - std::tanh (bias()), 1.0e-6);
        }
    }
}

//==============================================================================
TEST (MasterStage, AFreshProcessorRampsDriveAndVolumeFromOne)
{
    // Only the first silent sample of each channel is not zero: the stage's
    // memory starts at 0, not at the bias. Both gains are one step into their ramps.
    const int n = 512;
    Rig rig;
    const double driveTarget = driveGain (rig.get (Params::drive));
    const double volumeTarget = std::pow (10.0, rig.get (Params::volume) / 20.0);
    EXPECT_NEAR (driveTarget, 3.76, 1.0e-6);
    EXPECT_NEAR (volumeTarget, 0.501, 1.0e-3);

    const auto out = rig.block (n);
    const double volume = rampedGain (volumeTarget, 1, 882);

    float peak = 0.0f;
    for (int ch = 0; ch < 2; ++ch)
    {
        const double g = rampedGain (driveTarget, ch * n + 1, 882);
        const double expected = static_cast<float> (silentFirstSample()) * static_cast<float> (1.0 / std::tanh (g)) * volume;
        EXPECT_NEAR (out.getSample (ch, 0), expected, 1.0e-6 * std::abs (expected)) << "channel " << ch;
        for (int i = 1; i < n; ++i)
            ASSERT_EQ (out.getSample (ch, i), 0.0f) << "channel " << ch << ", sample " << i;
        peak = std::max (peak, std::abs (out.getSample (ch, 0)));
    }

    EXPECT_EQ (rig.meter(), peak);
    EXPECT_TRUE (engine::isSilentFrom (rig.block (n), 0, n));
    EXPECT_EQ (rig.meter(), 0.0f);
}

TEST (MasterStage, VolumeIsAGainInDecibelsAfterTheDrive)
{
    const std::vector<Note> notes { { 0, 36, 127 }, { 200, 38, 100 }, { 900, 46, 127 }, { 1500, 37, 90 } };

    SettledRig unity;
    unity.set (Params::volume, 0.0f);
    unity.settle();
    const double unityGain = std::pow (10.0, unity.get (Params::volume) / 20.0);
    ASSERT_NEAR (unityGain, 1.0, 1.0e-6);
    const auto reference = unity.render (4096, notes);

    for (float decibels : { -60.0f, -6.0f, 3.3f, 6.0f })
    {
        SCOPED_TRACE (testing::Message() << decibels << " dB");

        SettledRig rig;
        rig.set (Params::volume, decibels);
        rig.settle();
        const float stored = rig.get (Params::volume);
        ASSERT_NEAR (stored, decibels, 1.0e-4f);
        const double gain = std::pow (10.0, stored / 20.0) / unityGain;
        if (decibels == -6.0f)
        {
            EXPECT_NEAR (gain, 0.501, 1.0e-3);
        }

        const auto out = rig.render (4096, notes);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 4096; ++i)
                ASSERT_NEAR (out.getSample (ch, i), reference.getSample (ch, i) * gain,
                             1.0e-6 * std::abs (reference.getSample (ch, i) * gain)) << "channel " << ch << ", sample " << i;
    }
}

TEST (MasterStage, AVolumeChangeRampsLinearlyOverTwentyMilliseconds)
{
    const std::vector<Note> notes { { 0, 46, 127 }, { 0, 45, 127 } };
    SettledRig changing, unity;
    for (auto* rig : { &changing, &unity })
    {
        rig->set (Params::decayID (Drum::openHat), 1.0f);
        rig->set (Params::decayID (Drum::tom), 1.0f);
    }
    unity.set (Params::volume, 0.0f);
    unity.settle();

    const auto start = std::pow (10.0, changing.get (Params::volume) / 20.0);
    changing.render (256, notes);
    unity.render (256, notes);

    changing.set (Params::volume, 0.0f);
    const auto out = changing.render (1200);
    const auto reference = unity.render (1200);

    for (int i = 0; i < 1200; ++i)
    {
        const double r = reference.getSample (0, i);
        if (std::abs (r) < 1.0e-3)
            continue;
        const double ramp = std::min (1.0, start + (1.0 - start) * (i + 1) / 882.0);
        ASSERT_NEAR (out.getSample (0, i) / r, ramp, 5.0e-5) << "sample " << i;
    }
}

TEST (MasterStage, MeterHoldsTheLargestAbsoluteSampleOfEachBlock)
{
    for (int channels : { 2, 1 })
    {
        SCOPED_TRACE (testing::Message() << channels << " channel(s)");

        SettledRig rig (44100.0, channels);
        rig.set (Params::drive, 1.0f);
        rig.set (Params::volume, 6.0f);

        int negativeExtremes = 0;
        for (int block = 0; block < 40; ++block)
        {
            juce::MidiBuffer midi;
            midi.addEvent (juce::MidiMessage::noteOn (1, engine::keyOf[block % Drum::numVoices], static_cast<juce::uint8> (127)), (block * 53) % 256);
            const auto out = rig.block (256, midi);

            float largest = 0.0f, mostNegative = 0.0f;
            for (int ch = 0; ch < out.getNumChannels(); ++ch)
            {
                const auto range = juce::FloatVectorOperations::findMinAndMax (out.getReadPointer (ch), 256);
                largest = std::max ({ largest, range.getEnd(), -range.getStart() });
                mostNegative = std::min (mostNegative, range.getStart());
            }
            negativeExtremes += -mostNegative == largest ? 1 : 0;

            ASSERT_EQ (rig.meter(), largest) << "block " << block;
        }
        EXPECT_GT (negativeExtremes, 0);
    }
}
