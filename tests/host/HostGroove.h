#pragma once

#include "HostedPlugin.h"

#include <functional>
#include <vector>

// A short groove for comparing renders: every voice, some twice, inside blocks
// and across their borders, with automation, played through a hosted plug-in
// in 512-sample blocks.
namespace host
{
    // Parameter indices: three per voice (level, tune, decay), then drive and volume.
    constexpr int driveIndex = 3 * numVoices;
    constexpr int volumeIndex = driveIndex + 1;

    struct Note
    {
        int sample;
        int key;
        int velocity;
    };

    extern const std::vector<Note> groove;
    constexpr int grooveLength = 16 * blockSize;

    // Renders numSamples in 512-sample blocks with the notes at their samples;
    // beforeBlock runs before each block with the block's number.
    juce::AudioBuffer<float> play (juce::AudioPluginInstance& plugin, int numSamples, const std::vector<Note>& notes,
                                   const std::function<void (int)>& beforeBlock = {});

    // Automation during the groove, the same for every instance it is given:
    // levels, a tune, a decay, the drive and the volume move at a few blocks.
    void moveParameters (const std::vector<juce::AudioPluginInstance*>& plugins, int block);
}
