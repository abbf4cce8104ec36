/*
 * Compares what a host learns from the built plug-in with fixed expected values: its scan
 * description, the traits of an instance, its parameter list, the output layouts it takes, and its
 * tail and latency. The scan test works from a description alone, while the others load an
 * instance of their own, so no test sees values another one changed. A failed load ends the test
 * through ASSERT before the pointer is used. The parameter list is checked in two parts that meet
 * at host::numPluginParameters: the plug-in's own entries below that index, the framework's from
 * it onwards.
 */
#include "HostedPlugin.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

TEST (HostIdentity, ScanDescribesTheInstrument)
{
    const auto description = host::describePlugin();
    // Has to be an ASSERT, since the checks below dereference the optional.
    ASSERT_TRUE (description.has_value()) << "no single plug-in type in " << host::bundle().getFullPathName();

    EXPECT_EQ (description->name, "OSK ZABRO");
    EXPECT_EQ (description->manufacturerName, "OSK Audio");
    EXPECT_EQ (description->version, "0.1.0");
    EXPECT_EQ (description->pluginFormatName, "VST3");
    EXPECT_EQ (description->category, "Instrument|Synth");
    EXPECT_TRUE (description->isInstrument);
    EXPECT_EQ (description->numInputChannels, 0);
    EXPECT_EQ (description->numOutputChannels, 2);
}

