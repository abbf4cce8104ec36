#include "HostedPlugin.h"

namespace host
{
    juce::File bundle()
    {
        return juce::File (ZABRO_VST3_BUNDLE);
    }

    std::optional<juce::PluginDescription> describePlugin()
    {
        juce::VST3PluginFormat format;
        juce::OwnedArray<juce::PluginDescription> types;
        format.findAllTypesForFile (types, bundle().getFullPathName());

        if (types.size() != 1)
            return std::nullopt;

        return *types.getFirst();
    }

    std::unique_ptr<juce::AudioPluginInstance> createInstance()
    {
        const auto description = describePlugin();
        if (! description.has_value())
            return nullptr;

        juce::VST3PluginFormat format;
        juce::String error;
        return format.createInstanceFromDescription (*description, sampleRate, blockSize, error);
    }

    std::unique_ptr<juce::AudioPluginInstance> createPreparedInstance (const juce::AudioChannelSet& output)
    {
        auto plugin = createInstance();
        if (plugin == nullptr)
            return nullptr;

        juce::AudioProcessor::BusesLayout layout;
        layout.outputBuses.add (output);
        if (! plugin->setBusesLayout (layout))
            return nullptr;

        plugin->prepareToPlay (sampleRate, blockSize);
        return plugin;
    }

    void pumpMessages (int milliseconds)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
    }

    juce::HostedAudioProcessorParameter* parameter (juce::AudioPluginInstance& plugin, int index)
    {
        return dynamic_cast<juce::HostedAudioProcessorParameter*> (plugin.getParameters()[index]);
    }

    juce::AudioBuffer<float> render (juce::AudioPluginInstance& plugin, int numSamples, int note)
    {
        const int numChannels = plugin.getTotalNumOutputChannels();
        juce::AudioBuffer<float> output (numChannels, numSamples);
        juce::AudioBuffer<float> block (numChannels, blockSize);
        juce::MidiBuffer midi;

        for (int start = 0; start < numSamples; start += blockSize)
        {
            midi.clear();
            if (start == 0 && note >= 0)
                midi.addEvent (juce::MidiMessage::noteOn (1, note, static_cast<juce::uint8> (100)), 0);

            block.clear();
            plugin.processBlock (block, midi);

            const int count = std::min (blockSize, numSamples - start);
            for (int channel = 0; channel < numChannels; ++channel)
                output.copyFrom (channel, start, block, channel, 0, count);
        }

        return output;
    }

    void settle (juce::AudioPluginInstance& plugin)
    {
        render (plugin, 4 * blockSize);
        pumpMessages (50);
    }

    EditorWindow::EditorWindow (juce::AudioProcessorEditor& editor)
    {
        addAndMakeVisible (editor);
        setSize (editor.getWidth(), editor.getHeight());
        addToDesktop (0);
        setVisible (true);
    }

    EditorWindow::~EditorWindow()
    {
        removeAllChildren();
    }

    juce::uint32 vst3ParameterID (const juce::String& stringID)
    {
        juce::uint32 hash = 0;
        for (const auto character : stringID)
            hash = hash * 31u + static_cast<juce::uint32> (character);

        return hash & 0x7fffffffu;
    }
}
