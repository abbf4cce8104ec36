#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "state/Kit.h"
#include "state/LoadedKit.h"
#include "dsp/DrumEngine.h"
#include "seq/DrumMachine.h"

#include <array>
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

    // Message thread: asks the engine to sound a voice at velocity 100 from the
    // start of its next block. Requests made before that block merge into one.
    void requestAudition (int voice) noexcept { engine.requestAudition (voice); }

    const std::atomic<int>& pendingTrigger (int voice) const noexcept { return engine.pendingTrigger (voice); }

    // Element 1 holds the output peak of the last block; elements 0 and 2 stay 0.
    const std::atomic<float>* getMeterValues() const noexcept { return meterValues.data(); }

    static constexpr int auditionVelocity = DrumEngine::auditionVelocity;

    // The patterns and what plays them (the host's transport in the plug-ins,
    // the app's own clock in the app); their notes play together with the MIDI
    // the host hands over.
    DrumMachine& getDrumMachine() noexcept { return drumMachine; }

    // Message thread: tells the host that the drum machine has changed, so
    // that it marks the project as modified and saves it.
    void drumMachineChanged();

    // Kits, on the message thread. Loading sets every parameter to the kit's
    // value as one change the host can undo: a change gesture opens on every
    // parameter before the first value is set and closes after the last. The
    // kit's patterns replace the drum machine's when asked for and the kit
    // carries them. The kit's name is kept with the state until a program
    // is chosen.
    void loadKit (const Kit& kit, bool withPatterns);
    Kit captureKit (const juce::String& name, bool withPatterns) const;
    juce::String getKitName() const { return loadedKit.name(); }
    // The kit's file was saved from the current sound, renamed or deleted.
    void kitSaved (const juce::String& name) { loadedKit.set (name, plainValues()); }
    void kitRenamed (const juce::String& name) { loadedKit.rename (name); }
    void kitDeleted() { loadedKit.forget(); }
    // Whether a parameter has changed since the kit was loaded.
    bool kitDiffers() const { return loadedKit.differsFrom (plainValues()); }

    juce::AudioProcessorValueTreeState apvts;

protected:
    explicit ZabroProcessor (const BusesProperties& buses);

    // Where the engine renders this block: OSK ZABRO's output takes the mix.
    // The channels are a leading part of the buffer's; the rest is cleared.
    virtual DrumEngine::Outputs engineOutputs (juce::AudioBuffer<float>& buffer) noexcept;

private:
    DrumEngine engine;
    std::array<std::atomic<float>, 3> meterValues {};
    std::atomic<int> currentProgram { 0 };

    static BusesProperties busesProperties();
    DrumEngine::ParameterSources parameterSources();
    const juce::MidiBuffer& withSequencerNotes (const juce::MidiBuffer& midi, int numSamples) noexcept;

    std::array<juce::RangedAudioParameter*, Params::numParameters> kitParameters() const;
    LoadedKit::Values plainValues() const;
    LoadedKit::Values valuesAsHeld (const LoadedKit::Values& values) const;
    void restoreKitName (const juce::String& name);

    DrumMachine drumMachine;
    LoadedKit loadedKit;
    juce::MidiBuffer sequencerNotes, sequencedMidi; // reserved, so that merging allocates nothing

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZabroProcessor)
};
