#include "PluginHost.h"
#include "Params.h"
#include "../support/PatternSong.h"

#include <gtest/gtest.h>

#include <chrono>
#include <regex>

// Bound control changes through both plug-ins' VST3 and LV2 bundles: a state
// with a MIDIMAP child, CCs sent as MIDI through the host (JUCE's VST3
// hosting hands them to the plug-in's MIDI-controller parameters, its LV2
// hosting as MIDI atoms), and the values the host reads back.
namespace
{
    enum class Format { vst3, lv2 };

    struct PluginUnderTest
    {
        const char* name;
        Format format;
        std::unique_ptr<juce::AudioPluginInstance> (*create)();
        juce::String (*uri)();
    };

    void PrintTo (const PluginUnderTest& plugin, std::ostream* stream) { *stream << plugin.name; }

    juce::String noUri() { return {}; }

    const PluginUnderTest pluginsUnderTest[] {
        { "ZabroVst3", Format::vst3, &lv2host::createVst3Instance, &noUri },
        { "ZabroMultiVst3", Format::vst3, &lv2host::createMultiVst3Instance, &noUri },
        { "ZabroLv2", Format::lv2, &lv2host::createLv2Instance, &lv2host::lv2Uri },
        { "ZabroMultiLv2", Format::lv2, &lv2host::createMultiLv2Instance, &lv2host::multiLv2Uri },
    };

    juce::ValueTree binding (int cc, int channel, const char* target)
    {
        juce::ValueTree map ("MAP");
        map.setProperty ("cc", cc, nullptr).setProperty ("channel", channel, nullptr).setProperty ("target", target, nullptr);
        return map;
    }

    // Bindings of the volume (its own skew and step), a level on any
    // channel, a tune on channel 3 beside CC 20's any-channel binding.
    juce::ValueTree midiMap()
    {
        juce::ValueTree child ("MIDIMAP");
        for (const auto& map : { binding (7, 1, "volume"), binding (20, 0, "kick_level"), binding (20, 3, "snare_tune") })
            child.appendChild (map, nullptr);
        return child;
    }

    // CC number, channel and value, and the parameter it drives (none when unbound).
    struct Change
    {
        int cc, channel, value;
        const char* drives;
    };

    const Change changes[] {
        { 7, 1, 100, "volume" },
        { 20, 3, 31, "snare_tune" },
        { 20, 9, 127, "kick_level" },
        { 7, 2, 5, nullptr },
        { 74, 1, 64, nullptr },
    };

    class MidiLearnThroughTheHost : public ::testing::TestWithParam<PluginUnderTest>
    {
    protected:
        std::unique_ptr<juce::AudioPluginInstance> create() const { return GetParam().create(); }

        // The plug-in's own state (VST3: inside the host's XML; LV2: a
        // "<size>.<base64>" text inside the turtle) with a child added.
        juce::MemoryBlock stateWithChild (juce::AudioPluginInstance& plugin, const juce::ValueTree& child) const
        {
            juce::MemoryBlock saved;
            plugin.getStateInformation (saved);
            return GetParam().format == Format::vst3 ? vst3WithChild (saved, child) : lv2WithChild (saved, child);
        }

        void restore (juce::AudioPluginInstance& plugin, const juce::MemoryBlock& state) const
        {
            plugin.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
            lv2host::exchangeValues (plugin);
        }

        juce::AudioProcessorParameter& parameter (juce::AudioPluginInstance& plugin, const juce::String& id) const
        {
            auto& parameters = plugin.getParameters();
            if (GetParam().format == Format::vst3)
                return *parameters[Params::ids().indexOf (id)];

            const auto hostedID = "des:" + GetParam().uri() + ":" + id;
            for (auto* p : parameters)
                if (auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (p); hosted != nullptr && hosted->getParameterID() == hostedID)
                    return *p;
            ADD_FAILURE() << "no parameter " << id;
            return *parameters[0];
        }

        // The value as the host shows it, in the parameter's own units.
        float hostValue (juce::AudioPluginInstance& plugin, const juce::String& id) const
        {
            const auto& p = parameter (plugin, id);
            return GetParam().format == Format::vst3 ? Params::rangeOf (id).convertFrom0to1 (p.getValue()) : lv2host::plainValue (p);
        }

        std::map<juce::String, float> hostValues (juce::AudioPluginInstance& plugin) const
        {
            std::map<juce::String, float> values;
            for (const auto& id : Params::ids())
                values[id] = hostValue (plugin, id);
            return values;
        }

    private:
        static juce::MemoryBlock vst3WithChild (const juce::MemoryBlock& saved, const juce::ValueTree& child)
        {
            auto xml = juce::AudioProcessor::getXmlFromBinary (saved.getData(), static_cast<int> (saved.getSize()));
            auto* component = xml != nullptr ? xml->getChildByName ("IComponent") : nullptr;
            if (component == nullptr)
                return {};

            juce::MemoryBlock pluginState;
            pluginState.fromBase64Encoding (component->getAllSubText());
            component->deleteAllTextElements();
            component->addTextElement (song::withChild (pluginState, child).toBase64Encoding());

            juce::MemoryBlock restored;
            juce::AudioProcessor::copyXmlToBinary (*xml, restored);
            return restored;
        }

