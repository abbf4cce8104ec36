#include "DrumEngine.h"

#include "dsp/BiquadBank.h"

#include <limits>

namespace
{
    constexpr double volumeRampSeconds = 0.02;
    constexpr int volumeChunkLength = 64;  // gains of a running volume ramp taken at a time
    constexpr int maxOutputChannels = 2 * (1 + Drum::numVoices);

    // The voice a General MIDI percussion key plays; -1 for a key that plays nothing.
    int voiceForNote (int note) noexcept
    {
        for (int voice = 0; voice < Drum::numVoices; ++voice)
            if (Drum::generalMidiKey[voice] == note)
                return voice;
        return -1;
    }

    // The output's channels, left first; returns how many there are.
    int channelsOf (const DrumEngine::Output& output, float** channels) noexcept
    {
        int count = 0;
        if (output.left != nullptr)
        {
            channels[count++] = output.left;
            if (output.right != nullptr)
                channels[count++] = output.right;
        }
        return count;
    }

    // Every channel of every output: the mix's first.
    int channelsOf (const DrumEngine::Outputs& outputs, float** channels) noexcept
    {
        int count = channelsOf (outputs.mix, channels);
        for (const auto& voice : outputs.voices)
            count += channelsOf (voice, channels + count);
        return count;
    }
}

int DrumEngine::Outputs::numChannels() const noexcept
{
    float* channels[maxOutputChannels];
    return channelsOf (*this, channels);
}

DrumEngine::DrumEngine (const ParameterSources& sources) noexcept
    : parameters (sources)
{
    forgetAppliedSettings();
}

void DrumEngine::prepare (double sampleRate) noexcept
{
    forEachVoice ([sampleRate] (auto& voice) { voice.prepare (sampleRate); });
    saturator.prepare (sampleRate);
    volumeSmoother.reset (sampleRate, volumeRampSeconds);
    forgetAppliedSettings();
}

void DrumEngine::process (const Outputs& outputs, int numSamples, const juce::MidiBuffer& midi) noexcept
{
    // The mix's channels come first, so the drive can take them alone.
    float* channels[maxOutputChannels];
    const int numMixChannels = channelsOf (outputs.mix, channels);
    const int numChannels = channelsOf (outputs, channels);
    for (int ch = 0; ch < numChannels; ++ch)
        juce::FloatVectorOperations::clear (channels[ch], numSamples);

    updateVoices();
    takeAuditionRequests();

    if (outputs.mix.left != nullptr)
    {
        int position = 0;

        for (const auto event : midi)
        {
            if (event.samplePosition >= numSamples)
                break;

            const int eventPosition = std::max (event.samplePosition, position);
            renderVoices (outputs, position, eventPosition);
            position = eventPosition;
            handleMidiEvent (event.data, event.numBytes);
        }

        renderVoices (outputs, position, numSamples);
    }

    applyMasterStage (channels, numMixChannels, numChannels, numSamples);
}

// A voice whose tune and decay have not changed since its last setup keeps
// the pitches, multipliers and filter coefficients it has.
void DrumEngine::updateVoices() noexcept
{
    int index = 0;
    forEachVoice ([this, &index] (auto& voice)
    {
        const auto v = static_cast<size_t> (index++);
        const float tune = parameters.tune[v]->load (std::memory_order_relaxed);
        const float decay = parameters.decay[v]->load (std::memory_order_relaxed);

        if (tune != appliedTune[v] || decay != appliedDecay[v])
        {
            voice.setParameters (tune, decay);
            appliedTune[v] = tune;
            appliedDecay[v] = decay;
        }
    });
}

void DrumEngine::forgetAppliedSettings() noexcept
{
    appliedTune.fill (std::numeric_limits<float>::quiet_NaN());
    appliedDecay.fill (std::numeric_limits<float>::quiet_NaN());
}

void DrumEngine::takeAuditionRequests() noexcept
{
    for (int voice = 0; voice < Drum::numVoices; ++voice)
    {
        const int request = pendingTriggers[static_cast<size_t> (voice)].exchange (0);
        if (request > 0)
            triggerVoice (voice, static_cast<float> (request) / 127.0f);
    }
}

