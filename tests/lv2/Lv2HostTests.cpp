/*
 * Hosts the LV2 build of the drum instrument through JUCE and checks its parameters, audio, saved
 * state and presets, using the VST3 build as the reference for parameter names and sound. Every
 * test creates its own instances through the lv2host helpers, so no values carry over from one
 * test to the next. expectedParameters() is the shared table: its order is matched to the VST3's
 * by index, while LV2 parameters and programs are looked up by ID or name. After a test sets
 * parameters, a program or a state, it calls exchangeValues() before it renders, saves or reads
 * values back.
 */
#include "PluginHost.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
    // Seven voices with three parameters each, plus drive and volume: 7 * 3 + 2. The index loops
    // over expectedParameters() run up to this number, so it has to change together with that
    // table.
    constexpr int numParameters = 23;

    // Range and default are in plain units, not normalised to 0..1: volume runs from -60 to 6.
    struct ParameterCase
    {
        juce::String id;
        juce::String name;
        float minimum, maximum, defaultValue;
    };

    // The plug-in's parameters in the order the VST3 shows them.
    std::vector<ParameterCase> expectedParameters()
    {
        // The two arrays are paired by index, so "chat" belongs to "C.HAT". An entry added to one
        // needs its partner in the other and a higher limit in the loop below.
        const char* stems[] { "kick", "snare", "clap", "chat", "ohat", "tom", "rim" };
        const char* names[] { "KICK", "SNARE", "CLAP", "C.HAT", "O.HAT", "TOM", "RIM" };

        std::vector<ParameterCase> cases;
        for (int voice = 0; voice < 7; ++voice)
        {
            const juce::String stem (stems[voice]), name (names[voice]);
            // The order of these calls fixes each index: voice * 3, plus 0 for level, 1 for tune
            // and 2 for decay. "chat_tune" (voice 3) lands at 10, drive at 21 and volume at 22.
            cases.push_back ({ stem + "_level", name + " Level", 0.0f, 1.0f, 0.8f });
            cases.push_back ({ stem + "_tune", name + " Tune", 0.0f, 1.0f, 0.5f });
            cases.push_back ({ stem + "_decay", name + " Decay", 0.0f, 1.0f, 0.5f });
        }
        cases.push_back ({ "drive", "Drive", 0.0f, 1.0f, 0.12f });
        cases.push_back ({ "volume", "Volume", -60.0f, 6.0f, -6.0f });
        return cases;
    }

    // Every mapped key, at positions inside blocks and across block borders,
    // with different velocities, and one key the plug-in ignores.
    const std::vector<lv2host::Note> groove {
        { 0, 36, 127 }, { 100, 38, 90 }, { 700, 42, 64 }, { 1023, 39, 110 }, { 1024, 60, 100 },
        { 1500, 46, 80 }, { 2100, 45, 100 }, { 2600, 37, 50 }, { 3000, 42, 127 }, { 3583, 36, 30 },
    };
    // Has to stay above 3583, the position of the last note, for the whole groove to fall inside
    // the render.
    constexpr int grooveLength = 8 * lv2host::blockSize;

    // LV2 properties form a set: a host shows them in an order of its own (JUCE
    // sorts them by URI) and finds them by their URI.
    juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& plugin, const juce::String& parameterID)
    {
        // Callers pass the short ID, such as "kick_level", and hostedParameterID() turns it into
        // the one the host sees. Parameters that are not hosted ones have no such ID and are
        // passed over. The result belongs to the plug-in and is null when nothing matches.
        for (auto* parameter : plugin.getParameters())
            if (auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (parameter))
                if (hosted->getParameterID() == lv2host::hostedParameterID (parameterID))
                    return parameter;
        return nullptr;
    }

    // The program of a preset, found by its label: lilv lists presets in no
    // fixed order. -1 when there is none.
    int programNamed (juce::AudioPluginInstance& plugin, const juce::String& name)
    {
        for (int program = 0; program < plugin.getNumPrograms(); ++program)
            if (plugin.getProgramName (program) == name)
                return program;
        return -1;
    }

    // The largest absolute sample over all channels, 0 for an empty buffer.
    float peak (const juce::AudioBuffer<float>& buffer)
    {
        float result = 0.0f;
        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
            result = std::max (result, buffer.getMagnitude (channel, 0, buffer.getNumSamples()));
        return result;
    }

    // The first sample at which the two renders differ, or -1.
    int firstDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
    {
        // Samples are the outer loop, so the earliest difference in either channel is found first.
        // The comparison is exact, without tolerance, and takes its limits from a alone: b must
        // have at least as many channels and samples.
        for (int i = 0; i < a.getNumSamples(); ++i)
            for (int channel = 0; channel < a.getNumChannels(); ++channel)
                if (a.getSample (channel, i) != b.getSample (channel, i))
                    return i;
        return -1;
    }

    // The size checks come first because firstDifference() relies on them. A failed ASSERT leaves
    // only this function; the calling test goes on.
    void expectSameRender (const juce::AudioBuffer<float>& lv2, const juce::AudioBuffer<float>& vst3)
    {
        ASSERT_EQ (lv2.getNumChannels(), 2);
        ASSERT_EQ (vst3.getNumChannels(), 2);
        ASSERT_EQ (lv2.getNumSamples(), vst3.getNumSamples());
        // Two silent renders would also be equal, so this keeps the comparison from passing on
        // silence. Checking one side is enough, as the other must match it.
        EXPECT_GT (peak (vst3), 0.05f) << "the groove should be audible";

        const int at = firstDifference (lv2, vst3);
        EXPECT_EQ (at, -1) << "first difference at sample " << at
                           << ": LV2 " << lv2.getSample (0, std::max (at, 0)) << " / " << lv2.getSample (1, std::max (at, 0))
                           << ", VST3 " << vst3.getSample (0, std::max (at, 0)) << " / " << vst3.getSample (1, std::max (at, 0));
    }

    // A distinct, non-default value on each parameter's grid.
    float distinctValue (const ParameterCase& parameter, int index)
    {
        if (parameter.id == "volume")
            return -23.7f;
        // Runs from 0.013 at index 0 to 0.874 at index 21 (drive), within 0..1, on the 0.001 grid
        // and off the defaults. No two indexes share a value, so parameters swapped on restoring
        // show up.
        return 0.013f + 0.041f * static_cast<float> (index);
    }

    // The step of a parameter's grid: 0.1 dB for volume, 0.001 for the others.
    float stepOf (const ParameterCase& parameter)
    {
        return parameter.id == "volume" ? 0.1f : 0.001f;
    }
}

