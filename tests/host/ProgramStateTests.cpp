#include "HostedPlugin.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
    constexpr int driveIndex = 21;
    constexpr int volumeIndex = 22;

    int levelIndex (int voice) { return 3 * voice; }
    int tuneIndex (int voice) { return 3 * voice + 1; }
    int decayIndex (int voice) { return 3 * voice + 2; }

    bool startsWith (const juce::MemoryBlock& block, const char* text, size_t length)
    {
        return block.getSize() >= length && std::memcmp (block.getData(), text, length) == 0;
    }

    bool endsWith (const juce::MemoryBlock& block, const char* text)
    {
        const auto length = std::strlen (text);
        return block.getSize() >= length
            && std::memcmp (static_cast<const char*> (block.getData()) + block.getSize() - length, text, length) == 0;
    }

    // "Deep Sub", program 2: tune and decay of each voice in voice order, then drive.
    constexpr const char* voiceStems[] { "kick", "snare", "clap", "chat", "ohat", "tom", "rim" };
    constexpr float deepSubTunes[] { 0.10f, 0.35f, 0.40f, 0.40f, 0.40f, 0.25f, 0.45f };
    constexpr float deepSubDecays[] { 0.95f, 0.55f, 0.60f, 0.30f, 0.70f, 0.70f, 0.50f };
    constexpr float deepSubDrive = 0.20f;
}

TEST (HostPrograms, FourNamedFactoryPrograms)
{
    const auto plugin = host::createInstance();
    ASSERT_NE (plugin, nullptr);

    ASSERT_EQ (plugin->getNumPrograms(), 4);
    EXPECT_EQ (plugin->getProgramName (0), "808 Kit");
    EXPECT_EQ (plugin->getProgramName (1), "909 Punch");
    EXPECT_EQ (plugin->getProgramName (2), "Deep Sub");
    EXPECT_EQ (plugin->getProgramName (3), "Tight & Dry");
    EXPECT_EQ (plugin->getCurrentProgram(), 0);
}

TEST (HostPrograms, ProgramChangeReachesThePlugIn)
{
    const auto plugin = host::createPreparedInstance();
    ASSERT_NE (plugin, nullptr);

    plugin->setCurrentProgram (2);
    host::letPluginCatchUp (*plugin);
    EXPECT_EQ (plugin->getCurrentProgram(), 2);

    auto values = host::pluginSideValues (*plugin);
    ASSERT_EQ (values.size(), static_cast<size_t> (host::numPluginParameters));

    for (int voice = 0; voice < 7; ++voice)
    {
        const juce::String stem (voiceStems[voice]);
        SCOPED_TRACE (stem);
        EXPECT_FLOAT_EQ (static_cast<float> (values[stem + "_tune"]), deepSubTunes[voice]);
        EXPECT_FLOAT_EQ (static_cast<float> (values[stem + "_decay"]), deepSubDecays[voice]);
        EXPECT_FLOAT_EQ (static_cast<float> (values[stem + "_level"]), 0.8f);
    }

    EXPECT_FLOAT_EQ (static_cast<float> (values["drive"]), deepSubDrive);
    EXPECT_FLOAT_EQ (static_cast<float> (values["volume"]), -6.0f);
}

// The host hears the plug-in's own parameter changes at once only while the
// plug-in shares the host's message thread, which JUCE 7's VST3 wrapper does
// once an editor is attached; without one, the hosted parameters keep the
// values they had until the host reloads them.
TEST (HostPrograms, HostParametersShowTheProgramWhileTheEditorIsOpen)
{
    const auto plugin = host::createPreparedInstance();
    ASSERT_NE (plugin, nullptr);

    std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    const host::EditorWindow window (*editor);
    ASSERT_TRUE (window.waitForEmbeddedWindow());

    plugin->setCurrentProgram (2);
    host::letPluginCatchUp (*plugin);
    EXPECT_TRUE (host::waitUntilHostShowsPluginValues (*plugin));
    EXPECT_EQ (plugin->getCurrentProgram(), 2);

    for (int voice = 0; voice < 7; ++voice)
    {
        SCOPED_TRACE (voiceStems[voice]);
        EXPECT_NEAR (host::parameter (*plugin, tuneIndex (voice))->getValue(), deepSubTunes[voice], 1.0e-6f);
        EXPECT_NEAR (host::parameter (*plugin, decayIndex (voice))->getValue(), deepSubDecays[voice], 1.0e-6f);

        auto* level = host::parameter (*plugin, levelIndex (voice));
        EXPECT_FLOAT_EQ (level->getValue(), level->getDefaultValue());
    }

    EXPECT_NEAR (host::parameter (*plugin, driveIndex)->getValue(), deepSubDrive, 1.0e-6f);
    auto* volume = host::parameter (*plugin, volumeIndex);
    EXPECT_FLOAT_EQ (volume->getValue(), volume->getDefaultValue());

    EXPECT_EQ (host::parameter (*plugin, tuneIndex (0))->getCurrentValueAsText(), "10 %");
    EXPECT_EQ (host::parameter (*plugin, decayIndex (0))->getCurrentValueAsText(), "95 %");
    EXPECT_EQ (host::parameter (*plugin, driveIndex)->getCurrentValueAsText(), "20 %");
    EXPECT_EQ (volume->getCurrentValueAsText(), "-6.0 dB");
}

