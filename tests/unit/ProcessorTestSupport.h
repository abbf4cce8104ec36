/*
 * Lets the tests read and write a processor's parameters in plain units and move its state in and
 * out as bytes.
 */
#pragma once

#include "PluginProcessor.h"

#include <vector>

// Reading and writing parameters in their own units, as a host or the editor would.
inline float plainValue (ZabroProcessor& processor, const juce::String& id)
{
    // The id must name an existing parameter, as the pointer is used unchecked.
    auto* parameter = processor.apvts.getParameter (id);
    return parameter->convertFrom0to1 (parameter->getValue());
}

inline void setPlainValue (ZabroProcessor& processor, const juce::String& id, float value)
{
    auto* parameter = processor.apvts.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

inline std::vector<float> allPlainValues (ZabroProcessor& processor)
{
    std::vector<float> values;
    // Values keep the order of getParameters, with parameters that aren't ranged left out.
    for (auto* p : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
            values.push_back (ranged->convertFrom0to1 (ranged->getValue()));
    return values;
}

inline juce::MemoryBlock savedState (ZabroProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}

inline void restoreState (ZabroProcessor& processor, const juce::MemoryBlock& block)
{
    processor.setStateInformation (block.getData(), static_cast<int> (block.getSize()));
}

inline juce::MemoryBlock serialised (const juce::ValueTree& tree)
{
    juce::MemoryBlock block;
    juce::MemoryOutputStream stream (block, false);
    tree.writeToStream (stream);
    // Trims the block to the bytes written. The stream's destructor would do so too, but only
    // after the return value has been formed.
    stream.flush();
    return block;
}
