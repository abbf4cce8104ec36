// Bytes a host hands to the processor's setStateInformation. Whatever they
// hold, every parameter ends finite and inside its range, the processor's
// save reads back as a value-tree, and restoring that save in a second
// instance gives the same values, patterns (with their song), sequencer
// settings (with the SONG switch) and MIDI bindings. The two instances live
// for the whole run (making them is most of an input's cost) and start each
// input from the state of a new instance.

#include "FuzzFramework.h"
#include "FuzzRequire.h"
#include "FuzzTarget.h"
#include "PluginProcessor.h"

#include <climits>
#include <cmath>
#include <vector>

namespace
{
    std::vector<float> plainValues (const ZabroProcessor& processor)
    {
        std::vector<float> values;
        for (auto* parameter : processor.getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
                values.push_back (ranged->convertFrom0to1 (ranged->getValue()));
        return values;
    }

    bool everyValueInRange (const ZabroProcessor& processor)
    {
        for (auto* parameter : processor.getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            {
                const auto value = ranged->convertFrom0to1 (ranged->getValue());
                const auto& range = ranged->getNormalisableRange();
                if (! std::isfinite (value) || value < range.start || value > range.end)
                    return false;
            }
        return true;
    }

    bool sameDrumMachine (const DrumMachine& a, const DrumMachine& b)
    {
        return a.snapshot() == b.snapshot()
            && a.sequencer().selectedPattern() == b.sequencer().selectedPattern()
            && a.playsWithHost() == b.playsWithHost()
            && a.isPanelOpen() == b.isPanelOpen()
            && a.live().mutes() == b.live().mutes()
            && a.live().solos() == b.live().solos()
            && a.live().isFillLatched() == b.live().isFillLatched()
            && a.sequencer().isSongOn() == b.sequencer().isSongOn();
    }

    juce::MemoryBlock savedState (ZabroProcessor& processor)
    {
        juce::MemoryBlock block;
        processor.getStateInformation (block);
        return block;
    }

    struct Instances
    {
        ZabroProcessor first, second;
        const juce::MemoryBlock initialState = savedState (first);

        void reset()
        {
            for (auto* processor : { &first, &second })
                processor->setStateInformation (initialState.getData(), static_cast<int> (initialState.getSize()));
        }
    };

    // Made once and never destroyed, like the framework they need.
    Instances& instances()
    {
        static auto* made = new Instances();
        return *made;
    }
}

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    startFrameworkForFuzzing();
    instances();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (size > INT_MAX)
        return 0;

    auto& both = instances();
    both.reset();
    auto& processor = both.first;
    processor.setStateInformation (data, static_cast<int> (size));
    fuzzRequire (everyValueInRange (processor), "every parameter is finite and inside its range");

    const auto saved = savedState (processor);
    fuzzRequire (juce::ValueTree::readFromData (saved.getData(), saved.getSize()).isValid(), "the save reads back as a value-tree");

    both.second.setStateInformation (saved.getData(), static_cast<int> (saved.getSize()));
    fuzzRequire (plainValues (both.second) == plainValues (processor), "the save restores the same values");
    fuzzRequire (sameDrumMachine (both.second.getModel().drumMachine(), processor.getModel().drumMachine()), "the save restores the same patterns, settings, mutes, solos, fill and SONG switch");
    fuzzRequire (both.second.getModel().midiLearn().bindings().all() == processor.getModel().midiLearn().bindings().all(), "the save restores the same MIDI bindings");
    return 0;
}
