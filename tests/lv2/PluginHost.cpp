/*
 * Turns the bundle paths and URIs fixed at build time into prepared plug-in instances and plays
 * notes through them block by block. The four create functions share instantiate; the LV2 pair
 * scans its folder first because its plug-ins are looked up by URI, while the VST3 pair passes a
 * bundle path. Of these functions only render calls processBlock, and exchangeValues borrows it
 * for a single block. The plain-value helpers work on the text a parameter shows, so they need
 * that text to begin with a number.
 */
#include "PluginHost.h"

namespace lv2host
{
    namespace
    {
        std::unique_ptr<juce::AudioPluginInstance> instantiate (juce::AudioPluginFormat& format, const juce::String& fileOrIdentifier)
        {
            juce::OwnedArray<juce::PluginDescription> types;
            format.findAllTypesForFile (types, fileOrIdentifier);
            // Exactly one plug-in is expected, so an empty scan and an ambiguous one both end in
            // null.
            if (types.size() != 1)
                return nullptr;

            juce::String error;
            auto plugin = format.createInstanceFromDescription (*types.getFirst(), sampleRate, blockSize, error);
            if (plugin == nullptr)
                return nullptr;

            plugin->prepareToPlay (sampleRate, blockSize);
            return plugin;
        }

        // A host scans its LV2 folders first; the plug-in is then named by its URI.
        std::unique_ptr<juce::AudioPluginInstance> instantiateLv2 (const juce::File& folder, const juce::String& uri)
        {
            juce::LV2PluginFormat format;
            format.searchPathsForPlugins (juce::FileSearchPath (folder.getFullPathName()), true);
            return instantiate (format, uri);
        }
    }

    juce::File lv2Folder()
    {
        // The scan looks for bundles inside a folder, so it gets the parent of the .lv2 directory.
        return juce::File (ZABRO_LV2_BUNDLE).getParentDirectory();
    }

    juce::String lv2Uri()
    {
        return ZABRO_LV2_URI;
    }

    juce::File multiLv2Folder()
    {
        return juce::File (ZABRO_MULTI_LV2_BUNDLE).getParentDirectory();
    }

    juce::String multiLv2Uri()
    {
        return ZABRO_MULTI_LV2_URI;
    }

    juce::String propertyUri (const juce::String& parameterID)
    {
        return lv2Uri() + ":" + parameterID;
    }

    juce::String hostedParameterID (const juce::String& parameterID)
    {
        return "des:" + propertyUri (parameterID);
    }

    std::unique_ptr<juce::AudioPluginInstance> createLv2Instance()
    {
        return instantiateLv2 (lv2Folder(), lv2Uri());
    }

    std::unique_ptr<juce::AudioPluginInstance> createVst3Instance()
    {
        juce::VST3PluginFormat format;
        return instantiate (format, ZABRO_VST3_BUNDLE);
    }

    std::unique_ptr<juce::AudioPluginInstance> createMultiLv2Instance()
    {
        return instantiateLv2 (multiLv2Folder(), multiLv2Uri());
    }

    std::unique_ptr<juce::AudioPluginInstance> createMultiVst3Instance()
    {
        juce::VST3PluginFormat format;
        return instantiate (format, ZABRO_MULTI_VST3_BUNDLE);
    }

    juce::AudioBuffer<float> render (juce::AudioPluginInstance& plugin, int numSamples, const std::vector<Note>& notes)
    {
        const int numChannels = plugin.getTotalNumOutputChannels();
        juce::AudioBuffer<float> output (numChannels, numSamples);
        juce::AudioBuffer<float> block (numChannels, blockSize);
        juce::MidiBuffer midi;

        for (int start = 0; start < numSamples; start += blockSize)
        {
            // The last block may be short: 1300 samples run as 512, 512 and 276.
            const int count = std::min (blockSize, numSamples - start);

            midi.clear();
            // Each block takes the notes in its half-open span, so sample 1023 falls at offset 511
            // of the second block and sample 1024 opens the third. The list needs no order, and a
            // note outside the rendered length is not sent.
            for (const auto& note : notes)
                if (note.sample >= start && note.sample < start + count)
                    midi.addEvent (juce::MidiMessage::noteOn (1, note.key, static_cast<juce::uint8> (note.velocity)), note.sample - start);

            // Reuses the memory when the last block shrinks, and may leave old samples in it,
            // hence the clear.
            block.setSize (numChannels, count, false, false, true);
            block.clear();
            plugin.processBlock (block, midi);

            for (int channel = 0; channel < numChannels; ++channel)
                output.copyFrom (channel, start, block, channel, 0, count);
        }

        return output;
    }

    void exchangeValues (juce::AudioPluginInstance& plugin)
    {
        render (plugin, blockSize);
    }

    float plainValue (const juce::AudioProcessorParameter& parameter)
    {
        return parameter.getText (parameter.getValue(), 64).getFloatValue();
    }

    juce::Range<float> plainRange (const juce::AudioProcessorParameter& parameter)
    {
        return { parameter.getText (0.0f, 64).getFloatValue(), parameter.getText (1.0f, 64).getFloatValue() };
    }

    float plainDefault (const juce::AudioProcessorParameter& parameter)
    {
        return parameter.getText (parameter.getDefaultValue(), 64).getFloatValue();
    }

    void setPlainValue (juce::AudioProcessorParameter& parameter, float value)
    {
        const auto range = plainRange (parameter);
        // Inverts a linear mapping: with a range of -24 to 12, the value 0 becomes 24 / 36, about
        // 0.667. The range must not be empty, and values beyond it are not clamped here.
        parameter.setValueNotifyingHost ((value - range.getStart()) / range.getLength());
    }
}
