#include "ZabroMultiProcessor.h"

namespace
{
    constexpr int numBuses = 1 + Drum::numVoices;

    bool isMonoOrStereo (const juce::AudioChannelSet& set)
    {
        return set == juce::AudioChannelSet::mono() || set == juce::AudioChannelSet::stereo();
    }
}

juce::AudioProcessor::BusesProperties ZabroMultiProcessor::busesProperties()
{
    BusesProperties buses;
    for (const auto* name : busName)
        buses.addBus (false, name, juce::AudioChannelSet::stereo(), true);
    return buses;
}

ZabroMultiProcessor::ZabroMultiProcessor()
    : ZabroProcessor (busesProperties())
{
}

const juce::String ZabroMultiProcessor::getName() const { return "OSK ZABRO Multi"; }

// The mix is mono or stereo; a host may also switch off a voice's output.
bool ZabroMultiProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    if (! layouts.inputBuses.isEmpty() || layouts.outputBuses.size() != numBuses)
        return false;

    if (! isMonoOrStereo (layouts.outputBuses.getReference (0)))
        return false;

    for (int bus = 1; bus < numBuses; ++bus)
    {
        const auto& set = layouts.outputBuses.getReference (bus);
        if (! set.isDisabled() && ! isMonoOrStereo (set))
            return false;
    }

    return true;
}

// Each bus takes the buffer's channels in bus order. A buffer with fewer
// channels than the layout leaves the buses it cannot hold (wholly or in part)
// without their missing channels.
DrumEngine::Outputs ZabroMultiProcessor::engineOutputs (juce::AudioBuffer<float>& buffer) noexcept
{
    DrumEngine::Outputs outputs;
    const int available = buffer.getNumChannels();
    int first = 0;

    for (int bus = 0; bus < numBuses; ++bus)
    {
        const int width = std::min (getChannelCountOfBus (false, bus), std::max (0, available - first));
        auto& output = bus == 0 ? outputs.mix : outputs.voices[static_cast<size_t> (bus - 1)];

        if (width > 0)
            output.left = buffer.getWritePointer (first);
        if (width > 1)
            output.right = buffer.getWritePointer (first + 1);

        first += getChannelCountOfBus (false, bus);
    }

    return outputs;
}
