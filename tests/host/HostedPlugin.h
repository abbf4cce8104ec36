#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <optional>

// Loading and driving the built bundle through JUCE's VST3 hosting, the way a
// host does: scan the bundle, create an instance, prepare it and call
// processBlock on it. Everything here runs on the message thread unless said.
namespace host
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;
    constexpr int numPluginParameters = 23;

    juce::File bundle();

    // The bundle's one plug-in type, as a host's scan reports it.
    std::optional<juce::PluginDescription> describePlugin();

    // A new instance, not yet prepared; null when loading failed.
    std::unique_ptr<juce::AudioPluginInstance> createInstance();

    // A new instance with the given main output, prepared at 48 kHz for
    // 512-sample blocks.
    std::unique_ptr<juce::AudioPluginInstance> createPreparedInstance (const juce::AudioChannelSet& output = juce::AudioChannelSet::stereo());

    // Runs the message loop for a while, so the plug-in's and the host's
    // timers and asynchronous updates are handled.
    void pumpMessages (int milliseconds);

    juce::HostedAudioProcessorParameter* parameter (juce::AudioPluginInstance& plugin, int index);

    // Renders numSamples samples in 512-sample blocks. A note (velocity 100,
    // MIDI channel 1) starts at the first sample when note is not negative.
    juce::AudioBuffer<float> render (juce::AudioPluginInstance& plugin, int numSamples, int note = -1);

    // Renders and discards a few blocks of silence, so that parameter changes
    // reach the plug-in and its gain ramps settle.
    void settle (juce::AudioPluginInstance& plugin);

    // A bare top-level window holding a plug-in editor, as a host shows one.
    struct EditorWindow : public juce::Component
    {
        explicit EditorWindow (juce::AudioProcessorEditor& editor);
        ~EditorWindow() override;
    };

    // The VST3 numeric parameter ID the framework derives from a string ID:
    // a 31-multiplier hash with the top bit cleared.
    juce::uint32 vst3ParameterID (const juce::String& stringID);
}