TEST (Lv2Host, InstantiatesWithTheFeaturesAHostOffers)
{
    const auto plugin = lv2host::createLv2Instance();
    // A null plug-in has to end the test here, since everything below dereferences it.
    ASSERT_NE (plugin, nullptr) << "the plug-in at " << lv2host::lv2Uri() << " did not instantiate";

    const auto description = plugin->getPluginDescription();
    EXPECT_EQ (description.pluginFormatName, "LV2");
    EXPECT_EQ (description.fileOrIdentifier, lv2host::lv2Uri());
    EXPECT_EQ (description.name, "OSK ZABRO");
    EXPECT_TRUE (description.isInstrument);
    EXPECT_EQ (plugin->getTotalNumInputChannels(), 0);
    EXPECT_EQ (plugin->getTotalNumOutputChannels(), 2);
    EXPECT_TRUE (plugin->acceptsMidi());
}

TEST (Lv2Host, ShowsTheParametersWithTheirNamesRangesAndDefaults)
{
    const auto plugin = lv2host::createLv2Instance();
    ASSERT_NE (plugin, nullptr);

    // The 23 properties, and the host's bypass switch on the plug-in's
    // "enabled" port.
    ASSERT_NE (plugin->getBypassParameter(), nullptr);
    EXPECT_EQ (plugin->getParameters().size(), numParameters + 1);

    for (const auto& want : expectedParameters())
    {
        SCOPED_TRACE (want.id.toStdString());
        const auto* parameter = findParameter (*plugin, want.id);
        ASSERT_NE (parameter, nullptr);

        EXPECT_EQ (parameter->getName (64), want.name);
        EXPECT_FLOAT_EQ (lv2host::plainRange (*parameter).getStart(), want.minimum);
        EXPECT_FLOAT_EQ (lv2host::plainRange (*parameter).getEnd(), want.maximum);
        EXPECT_NEAR (lv2host::plainDefault (*parameter), want.defaultValue, 1.0e-5f);
        // Checked besides the declared default: a fresh instance must also start out at it.
        EXPECT_NEAR (lv2host::plainValue (*parameter), want.defaultValue, 1.0e-5f);
    }
}

