#include "HostGroove.h"
#include "HostedPlugin.h"
#include "../support/BufferComparison.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>

// OSK ZABRO Multi through its VST3 bundle, loaded beside OSK ZABRO's: its
// identity and buses, the Mix against OSK ZABRO's output, the voices' own
// outputs, buses switched off and on between runs, and the shared state.
using comparison::identical;

namespace
{
    constexpr int numBuses = 1 + host::numVoices;
    const char* const busNames[numBuses] { "Mix", "Kick", "Snare", "Clap", "Closed Hat", "Open Hat", "Tom", "Rim" };

    // The Multi's voice buses in voice order take the keys in host::voiceKeys.
    using host::driveIndex;
    using host::volumeIndex;
    using host::groove;
    using host::grooveLength;
    using host::moveParameters;
    using host::play;

    const auto mono = juce::AudioChannelSet::mono();
    const auto stereo = juce::AudioChannelSet::stereo();
    const auto disabled = juce::AudioChannelSet::disabled();

    juce::AudioProcessor::BusesLayout multiLayout (const juce::AudioChannelSet& mix, const juce::AudioChannelSet& voices)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.outputBuses.add (mix);
        for (int voice = 0; voice < host::numVoices; ++voice)
            layout.outputBuses.add (voices);
        return layout;
    }

    std::unique_ptr<juce::AudioPluginInstance> preparedMulti (const juce::AudioProcessor::BusesLayout& layout)
    {
        auto plugin = host::createInstance (host::multiBundle());
        if (plugin == nullptr || ! plugin->setBusesLayout (layout))
            return nullptr;

        plugin->prepareToPlay (host::sampleRate, host::blockSize);
        return plugin;
    }

    // The channels of one output bus in a render (none when it is off).
    juce::AudioBuffer<float> busOf (juce::AudioPluginInstance& plugin, const juce::AudioBuffer<float>& output, int bus)
    {
        const int channels = plugin.getChannelCountOfBus (false, bus);
        juce::AudioBuffer<float> result (channels, output.getNumSamples());
        if (channels > 0)
        {
            const int first = plugin.getChannelIndexInProcessBlockBuffer (false, bus, 0);
            for (int channel = 0; channel < channels; ++channel)
                result.copyFrom (channel, 0, output, first + channel, 0, output.getNumSamples());
        }
        return result;
    }

    bool isSilent (const juce::AudioBuffer<float>& buffer)
    {
        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
            if (buffer.findMinMax (channel, 0, buffer.getNumSamples()) != juce::Range<float>())
                return false;
        return true;
    }

    // The normalised volume that the plug-in takes as 0 dB (range -60 to
    // 6 dB, skew 2.5), where the volume's gain is exactly 1.
    float zeroDecibels()
    {
        return static_cast<float> (std::pow (60.0 / 66.0, 2.5));
    }
}

TEST (HostMulti, ScanDescribesItsOwnInstrument)
{
    const auto multi = host::describePlugin (host::multiBundle());
    const auto single = host::describePlugin();
    ASSERT_TRUE (multi.has_value()) << "no single plug-in type in " << host::multiBundle().getFullPathName();
    ASSERT_TRUE (single.has_value());

    EXPECT_EQ (multi->name, "OSK ZABRO Multi");
    EXPECT_EQ (multi->manufacturerName, "OSK Audio");
    EXPECT_EQ (multi->version, "0.1.0");
    EXPECT_EQ (multi->pluginFormatName, "VST3");
    EXPECT_EQ (multi->category, "Instrument|Synth");
    EXPECT_TRUE (multi->isInstrument);
    EXPECT_EQ (multi->numInputChannels, 0);
    EXPECT_EQ (multi->numOutputChannels, 2 * numBuses);

    // A host tells the two apart by their class IDs.
    EXPECT_NE (multi->uniqueId, single->uniqueId);
    EXPECT_NE (multi->createIdentifierString(), single->createIdentifierString());
}

