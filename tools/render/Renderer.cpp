/*
 * Sets up a plugin processor from the command line's choices and plays a MIDI sequence through it
 * offline, handing the audio to a callback block by block. Kit values and --set values share one
 * range-checked path, and faults leave as RenderError. Settings have to be applied before render()
 * is called, since render() only fixes the bus layout, prepares the processor and runs it.
 */
#include "Renderer.h"

#include "state/KitFile.h"
#include "MidiBlock.h"
#include "Presets.h"
#include "RenderOptions.h"

namespace
{
    int findPreset (const juce::String& nameOrNumber)
    {
        const auto& presets = Presets::getFactoryPresets();
        const auto count = static_cast<int> (presets.size());

        // The lowest index that matches by name or number wins. Numbers are compared as text, so
        // "2" finds the third preset, while "02" matches only a preset of that name.
        for (int i = 0; i < count; ++i)
            if (presets[static_cast<size_t> (i)].name.equalsIgnoreCase (nameOrNumber.trim())
                || nameOrNumber.trim() == juce::String (i))
                return i;

        juce::StringArray names;
        for (int i = 0; i < count; ++i)
            names.add (juce::String (i) + " \"" + presets[static_cast<size_t> (i)].name + "\"");

        throw RenderError ("unknown preset '" + nameOrNumber + "' (choose " + names.joinIntoString (", ") + ")");
    }

    void setParameter (ZabroProcessor& processor, const juce::String& id, double value)
    {
        auto* parameter = processor.apvts.getParameter (id);
        if (parameter == nullptr)
            throw RenderError ("unknown parameter '" + id + "' (see --help)");

        // Checked in the parameter's own units, both ends included, because setValueNotifyingHost
        // takes a position from 0 to 1.
        const auto& range = parameter->getNormalisableRange();
        if (value < range.start || value > range.end)
            throw RenderError ("--set " + id + ": " + juce::String (value) + " is outside the range "
                               + juce::String (range.start) + " to " + juce::String (range.end));

        parameter->setValueNotifyingHost (range.convertTo0to1 (static_cast<float> (value)));
    }

    // Rounds to the nearest sample, so 0.0001 s at 44100 Hz (4.41) gives 4. Times before zero are
    // held at 0.
    juce::int64 samplePosition (double seconds, double sampleRate)
    {
        return juce::jmax<juce::int64> (0, std::llround (seconds * sampleRate));
    }
}

Kit loadKitFile (const juce::File& file)
{
    auto result = KitFile::read (file);
    if (! result.kit.has_value())
        throw RenderError (file.getFileName() + ": " + result.error);
    return *result.kit;
}

void applySettings (ZabroProcessor& processor, const RenderOptions& options, const std::optional<Kit>& kit)
{
    if (options.preset.isNotEmpty())
        processor.setCurrentProgram (findPreset (options.preset));

    // The kit's values take the path of --set, so that a kit and the same
    // values given with --set render alike.
    if (kit.has_value())
        for (int index = 0; index < Params::numParameters; ++index)
            setParameter (processor, Params::ids()[index], kit->values[static_cast<size_t> (index)]);

    for (const auto& [id, value] : options.settings)
        setParameter (processor, id, value);
}

void render (ZabroProcessor& processor,
             const juce::MidiMessageSequence& events,
             const RenderFormat& format,
             const std::function<void (const juce::AudioBuffer<float>&)>& consume)
{
    // The layout must be settled before prepareToPlay and before the channels of all output buses
    // are counted.
    auto layout = processor.getBusesLayout();
    for (auto& output : layout.outputBuses)
        output = juce::AudioChannelSet::canonicalChannelSet (format.channels);
    if (! processor.setBusesLayout (layout))
        throw RenderError ("the processor does not accept " + juce::String (format.channels) + " output channels");

    const int channels = processor.getTotalNumOutputChannels();

    processor.setNonRealtime (true);
    processor.setRateAndBufferSizeDetails (format.sampleRate, format.blockSize);
    processor.prepareToPlay (format.sampleRate, format.blockSize);

    juce::AudioBuffer<float> buffer (channels, format.blockSize);
    MidiBlock midi;

    for (juce::int64 done = 0; done < format.prerollSamples; done += format.blockSize)
    {
        // The last block may be shorter: 1000 samples in blocks of 512 give 512 and 488.
        const auto length = static_cast<int> (juce::jmin<juce::int64> (format.blockSize, format.prerollSamples - done));
        juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), channels, length);
        block.clear();
        processor.processBlock (block, midi.events());
    }

    // Carried from block to block, so no event is sent twice. This relies on the events being
    // sorted by time, as the loop below stops at the first one due in a later block.
    int nextEvent = 0;

    for (juce::int64 start = 0; start < format.totalSamples; start += format.blockSize)
    {
        const auto length = static_cast<int> (juce::jmin<juce::int64> (format.blockSize, format.totalSamples - start));
        const auto end = start + length;

        midi.clear();
        for (; nextEvent < events.getNumEvents(); ++nextEvent)
        {
            const auto& message = events.getEventPointer (nextEvent)->message;
            const auto position = samplePosition (message.getTimeStamp(), format.sampleRate);
            if (position >= end)
                break;

            // The offset counts from the block's start: with blocks of 64, sample 100 is offset 36
            // of the second block.
            if (! message.isMetaEvent())
                midi.add (message, static_cast<int> (position - start));
        }

        juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), channels, length);
        processor.processBlock (block, midi.events());
        consume (block);
    }

    processor.releaseResources();
}