// Reads the raw bytes of the event: copying it into a MidiMessage would take
// heap memory for a long system-exclusive message.
void DrumEngine::handleMidiEvent (const juce::uint8* data, int numBytes) noexcept
{
    if (numBytes < 3 || (data[0] & 0xF0) != 0x90 || data[2] == 0)
        return;

    const int voice = voiceForNote (data[1]);
    if (voice >= 0)
        triggerVoice (voice, static_cast<float> (data[2]) * (1.0f / 127.0f));
}

void DrumEngine::triggerVoice (int voice, float velocity) noexcept
{
    switch (voice)
    {
        case Drum::kick:      kick.strike (velocity); break;
        case Drum::snare:     snare.strike (velocity); break;
        case Drum::clap:      clap.strike (velocity); break;
        case Drum::closedHat: openHat.choke(); closedHat.strike (velocity); break;
        case Drum::openHat:   openHat.strike (velocity); break;
        case Drum::tom:       tom.strike (velocity); break;
        case Drum::rim:       rim.strike (velocity); break;
        default: break;
    }
}

void DrumEngine::requestAudition (int voice) noexcept
{
    if (voice >= 0 && voice < Drum::numVoices)
        pendingTriggers[static_cast<size_t> (voice)].exchange (auditionVelocity);
}

// The voices render stretches of up to maxChunkLength samples, each voice the
// whole stretch at a time, and the stretch is then mixed and handed out.
void DrumEngine::renderVoices (const Outputs& outputs, int start, int end) noexcept
{
    ChunkOutputs chunk;
    for (int chunkStart = start; chunkStart < end; chunkStart += maxChunkLength)
    {
        const int length = std::min (maxChunkLength, end - chunkStart);
        const bool silent = isEveryVoiceSilent();
        renderChunk (chunk, length);

        // Silent voices leave the cleared outputs as they are.
        if (silent)
            continue;

        float levels[Drum::numVoices];
        readLevels (levels);
        mixChunk (chunk, levels, outputs.mix, chunkStart, length);

        for (int voice = 0; voice < Drum::numVoices; ++voice)
            if (outputs.voices[static_cast<size_t> (voice)].left != nullptr)
                writeVoiceChunk (chunk[voice], levels[voice], voice, outputs.voices[static_cast<size_t> (voice)], chunkStart, length);
    }
}

bool DrumEngine::isEveryVoiceSilent() const noexcept
{
    return kick.isSilent() && snare.isSilent() && clap.isSilent() && closedHat.isSilent()
        && openHat.isSilent() && tom.isSilent() && rim.isSilent();
}

// Every voice but the tom feeds a filter. The voices first make their filter
// inputs, the six filters then run side by side, and the voices finish their
// outputs from the filtered signals.
void DrumEngine::renderChunk (ChunkOutputs& chunk, int numSamples) noexcept
{
    constexpr int numFilters = 6;
    float inputs[numFilters][chunkCapacity], filtered[numFilters][chunkCapacity];

    kick.renderFilterInput (inputs[0], numSamples);
    snare.renderFilterInput (inputs[1], numSamples);
    clap.renderFilterInput (inputs[2], numSamples);
    rim.renderFilterInput (inputs[5], numSamples);

    // The hats' oscillators step inside the filters' loop: their inputs
    // (rows 3 and 4) are made there, sample by sample.
    HatVoice::OscillatorPair hats (closedHat, openHat);
    const auto source = [&inputs, &hats] (int i, float* x) __attribute__ ((always_inline))
    {
        x[0] = inputs[0][i];
        x[1] = inputs[1][i];
        x[2] = inputs[2][i];
        hats.next (x[3], x[4]);
        x[5] = inputs[5][i];
    };

    Biquad* const sections[numFilters] { &kick.filter(), &snare.filter(), &clap.filter(),
                                         &closedHat.filter(), &openHat.filter(), &rim.filter() };
    float* const sectionOutputs[numFilters] { chunk[Drum::kick], filtered[1], filtered[2], filtered[3], filtered[4], filtered[5] };
    BiquadBank::process (sections, source, sectionOutputs, numSamples);
    hats.store();

    snare.renderOutput (filtered[1], chunk[Drum::snare], numSamples);
    clap.renderOutput (filtered[2], chunk[Drum::clap], numSamples);
    closedHat.renderOutput (filtered[3], chunk[Drum::closedHat], numSamples);
    openHat.renderOutput (filtered[4], chunk[Drum::openHat], numSamples);
    rim.renderOutput (filtered[5], chunk[Drum::rim], numSamples);
    tom.render (chunk[Drum::tom], numSamples);
}