TEST (Lv2Host, ParameterNamesMatchTheVst3s)
{
    const auto lv2 = lv2host::createLv2Instance();
    const auto vst3 = lv2host::createVst3Instance();
    ASSERT_NE (lv2, nullptr);
    ASSERT_NE (vst3, nullptr);
    // The VST3 may list more parameters, but the first 23 have to be those of the table, in its
    // order.
    ASSERT_GE (vst3->getParameters().size(), numParameters);

    const auto expected = expectedParameters();
    for (int index = 0; index < numParameters; ++index)
    {
        const auto& id = expected[static_cast<size_t> (index)].id;
        const auto* parameter = findParameter (*lv2, id);
        ASSERT_NE (parameter, nullptr) << id;
        EXPECT_EQ (parameter->getName (64), vst3->getParameters()[index]->getName (64)) << id;
    }
}

TEST (Lv2Host, SameMidiRendersTheSameSamplesAsTheVst3)
{
    const auto lv2 = lv2host::createLv2Instance();
    const auto vst3 = lv2host::createVst3Instance();
    ASSERT_NE (lv2, nullptr);
    ASSERT_NE (vst3, nullptr);

    // Both instances are untouched, so this compares them at their defaults.
    expectSameRender (lv2host::render (*lv2, grooveLength, groove), lv2host::render (*vst3, grooveLength, groove));
}

TEST (Lv2Host, ChangedParametersReachTheEngine)
{
    const auto plugin = lv2host::createLv2Instance();
    ASSERT_NE (plugin, nullptr);
    // Rendered before any change, to prove that the groove is audible and the later silence comes
    // from the levels.
    const auto atDefaults = lv2host::render (*plugin, grooveLength, groove);

    // Silence every voice through its level property.
    for (const auto& parameter : expectedParameters())
    {
        if (parameter.id.endsWith ("_level"))
        {
            auto* level = findParameter (*plugin, parameter.id);
            ASSERT_NE (level, nullptr) << parameter.id;
            lv2host::setPlainValue (*level, 0.0f);
        }
    }

    lv2host::exchangeValues (*plugin);

    EXPECT_GT (peak (atDefaults), 0.05f);
    EXPECT_LT (peak (lv2host::render (*plugin, grooveLength, groove)), 1.0e-6f);
}

TEST (Lv2Host, SavedStateRestoresEveryParameterInAFreshInstance)
{
    const auto expected = expectedParameters();

    juce::MemoryBlock state;
    {
        // The original is destroyed at the end of this scope, so the state block is all that
        // reaches the second instance.
        const auto original = lv2host::createLv2Instance();
        ASSERT_NE (original, nullptr);

        for (int index = 0; index < numParameters; ++index)
        {
            const auto& parameter = expected[static_cast<size_t> (index)];
            auto* hosted = findParameter (*original, parameter.id);
            ASSERT_NE (hosted, nullptr) << parameter.id;
            lv2host::setPlainValue (*hosted, distinctValue (parameter, index));
        }

        lv2host::exchangeValues (*original);
        original->getStateInformation (state);
    }
    ASSERT_GT (state.getSize(), 0u);

    const auto restored = lv2host::createLv2Instance();
    ASSERT_NE (restored, nullptr);
    restored->setStateInformation (state.getData(), static_cast<int> (state.getSize()));
    lv2host::exchangeValues (*restored);

    for (int index = 0; index < numParameters; ++index)
    {
        const auto& parameter = expected[static_cast<size_t> (index)];
        const auto* hosted = findParameter (*restored, parameter.id);
        ASSERT_NE (hosted, nullptr) << parameter.id;
        // Half a grid step allows for rounding but not for a neighbouring step: volume may be off
        // by 0.05 from -23.7, the others by 0.0005.
        EXPECT_NEAR (lv2host::plainValue (*hosted), distinctValue (parameter, index), stepOf (parameter) / 2.0f) << parameter.id;
    }
}