TEST (HostMulti, InstanceHasEightStereoOutputsNoInputAndOskZabrosParameters)
{
    const auto multi = host::createInstance (host::multiBundle());
    const auto single = host::createInstance();
    ASSERT_NE (multi, nullptr);
    ASSERT_NE (single, nullptr);

    EXPECT_EQ (multi->getName(), "OSK ZABRO Multi");
    EXPECT_TRUE (multi->acceptsMidi());
    EXPECT_FALSE (multi->producesMidi());
    EXPECT_TRUE (multi->hasEditor());

    EXPECT_EQ (multi->getBusCount (true), 0);
    ASSERT_EQ (multi->getBusCount (false), numBuses);
    for (int bus = 0; bus < numBuses; ++bus)
    {
        EXPECT_EQ (multi->getBus (false, bus)->getName(), busNames[bus]);
        EXPECT_EQ (multi->getBus (false, bus)->getCurrentLayout(), stereo) << busNames[bus];
    }
    EXPECT_EQ (multi->getTotalNumOutputChannels(), 2 * numBuses);

    // The same parameters under the same IDs, and the same programs.
    ASSERT_EQ (multi->getParameters().size(), single->getParameters().size());
    for (int index = 0; index < host::numPluginParameters + 2; ++index)
    {
        EXPECT_EQ (host::parameter (*multi, index)->getParameterID(), host::parameter (*single, index)->getParameterID()) << index;
        EXPECT_EQ (host::parameter (*multi, index)->getName (100), host::parameter (*single, index)->getName (100)) << index;
        EXPECT_EQ (host::parameter (*multi, index)->getCurrentValueAsText(), host::parameter (*single, index)->getCurrentValueAsText()) << index;
    }
    ASSERT_EQ (multi->getNumPrograms(), single->getNumPrograms());
    for (int program = 0; program < multi->getNumPrograms(); ++program)
        EXPECT_EQ (multi->getProgramName (program), single->getProgramName (program));
}

// What the plug-in says to the layouts a host may ask for. (A switched-off Mix
// is the VST3 wrapper's to judge, not the plug-in's.)
TEST (HostMulti, MonoOrStereoMixAndMonoStereoOrOffVoicesAcceptedOthersRefused)
{
    const auto plugin = host::createInstance (host::multiBundle());
    ASSERT_NE (plugin, nullptr);

    auto someOff = multiLayout (stereo, stereo);
    someOff.outputBuses.getReference (2) = disabled;
    someOff.outputBuses.getReference (5) = mono;
    someOff.outputBuses.getReference (7) = disabled;

    auto oneSurroundVoice = multiLayout (stereo, stereo);
    oneSurroundVoice.outputBuses.getReference (4) = juce::AudioChannelSet::create5point1();

    const std::tuple<const char*, juce::AudioProcessor::BusesLayout, bool> cases[] {
        { "all stereo", multiLayout (stereo, stereo), true },
        { "mono mix", multiLayout (mono, stereo), true },
        { "mono voices", multiLayout (stereo, mono), true },
        { "voices off", multiLayout (stereo, disabled), true },
        { "mono mix, voices off", multiLayout (mono, disabled), true },
        { "some voices mono or off", someOff, true },
        { "5.1 mix", multiLayout (juce::AudioChannelSet::create5point1(), stereo), false },
        { "quadraphonic voices", multiLayout (stereo, juce::AudioChannelSet::quadraphonic()), false },
        { "one 5.1 voice", oneSurroundVoice, false },
    };

    for (const auto& [name, layout, accepted] : cases)
        EXPECT_EQ (plugin->checkBusesLayoutSupported (layout), accepted) << name;

    // An accepted layout is the one the plug-in then has.
    ASSERT_TRUE (plugin->setBusesLayout (someOff));
    EXPECT_EQ (plugin->getBusesLayout(), someOff);
    EXPECT_EQ (plugin->getTotalNumOutputChannels(), 2 * numBuses - 2 * 2 - 1);
}

