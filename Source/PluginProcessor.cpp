#include "PluginProcessor.h"

#include "Params.h"
#include "PluginEditor.h"
#include "Presets.h"
#include "StateGuard.h"
#include "dsp/BiquadBank.h"

namespace
{
    constexpr float hatLeftWeight = 0.75f;  // both hats sit a little right of centre
    constexpr float rimRightWeight = 0.8f;  // the rim sits a little left of centre
    constexpr double tailSeconds = 2.0;
    constexpr double volumeRampSeconds = 0.02;
    constexpr int volumeChunkLength = 64;  // gains of a running volume ramp taken at a time

    // General MIDI percussion keys; -1 for a key that plays nothing.
    int voiceForNote (int note) noexcept
    {
        switch (note)
        {
            case 36: return Drum::kick;
            case 37: return Drum::rim;
            case 38: return Drum::snare;
            case 39: return Drum::clap;
            case 42: return Drum::closedHat;
            case 45: return Drum::tom;
            case 46: return Drum::openHat;
            default: return -1;
        }
    }
}

juce::AudioProcessor::BusesProperties ZabroProcessor::busesProperties()
{
    return BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true);
}

ZabroProcessor::ZabroProcessor()
    : juce::AudioProcessor (busesProperties()),
      apvts (*this, nullptr, "PARAMETERS", Params::createLayout())
{
    driveParam = apvts.getRawParameterValue (Params::drive);
    volumeParam = apvts.getRawParameterValue (Params::volume);

    for (int voice = 0; voice < Drum::numVoices; ++voice)
    {
        const auto v = static_cast<size_t> (voice);
        levelParam[v] = apvts.getRawParameterValue (Params::levelID (voice));
        tuneParam[v] = apvts.getRawParameterValue (Params::tuneID (voice));
        decayParam[v] = apvts.getRawParameterValue (Params::decayID (voice));
    }

    forgetAppliedSettings();
}

ZabroProcessor::~ZabroProcessor() = default;

const juce::String ZabroProcessor::getName() const { return "OSK ZABRO"; }

void ZabroProcessor::prepareToPlay (double sampleRate, int)
{
    forEachVoice ([sampleRate] (auto& voice) { voice.prepare (sampleRate); });
    saturator.prepare (sampleRate);
    volumeSmoother.reset (sampleRate, volumeRampSeconds);
    forgetAppliedSettings();
}

void ZabroProcessor::releaseResources() {}

void ZabroProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    const juce::ScopedNoDenormals noDenormals;

    const int numSamples = buffer.getNumSamples();
    const int outs = getTotalNumOutputChannels();

    buffer.clear();
    updateVoices();
    takeAuditionRequests();

    if (buffer.getNumChannels() > 0)
    {
        int position = 0;

        for (const auto event : midi)
        {
            if (event.samplePosition >= numSamples)
                break;

            const int eventPosition = std::max (event.samplePosition, position);
            renderVoices (buffer, position, eventPosition, outs);
            position = eventPosition;
            handleMidiEvent (event.data, event.numBytes);
        }

        renderVoices (buffer, position, numSamples, outs);
    }

    applyMasterStage (buffer, outs);
}

// A voice whose tune and decay have not changed since its last setup keeps
// the pitches, multipliers and filter coefficients it has.
void ZabroProcessor::updateVoices() noexcept
{
    int index = 0;
    forEachVoice ([this, &index] (auto& voice)
    {
        const auto v = static_cast<size_t> (index++);
        const float tune = tuneParam[v]->load (std::memory_order_relaxed);
        const float decay = decayParam[v]->load (std::memory_order_relaxed);

        if (tune != appliedTune[v] || decay != appliedDecay[v])
        {
            voice.setParameters (tune, decay);
            appliedTune[v] = tune;
            appliedDecay[v] = decay;
        }
    });
}

void ZabroProcessor::forgetAppliedSettings() noexcept
{
    appliedTune.fill (std::numeric_limits<float>::quiet_NaN());
    appliedDecay.fill (std::numeric_limits<float>::quiet_NaN());
}

