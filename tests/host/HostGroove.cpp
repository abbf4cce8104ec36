/*
 * Plays a list of timed notes through a plug-in offline and joins the rendered blocks into one
 * buffer. Note positions count from the start of the render; play turns them into offsets inside
 * each block. moveParameters acts on fixed block numbers, so it can serve as play's beforeBlock
 * callback, whose changes come before that block is processed. The plug-in must already be
 * prepared for blocks of blockSize.
 */
#include "HostGroove.h"

namespace host
{
    // Samples 1023 and 1024 are the last of block 1 and the first of block 2.
    const std::vector<Note> groove {
        { 0, 36, 127 }, { 300, 42, 80 }, { 1023, 38, 100 }, { 1024, 46, 90 }, { 2000, 39, 110 },
        { 2600, 45, 70 }, { 3100, 37, 127 }, { 4500, 36, 60 }, { 5000, 42, 127 }, { 6100, 38, 50 },
        { 7000, 45, 120 }, { 7600, 39, 64 }, { 7700, 37, 90 },
    };

    juce::AudioBuffer<float> play (juce::AudioPluginInstance& plugin, int numSamples, const std::vector<Note>& notes,
                                   const std::function<void (int)>& beforeBlock)
    {
        const int numChannels = plugin.getTotalNumOutputChannels();
        juce::AudioBuffer<float> output (numChannels, numSamples);
        juce::AudioBuffer<float> block (numChannels, blockSize);
        juce::MidiBuffer midi;

        for (int start = 0; start < numSamples; start += blockSize)
        {
            if (beforeBlock)
                beforeBlock (start / blockSize);

            midi.clear();
            // Sample 2600 falls in block 5, which starts at 2560, so its event gets offset 40.
            for (const auto& note : notes)
                if (note.sample >= start && note.sample < start + blockSize)
                    midi.addEvent (juce::MidiMessage::noteOn (1, note.key, static_cast<juce::uint8> (note.velocity)), note.sample - start);

            // processBlock works in place, so the previous block's output would otherwise be its
            // input.
            block.clear();
            plugin.processBlock (block, midi);

            // The plug-in gets full blocks even at the end; for 1000 samples, the second block
            // contributes only 488.
            const int count = std::min (blockSize, numSamples - start);
            for (int channel = 0; channel < numChannels; ++channel)
                output.copyFrom (channel, start, block, channel, 0, count);
        }

        return output;
    }

    void moveParameters (const std::vector<juce::AudioPluginInstance*>& plugins, int block)
    {
        const auto set = [&plugins] (int index, float value)
        {
            for (auto* plugin : plugins)
                parameter (*plugin, index)->setValue (value);
        };

        if (block == 3) { set (3, 0.3f); set (driveIndex, 0.7f); }
        if (block == 7) { set (3 * 4 + 1, 0.9f); set (volumeIndex, 0.6f); }
        if (block == 11) { set (0, 1.0f); set (2, 0.2f); set (driveIndex, 0.0f); set (volumeIndex, 0.85f); }
    }
}
