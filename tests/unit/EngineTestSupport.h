#pragma once

#include "dsp/Drum.h"
#include "Params.h"
#include "PluginProcessor.h"
#include "ProcessorTestSupport.h"

#include <algorithm>
#include <cmath>
#include <vector>

// Drives a ZabroProcessor the way a host does: MIDI notes at sample positions,
// rendered block by block.
namespace engine
{
    struct Note
    {
        int position;  // sample position counted from the start of the render
        int key;
        int velocity = 100;
        int channel = 1;
    };

    inline constexpr int keyOf[Drum::numVoices] { 36, 38, 39, 42, 46, 45, 37 };  // by voice index

    // The notes of [from, to), at positions relative to `from`.
    inline juce::MidiBuffer midiFor (const std::vector<Note>& notes, int from, int to)
    {
        juce::MidiBuffer midi;
        for (const auto& note : notes)
            if (note.position >= from && note.position < to)
                midi.addEvent (juce::MidiMessage::noteOn (note.channel, note.key, static_cast<juce::uint8> (note.velocity)),
                               note.position - from);
        return midi;
    }

    class Rig
    {
    public:
        static constexpr double notPrepared = 0.0;

        explicit Rig (double sampleRate = 44100.0, int numChannels = 2)
            : channels (numChannels)
        {
            if (numChannels == 1)
            {
                juce::AudioProcessor::BusesLayout mono;
                mono.outputBuses.add (juce::AudioChannelSet::mono());
                processor.setBusesLayout (mono);
            }

            if (sampleRate > 0.0)
                processor.prepareToPlay (sampleRate, 512);
        }

        void set (const juce::String& id, float value) { setPlainValue (processor, id, value); }
        float get (const juce::String& id) { return plainValue (processor, id); }

        void setEveryVoice (juce::String (*idOf) (int), float value)
        {
            for (int voice = 0; voice < Drum::numVoices; ++voice)
                set (idOf (voice), value);
        }

        // One block with the MIDI given.
        juce::AudioBuffer<float> block (int numSamples, juce::MidiBuffer& midi)
        {
            juce::AudioBuffer<float> buffer (channels, numSamples);
            processor.processBlock (buffer, midi);
            return buffer;
        }

        juce::AudioBuffer<float> block (int numSamples)
        {
            juce::MidiBuffer none;
            return block (numSamples, none);
        }

        // numSamples in blocks of blockSize, each block getting the notes that fall into it.
        juce::AudioBuffer<float> render (int numSamples, const std::vector<Note>& notes = {}, int blockSize = 512)
        {
            juce::AudioBuffer<float> out (channels, numSamples);
            for (int start = 0; start < numSamples; start += blockSize)
            {
                const int n = std::min (blockSize, numSamples - start);
                auto midi = midiFor (notes, start, start + n);
                const auto part = block (n, midi);
                for (int ch = 0; ch < channels; ++ch)
                    out.copyFrom (ch, start, part, ch, 0, n);
            }
            return out;
        }

        // Silence until the 20 ms drive and volume ramps of a fresh preparation are over.
        void settle() { render (2048); }

        float meter() const { return processor.getModel().meterValues()[1].load(); }

        ZabroProcessor processor;
        const int channels;
    };

    // A rig whose ramps are over, so that silence comes out as exact zeros.
    struct SettledRig : Rig
    {
        explicit SettledRig (double sampleRate = 44100.0, int numChannels = 2)
            : Rig (sampleRate, numChannels)
        {
            settle();
        }
    };

    // Index of the first sample frame, from `from` on, where the channels the two
    // buffers share differ; -1 if they agree over their common length.
    inline int firstDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int from = 0)
    {
        const int n = std::min (a.getNumSamples(), b.getNumSamples());
        const int channels = std::min (a.getNumChannels(), b.getNumChannels());
        for (int i = from; i < n; ++i)
            for (int ch = 0; ch < channels; ++ch)
                if (! (a.getSample (ch, i) == b.getSample (ch, i)))
                    return i;
        return -1;
    }

    inline bool isSilentFrom (const juce::AudioBuffer<float>& buffer, int from, int to)
    {
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            for (int i = from; i < to; ++i)
                if (buffer.getSample (ch, i) != 0.0f)
                    return false;
        return true;
    }
}