        static juce::MemoryBlock lv2WithChild (const juce::MemoryBlock& saved, const juce::ValueTree& child)
        {
            const auto turtle = saved.toString().toStdString();
            std::smatch found;
            juce::MemoryBlock pluginState;
            if (! std::regex_search (turtle, found, std::regex (R"re("([0-9]+\.[^"]*)")re"))
                || ! pluginState.fromBase64Encoding (juce::String (found[1].str())))
                return {};

            const auto changed = song::withChild (pluginState, child).toBase64Encoding().toStdString();
            const auto restored = found.prefix().str() + "\"" + changed + "\"" + found.suffix().str();
            return { restored.data(), restored.size() };
        }
    };

    void sendChanges (juce::AudioPluginInstance& plugin)
    {
        juce::AudioBuffer<float> block (plugin.getTotalNumOutputChannels(), lv2host::blockSize);
        juce::MidiBuffer midi;
        for (const auto& change : changes)
            midi.addEvent (juce::MidiMessage::controllerEvent (change.channel, change.cc, change.value), 0);
        block.clear();
        plugin.processBlock (block, midi);
    }

    // Runs the message loop and a block at a time until the condition holds;
    // false when it still does not after a generous bound.
    template <typename Condition>
    bool exchangeUntil (juce::AudioPluginInstance& plugin, Condition&& condition)
    {
        const auto giveUpAt = std::chrono::steady_clock::now() + std::chrono::seconds (30);
        while (! condition())
        {
            if (std::chrono::steady_clock::now() > giveUpAt)
                return false;
            juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
            lv2host::exchangeValues (plugin);
        }
        return true;
    }

    // The plain value the plug-in makes of CC value v: v / 127 of the range, snapped.
    float plainFor (const juce::String& id, int value)
    {
        const auto range = Params::rangeOf (id);
        return range.snapToLegalValue (range.convertFrom0to1 (static_cast<float> (value) / 127.0f));
    }

    // The host's view matches to a thousandth of the parameter's step (LV2
    // hosts read the plain value as text).
    bool matches (float shown, const juce::String& id, float expected)
    {
        return std::abs (shown - expected) <= Params::rangeOf (id).interval * 1.0e-3f + 1.0e-6f;
    }
}

// The bound parameters move to v / 127 as the host reads them back, and
// nothing else does; a fresh instance given the same CCs at the same time
// (its timers run with the bound one's) changes nothing and saves no bindings.
TEST_P (MidiLearnThroughTheHost, BoundControlChangesMoveExactlyTheirParametersAndAFreshInstanceIgnoresThem)
{
    const auto bound = create();
    const auto fresh = create();
    ASSERT_NE (bound, nullptr);
    ASSERT_NE (fresh, nullptr);
    restore (*bound, stateWithChild (*bound, midiMap()));

    juce::MemoryBlock freshState;
    fresh->getStateInformation (freshState);
    const auto before = hostValues (*bound);
    const auto freshBefore = hostValues (*fresh);

    sendChanges (*bound);
    sendChanges (*fresh);

    auto expected = before;
    for (const auto& change : changes)
        if (change.drives != nullptr)
            expected[change.drives] = plainFor (change.drives, change.value);

    const auto hostShowsExpected = [&]
    {
        const auto values = hostValues (*bound);
        return std::all_of (values.begin(), values.end(), [&] (const auto& v) { return matches (v.second, v.first, expected[v.first]); });
    };
    ASSERT_TRUE (exchangeUntil (*bound, hostShowsExpected));
    lv2host::exchangeValues (*fresh);

    EXPECT_EQ (hostValues (*fresh), freshBefore);
    juce::MemoryBlock freshAfter;
    fresh->getStateInformation (freshAfter);
    EXPECT_EQ (freshAfter, freshState);
    EXPECT_FALSE (freshAfter.toString().contains ("MIDIMAP"));
}

// A damaged MIDIMAP (a binding with an extra property) is ignored whole: the
// rest of the state restores and the CCs change nothing, while an instance
// with the good child at the same time moves.
TEST_P (MidiLearnThroughTheHost, ADamagedMidiMapIsIgnoredAndTheRestRestores)
{
    const auto damaged = create();
    const auto good = create();
    ASSERT_NE (damaged, nullptr);
    ASSERT_NE (good, nullptr);

    auto child = midiMap();
    child.getChild (1).setProperty ("curve", 2, nullptr);
    auto& drive = parameter (*damaged, Params::drive);
    drive.setValueNotifyingHost (0.25f);
    lv2host::exchangeValues (*damaged);
    const float savedDrive = hostValue (*damaged, Params::drive);
    const auto state = stateWithChild (*damaged, child);
    drive.setValueNotifyingHost (0.75f);
    lv2host::exchangeValues (*damaged);

    restore (*damaged, state);
    restore (*good, stateWithChild (*good, midiMap()));
    const auto before = hostValues (*damaged);
    EXPECT_FLOAT_EQ (before.at (Params::drive), savedDrive);

    sendChanges (*damaged);
    sendChanges (*good);
    ASSERT_TRUE (exchangeUntil (*good, [&] { return matches (hostValue (*good, "volume"), "volume", plainFor ("volume", 100)); }));
    lv2host::exchangeValues (*damaged);
    EXPECT_EQ (hostValues (*damaged), before);
}

INSTANTIATE_TEST_SUITE_P (BothPlugInsBothFormats, MidiLearnThroughTheHost, ::testing::ValuesIn (pluginsUnderTest),
                          [] (const ::testing::TestParamInfo<PluginUnderTest>& row) { return std::string (row.param.name); });