// Levels are read once per stretch.
void DrumEngine::readLevels (float* levels) const noexcept
{
    for (int voice = 0; voice < Drum::numVoices; ++voice)
        levels[voice] = parameters.level[static_cast<size_t> (voice)]->load (std::memory_order_relaxed);
}

void DrumEngine::mixChunk (const ChunkOutputs& chunk, const float* levels, Output mix, int offset, int numSamples) noexcept
{
    float* const left = mix.left + offset;
    float* const right = mix.right != nullptr ? mix.right + offset : nullptr;

    for (int i = 0; i < numSamples; ++i)
    {
        const float k = chunk[Drum::kick][i] * levels[Drum::kick];
        const float s = chunk[Drum::snare][i] * levels[Drum::snare];
        const float c = chunk[Drum::clap][i] * levels[Drum::clap];
        const float ch = chunk[Drum::closedHat][i] * levels[Drum::closedHat];
        const float oh = chunk[Drum::openHat][i] * levels[Drum::openHat];
        const float t = chunk[Drum::tom][i] * levels[Drum::tom];
        const float r = chunk[Drum::rim][i] * levels[Drum::rim];

        left[i] = k + s + c + leftWeight[Drum::closedHat] * ch + leftWeight[Drum::openHat] * oh + t + r;
        if (right != nullptr)
            right[i] = k + s + c + ch + oh + t + rightWeight[Drum::rim] * r;
    }
}

// The voice's own share of the mix: the terms the mix sums, sample for sample.
void DrumEngine::writeVoiceChunk (const float* voiceChunk, float level, int voice, Output destination, int offset, int numSamples) noexcept
{
    const float left = leftWeight[voice], right = rightWeight[voice];

    for (int i = 0; i < numSamples; ++i)
        destination.left[offset + i] = left * (voiceChunk[i] * level);

    if (destination.right != nullptr)
        for (int i = 0; i < numSamples; ++i)
            destination.right[offset + i] = right * (voiceChunk[i] * level);
}

// The drive shapes the mix alone; the volume's gain, one per sample frame, is
// the same for the mix and every voice output.
void DrumEngine::applyMasterStage (float* const* channels, int numMixChannels, int numChannels, int numSamples) noexcept
{
    saturator.setDrive (parameters.drive->load (std::memory_order_relaxed));
    saturator.process (channels, numMixChannels, numSamples);

    volumeSmoother.setTargetValue (juce::Decibels::decibelsToGain (parameters.volume->load (std::memory_order_relaxed)));
    applyVolume (channels, numChannels, numSamples);

    lastMixPeak = 0.0f;
    for (int ch = 0; ch < numMixChannels && numSamples > 0; ++ch)
    {
        const auto range = juce::FloatVectorOperations::findMinAndMax (channels[ch], numSamples);
        lastMixPeak = juce::jmax (lastMixPeak, juce::jmax (range.getStart(), -range.getStart(), range.getEnd(), -range.getEnd()));
    }
}

void DrumEngine::applyVolume (float* const* channels, int numChannels, int numSamples) noexcept
{
    if (! volumeSmoother.isSmoothing())
    {
        for (int ch = 0; ch < numChannels; ++ch)
            juce::FloatVectorOperations::multiply (channels[ch], volumeSmoother.getTargetValue(), numSamples);
        return;
    }

    float gains[volumeChunkLength];
    for (int start = 0; start < numSamples; start += volumeChunkLength)
    {
        const int length = std::min (volumeChunkLength, numSamples - start);
        for (int i = 0; i < length; ++i)
            gains[i] = volumeSmoother.getNextValue();
        for (int ch = 0; ch < numChannels; ++ch)
            juce::FloatVectorOperations::multiply (channels[ch] + start, gains, length);
    }
}
