#pragma once

#include "PluginProcessor.h"

// OSK ZABRO with every voice on an output of its own: the first output bus,
// "Mix", carries what OSK ZABRO plays; the seven after it carry one voice each
// (its level, its stereo weights in the mix and the volume's gain, without the
// drive). The parameters, programs, state and editor are OSK ZABRO's.
class ZabroMultiProcessor : public ZabroProcessor
{
public:
    ZabroMultiProcessor();

    const juce::String getName() const override;

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    // Output bus names, in bus order: the mix, then the voices by voice index.
    static constexpr const char* busName[1 + Drum::numVoices] { "Mix", "Kick", "Snare", "Clap", "Closed Hat", "Open Hat", "Tom", "Rim" };

private:
    static BusesProperties busesProperties();

    DrumEngine::Outputs engineOutputs (juce::AudioBuffer<float>& buffer) noexcept override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZabroMultiProcessor)
};