TEST (HostState, SavedStateRestoresEveryParameterInAFreshInstance)
{
    const auto source = host::createPreparedInstance();
    ASSERT_NE (source, nullptr);

    struct Change
    {
        int index;
        float normalised;
        const char* text;
    };

    const Change changes[] {
        { levelIndex (0), 0.3f, "30 %" },
        { tuneIndex (1), 0.123f, "12 %" },
        { decayIndex (3), 0.9f, "90 %" },
        { levelIndex (6), 0.0f, "0 %" },
        { tuneIndex (5), 1.0f, "100 %" },
        { driveIndex, 0.75f, "75 %" },
        { volumeIndex, 0.25f, "-22.1 dB" },
    };

    for (const auto& change : changes)
        host::parameter (*source, change.index)->setValueNotifyingHost (change.normalised);

    host::letPluginCatchUp (*source);

    juce::MemoryBlock saved;
    source->getStateInformation (saved);

    // The component's part is the plug-in's own parameter tree followed by the
    // framework's trailer.
    const auto component = host::componentState (*source);
    EXPECT_TRUE (startsWith (component, "PARAMETERS", sizeof ("PARAMETERS")));
    EXPECT_TRUE (endsWith (component, "JUCEPrivateData"));

    const auto target = host::createPreparedInstance();
    ASSERT_NE (target, nullptr);
    target->setStateInformation (saved.getData(), static_cast<int> (saved.getSize()));
    host::letPluginCatchUp (*target);
    EXPECT_TRUE (host::waitUntilHostShowsPluginValues (*target));

    for (const auto& change : changes)
        EXPECT_EQ (host::parameter (*target, change.index)->getCurrentValueAsText(), change.text) << "parameter " << change.index;

    // The plug-in snaps each value to its parameter's step, so a restored value
    // may differ from what the host sent by up to half a step.
    for (int index = 0; index < host::numPluginParameters; ++index)
    {
        SCOPED_TRACE (index);
        auto* expected = host::parameter (*source, index);
        auto* restored = host::parameter (*target, index);
        EXPECT_NEAR (restored->getValue(), expected->getValue(), 1.0e-3f);
        EXPECT_EQ (restored->getCurrentValueAsText(), expected->getCurrentValueAsText());
    }

    // The restored component holds exactly what was saved.
    EXPECT_EQ (host::componentState (*target), component);
}

// The framework stores a trailer behind the plug-in's state: a small tree, its
// length and "JUCEPrivateData". A state that ends in a trailer whose length is
// larger than the whole state is damaged; all its bytes go to the plug-in,
// which restores the tree they begin with.
TEST (HostState, TrailerLongerThanTheStateLeavesEveryByteToThePlugIn)
{
    const auto source = host::createPreparedInstance();
    ASSERT_NE (source, nullptr);
    host::parameter (*source, levelIndex (0))->setValueNotifyingHost (0.3f);
    host::parameter (*source, driveIndex)->setValueNotifyingHost (0.75f);
    host::letPluginCatchUp (*source);

    juce::MemoryBlock hostState;
    source->getStateInformation (hostState);
    const auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), static_cast<int> (hostState.getSize()));
    ASSERT_NE (xml, nullptr);
    auto* component = xml->getChildByName ("IComponent");
    ASSERT_NE (component, nullptr);

    auto damaged = host::componentState (hostState);
    const auto claimedLength = static_cast<juce::uint64> (damaged.getSize() + 100);
    damaged.append (&claimedLength, sizeof (claimedLength));
    damaged.append ("JUCEPrivateData", std::strlen ("JUCEPrivateData"));
    component->deleteAllTextElements();
    component->addTextElement (damaged.toBase64Encoding());

    juce::MemoryBlock damagedHostState;
    juce::AudioProcessor::copyXmlToBinary (*xml, damagedHostState);

    const auto target = host::createPreparedInstance();
    ASSERT_NE (target, nullptr);
    target->setStateInformation (damagedHostState.getData(), static_cast<int> (damagedHostState.getSize()));
    host::letPluginCatchUp (*target);
    EXPECT_TRUE (host::waitUntilHostShowsPluginValues (*target));

    EXPECT_EQ (host::parameter (*target, levelIndex (0))->getCurrentValueAsText(), "30 %");
    EXPECT_EQ (host::parameter (*target, driveIndex)->getCurrentValueAsText(), "75 %");
}
