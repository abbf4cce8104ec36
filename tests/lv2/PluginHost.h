#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <vector>

// Loads the built LV2 bundle with JUCE's LV2 hosting (lilv underneath, with
// the features a host offers: urid:map, options, boundedBlockLength) and the
// built VST3 bundle with JUCE's VST3 hosting, so both formats can be driven
// the same way from one program. Everything here runs on the message thread.
namespace lv2host
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;

    // The folder that holds the built .lv2 bundle, and the plug-in's URI;
    // the same for OSK ZABRO Multi.
    juce::File lv2Folder();
    juce::String lv2Uri();
    juce::File multiLv2Folder();
    juce::String multiLv2Uri();

    // The property URI under which the LV2 plug-in publishes a parameter, and
    // the ID that JUCE's LV2 hosting gives the hosted parameter ("des:" and
    // that URI).
    juce::String propertyUri (const juce::String& parameterID);
    juce::String hostedParameterID (const juce::String& parameterID);

    // New instances, prepared at 48 kHz for 512-sample blocks with the
    // outputs they come with (one stereo output for OSK ZABRO, eight for the
    // Multi); null when loading failed.
    std::unique_ptr<juce::AudioPluginInstance> createLv2Instance();
    std::unique_ptr<juce::AudioPluginInstance> createVst3Instance();
    std::unique_ptr<juce::AudioPluginInstance> createMultiLv2Instance();
    std::unique_ptr<juce::AudioPluginInstance> createMultiVst3Instance();

    struct Note
    {
        int sample;
        int key;
        int velocity;
    };

    // Renders numSamples samples in 512-sample blocks, each note at its sample.
    juce::AudioBuffer<float> render (juce::AudioPluginInstance& plugin, int numSamples, const std::vector<Note>& notes = {});

    // Runs one silent block. Values changed on either side reach the other
    // within it: JUCE's LV2 hosting sends the host's changes into the block's
    // atom input and applies the plug-in's reports from its atom output
    // before processBlock returns.
    void exchangeValues (juce::AudioPluginInstance& plugin);

    // A hosted LV2 parameter's value in its own units, and its range. JUCE
    // shows an LV2 property's plain value as its text.
    float plainValue (const juce::AudioProcessorParameter& parameter);
    juce::Range<float> plainRange (const juce::AudioProcessorParameter& parameter);
    float plainDefault (const juce::AudioProcessorParameter& parameter);

    // Sets a hosted LV2 parameter to a value in its own units.
    void setPlainValue (juce::AudioProcessorParameter& parameter, float value);
}
