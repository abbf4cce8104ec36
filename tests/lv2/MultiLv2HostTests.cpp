#include "PluginHost.h"
#include "../support/BufferComparison.h"

#include <gtest/gtest.h>

// OSK ZABRO Multi through its LV2 bundle: found by its URI, its sixteen audio
// outputs (the Mix first, then each voice's pair), the Mix against OSK ZABRO's
// LV2 output and the voices' ports against the VST3 Multi's buses.
using comparison::identical;

namespace
{
    constexpr int numVoices = 7;
    constexpr int numOutputs = 2 * (1 + numVoices);
    constexpr int voiceKeys[numVoices] { 36, 38, 39, 42, 46, 45, 37 };

    const std::vector<lv2host::Note> groove {
        { 0, 36, 127 }, { 100, 38, 90 }, { 700, 42, 64 }, { 1023, 39, 110 }, { 1024, 60, 100 },
        { 1500, 46, 80 }, { 2100, 45, 100 }, { 2600, 37, 50 }, { 3000, 42, 127 }, { 3583, 36, 30 },
    };
    constexpr int grooveLength = 8 * lv2host::blockSize;

    float peak (const juce::AudioBuffer<float>& buffer)
    {
        float result = 0.0f;
        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
            result = std::max (result, buffer.getMagnitude (channel, 0, buffer.getNumSamples()));
        return result;
    }
}

TEST (Lv2Multi, InstantiatesByItsUriWithSixteenOutputs)
{
    const auto plugin = lv2host::createMultiLv2Instance();
    ASSERT_NE (plugin, nullptr) << "the plug-in at " << lv2host::multiLv2Uri() << " did not instantiate";

    const auto description = plugin->getPluginDescription();
    EXPECT_EQ (description.pluginFormatName, "LV2");
    EXPECT_EQ (description.fileOrIdentifier, lv2host::multiLv2Uri());
    EXPECT_NE (lv2host::multiLv2Uri(), lv2host::lv2Uri());
    EXPECT_EQ (description.name, "OSK ZABRO Multi");
    EXPECT_TRUE (description.isInstrument);
    EXPECT_TRUE (plugin->acceptsMidi());
    EXPECT_EQ (plugin->getTotalNumInputChannels(), 0);
    EXPECT_EQ (plugin->getTotalNumOutputChannels(), numOutputs);
}

// The first two outputs are OSK ZABRO's LV2 output for the same MIDI.
TEST (Lv2Multi, MixOutputsAreOskZabrosLv2Output)
{
    const auto multi = lv2host::createMultiLv2Instance();
    const auto single = lv2host::createLv2Instance();
    ASSERT_NE (multi, nullptr);
    ASSERT_NE (single, nullptr);

    const auto expected = lv2host::render (*single, grooveLength, groove);
    ASSERT_EQ (expected.getNumChannels(), 2);
    EXPECT_GT (peak (expected), 0.05f);
    EXPECT_TRUE (identical (comparison::channels (lv2host::render (*multi, grooveLength, groove), 0, 2), expected));
}

// A key sounds on its voice's pair of outputs and on the Mix, nowhere else,
// and those outputs carry what the VST3 Multi's buses do.
TEST (Lv2Multi, EachVoicesOutputsCarryOnlyThatVoice)
{
    for (int voice = 0; voice < numVoices; ++voice)
    {
        SCOPED_TRACE (testing::Message() << "key " << voiceKeys[voice]);
        const auto lv2 = lv2host::createMultiLv2Instance();
        const auto vst3 = lv2host::createMultiVst3Instance();
        ASSERT_NE (lv2, nullptr);
        ASSERT_NE (vst3, nullptr);

        const std::vector<lv2host::Note> strike { { 100, voiceKeys[voice], 100 } };
        const auto heard = lv2host::render (*lv2, 4 * lv2host::blockSize, strike);
        ASSERT_EQ (heard.getNumChannels(), numOutputs);

        const int own = 2 + 2 * voice;
        for (int first = 2; first < numOutputs; first += 2)
        {
            if (first == own)
                EXPECT_GT (peak (comparison::channels (heard, first, 2)), 0.01f);
            else
                EXPECT_EQ (peak (comparison::channels (heard, first, 2)), 0.0f) << "outputs " << first + 1 << " and " << first + 2;
        }

        EXPECT_TRUE (identical (heard, lv2host::render (*vst3, 4 * lv2host::blockSize, strike)));
    }
}
