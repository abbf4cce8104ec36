#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "dsp/DrumEngine.h"
#include "model/InstrumentModel.h"

#include <atomic>

class ZabroProcessor : public juce::AudioProcessor
{
public:
    ZabroProcessor();
    ~ZabroProcessor() override;

    const juce::String getName() const override;

    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using juce::AudioProcessor::processBlock;

    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    // The voice with this index (0 to 6) is heard from the next sample on.
    // A closed hat chokes the open hat first.
    void triggerVoice (int voice, float velocity) noexcept { engine.triggerVoice (voice, velocity); }

    const std::atomic<int>& pendingTrigger (int voice) const noexcept { return engine.pendingTrigger (voice); }

    // What the editor and the app work with: the parameters, the drum
    // machine, the meter, audition requests, the programs and the loaded kit.
    InstrumentModel& getModel() noexcept { return model; }
    const InstrumentModel& getModel() const noexcept { return model; }

    juce::AudioProcessorValueTreeState apvts;

protected:
    explicit ZabroProcessor (const BusesProperties& buses);

    // Where the engine renders this block: OSK ZABRO's output takes the mix.
    // The channels are a leading part of the buffer's; the rest is cleared.
    virtual DrumEngine::Outputs engineOutputs (juce::AudioBuffer<float>& buffer) noexcept;

private:
    DrumEngine engine;
    InstrumentModel model;

    static BusesProperties busesProperties();
    DrumEngine::ParameterSources parameterSources();
    const juce::MidiBuffer& withSequencerNotes (const juce::MidiBuffer& midi, int numSamples) noexcept;

    juce::MidiBuffer sequencerNotes, sequencedMidi, unboundMidi; // reserved, so that merging allocates nothing

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZabroProcessor)
};
