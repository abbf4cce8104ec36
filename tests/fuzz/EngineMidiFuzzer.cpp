// MIDI into the engine: raw event bytes of any length (system-exclusive
// messages among them) at any sample position, in blocks of any size up to
// the one prepared for, through OSK ZABRO or OSK ZABRO Multi, with parameter
// changes between blocks. processBlock must neither allocate nor lock, and
// every sample it writes must be finite.

#include "FuzzInput.h"
#include "FuzzFramework.h"
#include "FuzzRequire.h"
#include "FuzzTarget.h"
#include "RealtimeCallCounter.h"
#include "ZabroMultiProcessor.h"

#include <memory>

namespace
{
    constexpr double sampleRates[] { 22050.0, 44100.0, 48000.0, 96000.0, 192000.0 };
    constexpr int maxBlocks = 64;
    constexpr int maxEventsPerBlock = 32;
    constexpr std::size_t maxEventBytes = 1024;

    std::unique_ptr<ZabroProcessor> makeProcessor (FuzzInput& input)
    {
        const auto choice = input.take<std::uint8_t>();
        std::unique_ptr<ZabroProcessor> processor;
        if ((choice & 1) != 0)
            processor = std::make_unique<ZabroMultiProcessor>();
        else
            processor = std::make_unique<ZabroProcessor>();

        // Mono outputs, or the main output alone.
        auto layout = processor->getBusesLayout();
        for (int bus = 0; bus < layout.outputBuses.size(); ++bus)
            if ((choice & 2) != 0)
                layout.outputBuses.getReference (bus) = juce::AudioChannelSet::mono();
            else if ((choice & 4) != 0 && bus > 0)
                layout.outputBuses.getReference (bus) = juce::AudioChannelSet::disabled();
        processor->setBusesLayout (layout);
        return processor;
    }

    juce::MidiBuffer makeEvents (FuzzInput& input, int blockLength)
    {
        juce::MidiBuffer midi;
        const auto count = input.takeInRange (0, maxEventsPerBlock);
        for (int i = 0; i < count && ! input.isEmpty(); ++i)
        {
            // Mostly inside the block, sometimes just outside it.
            const auto position = input.takeInRange (-2, blockLength + 1);
            std::size_t length = 0;
            const auto* bytes = input.takeBytes (input.take<std::uint8_t>() < 224 ? 3 : maxEventBytes, length);

            // A host's event has at least a status byte, which MidiBuffer reads in any case.
            if (length > 0)
                midi.addEvent (bytes, static_cast<int> (length), position);
        }
        return midi;
    }

    void changeParameter (FuzzInput& input, ZabroProcessor& processor)
    {
        const auto& parameters = processor.getParameters();
        auto* parameter = parameters[input.takeInRange (0, parameters.size() - 1)];
        parameter->setValueNotifyingHost (static_cast<float> (input.take<std::uint16_t>()) / 65535.0f);
    }
}

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    startFrameworkForFuzzing();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    FuzzInput input (data, size);
    const auto processor = makeProcessor (input);
    const auto sampleRate = sampleRates[input.takeInRange (0, static_cast<int> (std::size (sampleRates)) - 1)];
    const auto maxBlockLength = input.takeInRange (1, 4096);

    processor->setRateAndBufferSizeDetails (sampleRate, maxBlockLength);
    processor->prepareToPlay (sampleRate, maxBlockLength);
    juce::AudioBuffer<float> buffer (processor->getTotalNumOutputChannels(), maxBlockLength);

    for (int block = 0; block < maxBlocks && ! input.isEmpty(); ++block)
    {
        if ((input.take<std::uint8_t>() & 7) == 0)
            changeParameter (input, *processor);

        const auto length = input.takeInRange (0, maxBlockLength);
        auto midi = makeEvents (input, length);
        juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), length);

        const ScopedRealtimeCallCount count;
        processor->processBlock (view, midi);
        fuzzRequire (count.allocations() == 0, "processBlock allocates nothing");
        fuzzRequire (count.locks() == 0, "processBlock locks nothing");
        fuzzRequire (areSamplesFinite (view, length), "every sample is finite");
    }

    processor->releaseResources();
    return 0;
}