void ZabroProcessor::takeAuditionRequests() noexcept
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
void ZabroProcessor::handleMidiEvent (const juce::uint8* data, int numBytes) noexcept
{
    if (numBytes < 3 || (data[0] & 0xF0) != 0x90 || data[2] == 0)
        return;

    const int voice = voiceForNote (data[1]);
    if (voice >= 0)
        triggerVoice (voice, static_cast<float> (data[2]) * (1.0f / 127.0f));
}

void ZabroProcessor::triggerVoice (int voice, float velocity) noexcept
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

// The voices render stretches of up to maxChunkLength samples, each voice the
// whole stretch at a time, and the stretch is then mixed.
void ZabroProcessor::renderVoices (juce::AudioBuffer<float>& buffer, int start, int end, int outs) noexcept
{
    float* left = buffer.getWritePointer (0);
    float* right = (outs >= 2 && buffer.getNumChannels() >= 2) ? buffer.getWritePointer (1) : nullptr;

    ChunkOutputs outputs;
    for (int chunkStart = start; chunkStart < end; chunkStart += maxChunkLength)
    {
        const int length = std::min (maxChunkLength, end - chunkStart);
        const bool silent = isEveryVoiceSilent();
        renderChunk (outputs, length);

        // Silent voices leave the cleared buffer as it is.
        if (! silent)
            mixChunk (outputs, left + chunkStart, right != nullptr ? right + chunkStart : nullptr, length);
    }
}

bool ZabroProcessor::isEveryVoiceSilent() const noexcept
{
    return kick.isSilent() && snare.isSilent() && clap.isSilent() && closedHat.isSilent()
        && openHat.isSilent() && tom.isSilent() && rim.isSilent();
}

// Every voice but the tom feeds a filter. The voices first make their filter
// inputs, the six filters then run side by side, and the voices finish their
// outputs from the filtered signals.
void ZabroProcessor::renderChunk (ChunkOutputs& outputs, int numSamples) noexcept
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
    float* const sectionOutputs[numFilters] { outputs[Drum::kick], filtered[1], filtered[2], filtered[3], filtered[4], filtered[5] };
    BiquadBank::process (sections, source, sectionOutputs, numSamples);
    hats.store();

    snare.renderOutput (filtered[1], outputs[Drum::snare], numSamples);
    clap.renderOutput (filtered[2], outputs[Drum::clap], numSamples);
    closedHat.renderOutput (filtered[3], outputs[Drum::closedHat], numSamples);
    openHat.renderOutput (filtered[4], outputs[Drum::openHat], numSamples);
    rim.renderOutput (filtered[5], outputs[Drum::rim], numSamples);
    tom.render (outputs[Drum::tom], numSamples);
}

// Levels are read once per stretch.
void ZabroProcessor::mixChunk (const ChunkOutputs& outputs, float* left, float* right, int numSamples) noexcept
{
    float level[Drum::numVoices];
    for (int voice = 0; voice < Drum::numVoices; ++voice)
        level[voice] = levelParam[static_cast<size_t> (voice)]->load (std::memory_order_relaxed);

    for (int i = 0; i < numSamples; ++i)
    {
        const float k = outputs[Drum::kick][i] * level[Drum::kick];
        const float s = outputs[Drum::snare][i] * level[Drum::snare];
        const float c = outputs[Drum::clap][i] * level[Drum::clap];
        const float ch = outputs[Drum::closedHat][i] * level[Drum::closedHat];
        const float oh = outputs[Drum::openHat][i] * level[Drum::openHat];
        const float t = outputs[Drum::tom][i] * level[Drum::tom];
        const float r = outputs[Drum::rim][i] * level[Drum::rim];

        left[i] = k + s + c + hatLeftWeight * ch + hatLeftWeight * oh + t + r;
        if (right != nullptr)
            right[i] = k + s + c + ch + oh + t + rimRightWeight * r;
    }
}