// Both bundles loaded side by side get the same MIDI and the same automation
// at the same blocks: the Mix is OSK ZABRO's output to the bit.
TEST (HostMulti, MixIsOskZabrosOutputBitForBit)
{
    for (const auto& output : { stereo, mono })
    {
        SCOPED_TRACE (output.getDescription());
        const auto multi = preparedMulti (multiLayout (output, output));
        const auto single = host::createPreparedInstance (output);
        ASSERT_NE (multi, nullptr);
        ASSERT_NE (single, nullptr);

        const auto mixed = play (*multi, grooveLength, groove, [&] (int block) { moveParameters ({ multi.get() }, block); });
        const auto expected = play (*single, grooveLength, groove, [&] (int block) { moveParameters ({ single.get() }, block); });

        ASSERT_EQ (mixed.getNumChannels(), output.size() * numBuses);
        EXPECT_GT (expected.getMagnitude (0, grooveLength), 0.05f);
        EXPECT_TRUE (identical (busOf (*multi, mixed, 0), expected));
    }
}

// Each key sounds on its voice's bus alone, with the voice's stereo weights:
// 0.75 left for the hats, 0.8 right for the rim, equal for the others. At a
// volume of 0 dB the weights show exactly.
TEST (HostMulti, EachVoiceBusCarriesOnlyItsVoiceWithItsWeights)
{
    const float leftWeight[host::numVoices] { 1.0f, 1.0f, 1.0f, 0.75f, 0.75f, 1.0f, 1.0f };
    const float rightWeight[host::numVoices] { 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0.8f };

    for (int voice = 0; voice < host::numVoices; ++voice)
    {
        SCOPED_TRACE (busNames[1 + voice]);
        const auto plugin = preparedMulti (multiLayout (stereo, stereo));
        ASSERT_NE (plugin, nullptr);
        host::parameter (*plugin, volumeIndex)->setValueNotifyingHost (zeroDecibels());
        host::settle (*plugin);
        ASSERT_EQ (host::pluginSideValues (*plugin)["volume"], 0.0);

        const auto output = play (*plugin, 8 * host::blockSize, { { 100, host::voiceKeys[voice], 100 } });

        for (int bus = 1; bus < numBuses; ++bus)
        {
            if (bus != 1 + voice)
            {
                EXPECT_TRUE (isSilent (busOf (*plugin, output, bus))) << busNames[bus] << " sounds too";
            }
        }

        const auto own = busOf (*plugin, output, 1 + voice);
        ASSERT_EQ (own.getNumChannels(), 2);
        const int unweighted = leftWeight[voice] == 1.0f ? 0 : 1;
        EXPECT_GT (own.getMagnitude (unweighted, 0, own.getNumSamples()), 0.01f);

        for (int i = 0; i < own.getNumSamples(); ++i)
        {
            const float signal = own.getSample (unweighted, i);
            ASSERT_EQ (own.getSample (0, i), leftWeight[voice] * signal) << "sample " << i;
            ASSERT_EQ (own.getSample (1, i), rightWeight[voice] * signal) << "sample " << i;
        }
    }
}

