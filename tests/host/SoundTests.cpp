#include "HostedPlugin.h"
#include "Spectrum.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
    constexpr int driveIndex = 21;
    constexpr int halfSecond = 24000;

    std::vector<float> channel (const juce::AudioBuffer<float>& buffer, int index)
    {
        const auto* samples = buffer.getReadPointer (index);
        return { samples, samples + buffer.getNumSamples() };
    }

    std::vector<float> sumOfChannels (const juce::AudioBuffer<float>& buffer)
    {
        auto sum = channel (buffer, 0);
        for (int index = 1; index < buffer.getNumChannels(); ++index)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                sum[static_cast<size_t> (i)] += buffer.getSample (index, i);
        return sum;
    }

    // A fresh stereo instance with the drive at 0, settled, so that what is
    // measured is the voices and not the saturation.
    std::unique_ptr<juce::AudioPluginInstance> cleanInstance()
    {
        auto plugin = host::createPreparedInstance();
        if (plugin != nullptr)
        {
            host::parameter (*plugin, driveIndex)->setValueNotifyingHost (0.0f);
            host::settle (*plugin);
        }
        return plugin;
    }

    struct VoiceCase
    {
        int note;
        const char* voice;
        double minCentroid;     // Hz
        double maxCentroid;     // Hz
        double rightOverLeft;   // the voice's stereo weights
    };

    // Centroid bounds at the default tune and decay:
    // kick: 77 Hz sine after a 30 ms sweep down from 423 Hz;
    // tom: 200 Hz sine after an 80 ms sweep down from 440 Hz;
    // snare: 250 and 395 Hz tone under noise high-passed at 1.2 kHz;
    // clap: noise band-passed around 1.35 kHz (q 1.2);
    // rim: noise band-passed around 2 kHz (q 3);
    // hats: square partials from 800 Hz up, high-passed at 7.5 kHz.
    const VoiceCase voiceCases[] {
        { 36, "kick", 50.0, 160.0, 1.0 },
        { 37, "rim", 1400.0, 2600.0, 0.8 },
        { 38, "snare", 3000.0, 8500.0, 1.0 },
        { 39, "clap", 1000.0, 3500.0, 1.0 },
        { 42, "closedHat", 7000.0, 16000.0, 1.0 / 0.75 },
        { 45, "tom", 170.0, 350.0, 1.0 },
        { 46, "openHat", 7000.0, 16000.0, 1.0 / 0.75 },
    };

    void PrintTo (const VoiceCase& voice, std::ostream* stream)
    {
        *stream << voice.voice << " (key " << voice.note << ")";
    }

    std::string voiceName (const ::testing::TestParamInfo<VoiceCase>& testCase)
    {
        return testCase.param.voice;
    }

    class HostKeySound : public ::testing::TestWithParam<VoiceCase> {};
}

TEST_P (HostKeySound, KeyPlaysItsVoiceWithItsSpectrumAndPan)
{
    const auto& voice = GetParam();
    const auto plugin = cleanInstance();
    ASSERT_NE (plugin, nullptr);

    const auto output = host::render (*plugin, halfSecond, voice.note);
    ASSERT_EQ (output.getNumChannels(), 2);

    const auto left = channel (output, 0);
    const auto right = channel (output, 1);
    const double leftLevel = spectrum::rms (left);
    const double rightLevel = spectrum::rms (right);
    ASSERT_GT (leftLevel, 1.0e-3);
    ASSERT_GT (rightLevel, 1.0e-3);

    const double centroid = spectrum::centroid (sumOfChannels (output), host::sampleRate);
    EXPECT_GE (centroid, voice.minCentroid);
    EXPECT_LE (centroid, voice.maxCentroid);

    EXPECT_NEAR (rightLevel / leftLevel, voice.rightOverLeft, 0.03 * voice.rightOverLeft);

    for (int i = 0; i < output.getNumSamples(); ++i)
        ASSERT_TRUE (std::isfinite (left[static_cast<size_t> (i)]) && std::isfinite (right[static_cast<size_t> (i)])) << "sample " << i;
}

INSTANTIATE_TEST_SUITE_P (GeneralMidiKeys, HostKeySound, ::testing::ValuesIn (voiceCases), voiceName);

TEST (HostSound, CentredVoicesAreIdenticalInBothChannels)
{
    for (const int note : { 36, 38, 39, 45 })
    {
        SCOPED_TRACE (note);
        const auto plugin = cleanInstance();
        ASSERT_NE (plugin, nullptr);

        const auto output = host::render (*plugin, 4 * host::blockSize, note);
        EXPECT_GT (output.getMagnitude (0, 0, output.getNumSamples()), 0.01f);
        EXPECT_EQ (channel (output, 0), channel (output, 1));
    }
}

TEST (HostSound, OpenHatRingsLongAfterTheClosedHatHasDied)
{
    const auto closed = cleanInstance();
    const auto open = cleanInstance();
    ASSERT_NE (closed, nullptr);
    ASSERT_NE (open, nullptr);

    // Energy after 100 ms: the closed hat falls by 60 dB in 105 ms, the open hat in 0.65 s.
    constexpr int after100ms = 4800;
    const double closedShare = spectrum::energyShareFrom (sumOfChannels (host::render (*closed, halfSecond, 42)), after100ms);
    const double openShare = spectrum::energyShareFrom (sumOfChannels (host::render (*open, halfSecond, 46)), after100ms);

    EXPECT_LT (closedShare, 1.0e-3);
    EXPECT_GT (openShare, 0.03);
}

TEST (HostSound, SilenceAndUnmappedKeysGiveExactZeroAfterTheFirstBlock)
{
    const auto plugin = host::createPreparedInstance();
    ASSERT_NE (plugin, nullptr);

    juce::MidiBuffer midi;
    for (const int note : { 35, 40, 41, 43, 44, 47, 60 })
        midi.addEvent (juce::MidiMessage::noteOn (1, note, static_cast<juce::uint8> (100)), 0);
    midi.addEvent (juce::MidiMessage::noteOff (1, 36), 10);
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 7, 100), 20);

    juce::AudioBuffer<float> block (2, host::blockSize);
    block.clear();
    plugin->processBlock (block, midi);

    // The drive stage's first sample is not zero; from the second block on
    // nothing but exact silence may come out.
    for (int blockIndex = 1; blockIndex < 16; ++blockIndex)
    {
        midi.clear();
        block.clear();
        plugin->processBlock (block, midi);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < host::blockSize; ++i)
                ASSERT_EQ (block.getSample (ch, i), 0.0f) << "block " << blockIndex << ", channel " << ch << ", sample " << i;
    }
}

TEST (HostSound, MonoOutputCarriesTheLeftMix)
{
    const auto stereo = host::createPreparedInstance (juce::AudioChannelSet::stereo());
    const auto mono = host::createPreparedInstance (juce::AudioChannelSet::mono());
    ASSERT_NE (stereo, nullptr);
    ASSERT_NE (mono, nullptr);
    ASSERT_EQ (mono->getTotalNumOutputChannels(), 1);

    host::settle (*stereo);
    host::settle (*mono);

    // The rim is weighted 1 left and 0.8 right, so only the left mix matches.
    const auto stereoOutput = host::render (*stereo, 8 * host::blockSize, 37);
    const auto monoOutput = host::render (*mono, 8 * host::blockSize, 37);
    ASSERT_EQ (monoOutput.getNumChannels(), 1);

    EXPECT_GT (monoOutput.getMagnitude (0, 0, monoOutput.getNumSamples()), 0.01f);
    EXPECT_EQ (channel (monoOutput, 0), channel (stereoOutput, 0));
}