void ZabroProcessor::applyMasterStage (juce::AudioBuffer<float>& buffer, int outs) noexcept
{
    const int numSamples = buffer.getNumSamples();

    saturator.setDrive (driveParam->load (std::memory_order_relaxed));
    saturator.process (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), numSamples);

    volumeSmoother.setTargetValue (juce::Decibels::decibelsToGain (volumeParam->load (std::memory_order_relaxed)));
    applyVolume (buffer, std::min (outs, buffer.getNumChannels()));

    const float peak = numSamples > 0 ? buffer.getMagnitude (0, numSamples) : 0.0f;
    meterValues[1].store (peak, std::memory_order_relaxed);
}

// One gain per sample frame, the same for every channel.
void ZabroProcessor::applyVolume (juce::AudioBuffer<float>& buffer, int gainChannels) noexcept
{
    const int numSamples = buffer.getNumSamples();
    float* const* channels = buffer.getArrayOfWritePointers();

    if (! volumeSmoother.isSmoothing())
    {
        for (int ch = 0; ch < gainChannels; ++ch)
            juce::FloatVectorOperations::multiply (channels[ch], volumeSmoother.getTargetValue(), numSamples);
        return;
    }

    float gains[volumeChunkLength];
    for (int start = 0; start < numSamples; start += volumeChunkLength)
    {
        const int length = std::min (volumeChunkLength, numSamples - start);
        for (int i = 0; i < length; ++i)
            gains[i] = volumeSmoother.getNextValue();
        for (int ch = 0; ch < gainChannels; ++ch)
            juce::FloatVectorOperations::multiply (channels[ch] + start, gains, length);
    }
}

void ZabroProcessor::requestAudition (int voice) noexcept
{
    if (voice >= 0 && voice < Drum::numVoices)
        pendingTriggers[static_cast<size_t> (voice)].exchange (auditionVelocity);
}

double ZabroProcessor::getTailLengthSeconds() const { return tailSeconds; }
bool ZabroProcessor::acceptsMidi() const { return true; }
bool ZabroProcessor::producesMidi() const { return false; }
bool ZabroProcessor::isMidiEffect() const { return false; }

juce::AudioProcessorEditor* ZabroProcessor::createEditor() { return new ZabroEditor (*this); }
bool ZabroProcessor::hasEditor() const { return true; }

int ZabroProcessor::getNumPrograms()
{
    return static_cast<int> (Presets::getFactoryPresets().size());
}

int ZabroProcessor::getCurrentProgram()
{
    return currentProgram.load();
}

void ZabroProcessor::setCurrentProgram (int index)
{
    if (index < 0 || index >= getNumPrograms())
        return;

    currentProgram.store (index);

    for (const auto& [parameterID, value] : Presets::getFactoryPresets()[static_cast<size_t> (index)].values)
        if (auto* parameter = apvts.getParameter (parameterID))
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

const juce::String ZabroProcessor::getProgramName (int index)
{
    if (index < 0 || index >= getNumPrograms())
        return {};

    return Presets::getFactoryPresets()[static_cast<size_t> (index)].name;
}

void ZabroProcessor::changeProgramName (int, const juce::String&) {}

void ZabroProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    const auto state = apvts.copyState();
    if (! state.isValid())
        return;

    juce::MemoryOutputStream stream (destData, false);
    state.writeToStream (stream);
}

void ZabroProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    auto tree = StateGuard::readTree (data, sizeInBytes);
    if (! tree.isValid())
        return;

    StateGuard::completeWithCurrentValues (tree, apvts);
    apvts.replaceState (tree);
}

bool ZabroProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto output = layouts.outputBuses.isEmpty() ? juce::AudioChannelSet::disabled()
                                                       : layouts.outputBuses.getReference (0);
    return output == juce::AudioChannelSet::mono() || output == juce::AudioChannelSet::stereo();
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new ZabroProcessor();
}