TEST (Lv2Host, ProgramsArePublishedAsPresetsWithTheirNames)
{
    const auto plugin = lv2host::createLv2Instance();
    ASSERT_NE (plugin, nullptr);

    // lilv lists presets in no fixed order, so compare the names as a set.
    juce::StringArray names;
    for (int program = 0; program < plugin->getNumPrograms(); ++program)
        names.add (plugin->getProgramName (program));
    // The sort is case-sensitive and puts digits before letters; the expected list below has to be
    // written in that order. A missing, extra or repeated program fails the comparison too.
    names.sort (false);

    EXPECT_EQ (names, juce::StringArray ({ "808 Kit", "909 Punch", "Deep Sub", "Tight & Dry" }));
}

TEST (Lv2Host, LoadingAPresetAppliesItsProgram)
{
    const auto plugin = lv2host::createLv2Instance();
    ASSERT_NE (plugin, nullptr);

    const int deepSub = programNamed (*plugin, "Deep Sub");
    ASSERT_GE (deepSub, 0);

    const auto value = [&plugin] (const char* id)
    {
        const auto* parameter = findParameter (*plugin, id);
        // NaN is near no number, so a missing parameter fails its check instead of being
        // dereferenced.
        return parameter != nullptr ? lv2host::plainValue (*parameter) : std::nanf ("");
    };

    auto* kickLevel = findParameter (*plugin, "kick_level");
    ASSERT_NE (kickLevel, nullptr);
    // Moved off its default of 0.8, so that a preset load which resets levels would be noticed.
    lv2host::setPlainValue (*kickLevel, 0.3f);   // no preset sets a level
    lv2host::exchangeValues (*plugin);

    plugin->setCurrentProgram (deepSub);
    lv2host::exchangeValues (*plugin);

    EXPECT_NEAR (value ("kick_tune"), 0.10f, 1.0e-4f);
    EXPECT_NEAR (value ("kick_decay"), 0.95f, 1.0e-4f);
    EXPECT_NEAR (value ("drive"), 0.20f, 1.0e-4f);
    EXPECT_NEAR (value ("kick_level"), 0.3f, 1.0e-4f);
    EXPECT_NEAR (value ("volume"), -6.0f, 1.0e-4f);
}

// Each preset, loaded the LV2 way, sounds like the same program chosen
// through the VST3's program list.
TEST (Lv2Host, EachPresetRendersLikeTheVst3Program)
{
    // In the order of the VST3's programs, which the index checks below insist on.
    const juce::StringArray programNames { "808 Kit", "909 Punch", "Deep Sub", "Tight & Dry" };

    for (int program = 0; program < programNames.size(); ++program)
    {
        SCOPED_TRACE (programNames[program].toStdString());
        const auto lv2 = lv2host::createLv2Instance();
        const auto vst3 = lv2host::createVst3Instance();
        ASSERT_NE (lv2, nullptr);
        ASSERT_NE (vst3, nullptr);

        // The next program, wrapping round at the end: for "Tight & Dry" (3) it is (3 + 1) % 4 =
        // 0, "808 Kit".
        const auto& other = programNames[(program + 1) % programNames.size()];
        ASSERT_GE (programNamed (*lv2, programNames[program]), 0);
        ASSERT_GE (programNamed (*lv2, other), 0);
        ASSERT_EQ (programNamed (*vst3, programNames[program]), program);
        ASSERT_EQ (programNamed (*vst3, other), (program + 1) % programNames.size());

        // The VST3 wrapper ignores a request for the program that is already
        // current, so both go through another program first; every preset
        // sets the same parameters, so the last one alone decides.
        for (auto& plugin : { lv2.get(), vst3.get() })
        {
            for (const auto& name : { other, programNames[program] })
            {
                // Looked up by name in each plug-in, because the same preset can have a different
                // index in the LV2.
                plugin->setCurrentProgram (programNamed (*plugin, name));
                lv2host::exchangeValues (*plugin);
            }
        }

        expectSameRender (lv2host::render (*lv2, grooveLength, groove), lv2host::render (*vst3, grooveLength, groove));
    }
}