// A host switches voice outputs off (and one to mono), then on again, between
// runs of the same session, deactivating the plug-in as VST3 asks. OSK ZABRO
// and an all-stereo Multi go through the same stops: the Mix stays OSK
// ZABRO's, and every bus that is on carries what the all-stereo Multi's does.
TEST (HostMulti, VoiceBusesSwitchedOffAndOnBetweenRuns)
{
    const auto single = host::createPreparedInstance();
    const auto reference = preparedMulti (multiLayout (stereo, stereo));
    const auto multi = preparedMulti (multiLayout (stereo, stereo));
    ASSERT_NE (single, nullptr);
    ASSERT_NE (reference, nullptr);
    ASSERT_NE (multi, nullptr);

    auto fewer = multiLayout (stereo, stereo);
    fewer.outputBuses.getReference (1) = mono;
    for (const int bus : { 2, 5, 7 })
        fewer.outputBuses.getReference (bus) = disabled;

    const juce::AudioProcessor::BusesLayout layouts[] { multiLayout (stereo, stereo), fewer, multiLayout (stereo, disabled), multiLayout (stereo, stereo) };
    bool first = true;

    for (const auto& layout : layouts)
    {
        SCOPED_TRACE (testing::Message() << multi->getTotalNumOutputChannels() << " channels before, layout " << (&layout - layouts));

        if (! first)
        {
            for (auto* plugin : { single.get(), reference.get(), multi.get() })
                plugin->releaseResources();

            ASSERT_TRUE (multi->setBusesLayout (layout));

            for (auto* plugin : { single.get(), reference.get(), multi.get() })
                plugin->prepareToPlay (host::sampleRate, host::blockSize);
        }
        first = false;

        const auto automated = [] (juce::AudioPluginInstance& plugin)
        {
            return play (plugin, grooveLength, groove, [&plugin] (int block) { moveParameters ({ &plugin }, block); });
        };
        const auto expectedMix = automated (*single);
        const auto full = automated (*reference);
        const auto heard = automated (*multi);

        int expectedChannels = 0;
        for (const auto& set : layout.outputBuses)
            expectedChannels += set.size();
        ASSERT_EQ (heard.getNumChannels(), expectedChannels);

        EXPECT_TRUE (identical (busOf (*multi, heard, 0), expectedMix));

        for (int bus = 1; bus < numBuses; ++bus)
        {
            const int width = layout.getChannelSet (false, bus).size();
            EXPECT_EQ (multi->getChannelCountOfBus (false, bus), width) << busNames[bus];
            if (width > 0)
            {
                EXPECT_TRUE (identical (busOf (*multi, heard, bus), comparison::channels (busOf (*reference, full, bus), 0, width))) << busNames[bus];
            }
        }
    }
}

// A project moved from one plug-in to the other: the host's saved state of
// either loads into the other, which then holds the same values and plays
// the same Mix.
TEST (HostMulti, StateSavedByEitherPluginLoadsIntoTheOther)
{
    for (const bool fromMulti : { false, true })
    {
        SCOPED_TRACE (fromMulti ? "from OSK ZABRO Multi" : "from OSK ZABRO");
        const auto single = host::createPreparedInstance();
        const auto multi = preparedMulti (multiLayout (stereo, stereo));
        ASSERT_NE (single, nullptr);
        ASSERT_NE (multi, nullptr);

        auto& source = fromMulti ? *multi : *single;
        auto& target = fromMulti ? *single : *multi;

        for (int index = 0; index < host::numPluginParameters; ++index)
            host::parameter (source, index)->setValueNotifyingHost (0.07f + 0.037f * static_cast<float> (index));
        host::letPluginCatchUp (source);

        juce::MemoryBlock saved;
        source.getStateInformation (saved);
        target.setStateInformation (saved.getData(), static_cast<int> (saved.getSize()));
        host::letPluginCatchUp (target);
        EXPECT_TRUE (host::waitUntilHostShowsPluginValues (target));

        const auto sourceValues = host::pluginSideValues (source);
        ASSERT_EQ (sourceValues.size(), static_cast<size_t> (host::numPluginParameters));
        EXPECT_EQ (host::pluginSideValues (target), sourceValues);
        for (int index = 0; index < host::numPluginParameters; ++index)
            EXPECT_EQ (host::parameter (target, index)->getCurrentValueAsText(), host::parameter (source, index)->getCurrentValueAsText()) << index;

        for (auto* plugin : { single.get(), multi.get() })
            host::settle (*plugin);
        const auto mixed = play (*multi, grooveLength, groove);
        const auto expected = play (*single, grooveLength, groove);
        EXPECT_GT (expected.getMagnitude (0, grooveLength), 0.01f);
        EXPECT_TRUE (identical (busOf (*multi, mixed, 0), expected));
    }
}