TEST (HostIdentity, InstanceTakesMidiAndHasOneOutput)
{
    const auto plugin = host::createInstance();
    ASSERT_NE (plugin, nullptr);

    EXPECT_EQ (plugin->getName(), "OSK ZABRO");
    EXPECT_TRUE (plugin->acceptsMidi());
    EXPECT_FALSE (plugin->producesMidi());
    EXPECT_TRUE (plugin->hasEditor());

    EXPECT_EQ (plugin->getBusCount (true), 0);
    // Stops here on a wrong count, because the next lines dereference output bus 0.
    ASSERT_EQ (plugin->getBusCount (false), 1);
    EXPECT_EQ (plugin->getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (plugin->getBus (false, 0)->getCurrentLayout(), juce::AudioChannelSet::stereo());
}

namespace
{
    struct ParameterCase
    {
        const char* stringID;
        const char* name;
        const char* defaultText;
    };

    // A row's position is the index of the parameter it describes, so moving a row changes what is
    // expected. The loop below reads host::numPluginParameters rows and the table must hold at
    // least that many: 7 voices with 3 rows each, plus drive and volume, make 23.
    constexpr ParameterCase pluginParameters[] {
        { "kick_level", "KICK Level", "80 %" },   { "kick_tune", "KICK Tune", "50 %" },   { "kick_decay", "KICK Decay", "50 %" },
        { "snare_level", "SNARE Level", "80 %" }, { "snare_tune", "SNARE Tune", "50 %" }, { "snare_decay", "SNARE Decay", "50 %" },
        { "clap_level", "CLAP Level", "80 %" },   { "clap_tune", "CLAP Tune", "50 %" },   { "clap_decay", "CLAP Decay", "50 %" },
        { "chat_level", "C.HAT Level", "80 %" },  { "chat_tune", "C.HAT Tune", "50 %" },  { "chat_decay", "C.HAT Decay", "50 %" },
        { "ohat_level", "O.HAT Level", "80 %" },  { "ohat_tune", "O.HAT Tune", "50 %" },  { "ohat_decay", "O.HAT Decay", "50 %" },
        { "tom_level", "TOM Level", "80 %" },     { "tom_tune", "TOM Tune", "50 %" },     { "tom_decay", "TOM Decay", "50 %" },
        { "rim_level", "RIM Level", "80 %" },     { "rim_tune", "RIM Tune", "50 %" },     { "rim_decay", "RIM Decay", "50 %" },
        { "drive", "Drive", "12 %" },
        { "volume", "Volume", "-6.0 dB" },
    };
}

TEST (HostParameters, PluginParametersInOrderWithNamesIdsAndDefaults)
{
    const auto plugin = host::createInstance();
    ASSERT_NE (plugin, nullptr);
    // A lower bound is enough here, since the framework's parameters follow in the same list;
    // FrameworkParametersFollow checks the exact total.
    ASSERT_GE (plugin->getParameters().size(), host::numPluginParameters);

    std::set<juce::String> ids;

    for (int index = 0; index < host::numPluginParameters; ++index)
    {
        const auto& expected = pluginParameters[index];
        SCOPED_TRACE (expected.stringID);

        auto* parameter = host::parameter (*plugin, index);
        ASSERT_NE (parameter, nullptr);

        EXPECT_EQ (parameter->getName (100), expected.name);
        // The host sees a numeric ID derived from the string ID, so renaming a string ID breaks
        // this check even if the displayed name stays.
        EXPECT_EQ (parameter->getParameterID(), juce::String (host::vst3ParameterID (expected.stringID)));
        // The default goes through the plug-in's own text conversion, which covers both the value
        // and its unit. The next two checks then show that a new instance starts at that default.
        EXPECT_EQ (parameter->getText (parameter->getDefaultValue(), 100), expected.defaultText);
        EXPECT_EQ (parameter->getCurrentValueAsText(), expected.defaultText);
        EXPECT_FLOAT_EQ (parameter->getValue(), parameter->getDefaultValue());
        EXPECT_TRUE (parameter->isAutomatable());

        ids.insert (parameter->getParameterID());
    }

    // The set drops duplicates, so two parameters sharing an ID would leave it smaller than the
    // number of parameters visited.
    EXPECT_EQ (ids.size(), static_cast<size_t> (host::numPluginParameters));

    // The numeric IDs that saved projects and automation refer to stay the same.
    EXPECT_EQ (host::parameter (*plugin, 0)->getParameterID(), "1532030027");
}

TEST (HostParameters, FrameworkParametersFollow)
{
    const auto plugin = host::createInstance();
    ASSERT_NE (plugin, nullptr);

    // The plug-in's 23, then bypass and program, then 16 channels of 130 MIDI
    // controller mappings.
    EXPECT_EQ (plugin->getParameters().size(), host::numPluginParameters + 2 + 16 * 130);

    auto* bypass = host::parameter (*plugin, host::numPluginParameters);
    ASSERT_NE (bypass, nullptr);
    EXPECT_EQ (bypass->getName (100), "Bypass");
    EXPECT_EQ (bypass->getParameterID(), "1652125811");
    // Compares pointers: the parameter the host finds as the bypass must be this very object in
    // the list, not just one of the same name.
    EXPECT_EQ (plugin->getBypassParameter(), bypass);
    EXPECT_FLOAT_EQ (bypass->getValue(), 0.0f);

    auto* program = host::parameter (*plugin, host::numPluginParameters + 1);
    ASSERT_NE (program, nullptr);
    EXPECT_EQ (program->getName (100), "Program");
    EXPECT_EQ (program->getNumSteps(), 4);
    EXPECT_FLOAT_EQ (program->getValue(), 0.0f);
}

TEST (HostBuses, MonoAndStereoOutputAcceptedSurroundRefused)
{
    const auto plugin = host::createInstance();
    ASSERT_NE (plugin, nullptr);

    const std::pair<juce::AudioChannelSet, bool> cases[] {
        { juce::AudioChannelSet::mono(), true },
        { juce::AudioChannelSet::stereo(), true },
        { juce::AudioChannelSet::create5point1(), false },
    };

    for (const auto& [output, accepted] : cases)
    {
        SCOPED_TRACE (output.getDescription());
        // A new layout for each case, with no input bus added, as the instrument has none.
        juce::AudioProcessor::BusesLayout layout;
        layout.outputBuses.add (output);
        EXPECT_EQ (plugin->checkBusesLayoutSupported (layout), accepted);
    }
}

TEST (HostBuses, TailIsTwoSecondsInSamples)
{
    const auto plugin = host::createPreparedInstance();
    ASSERT_NE (plugin, nullptr);

    // VST3 reports the tail in samples and the host divides by the sample rate, which is why the
    // instance is prepared first. Multiplying back and rounding removes any floating-point error:
    // 2 s at 48000 Hz is 96000.
    EXPECT_EQ (std::lround (plugin->getTailLengthSeconds() * host::sampleRate), 96000);
    EXPECT_EQ (plugin->getLatencySamples(), 0);
}
