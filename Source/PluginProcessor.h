#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "Drum.h"
#include "dsp/ClapVoice.h"
#include "dsp/HatVoice.h"
#include "dsp/KickVoice.h"
#include "dsp/RimVoice.h"
#include "dsp/Saturator.h"
#include "dsp/SnareVoice.h"
#include "dsp/TomVoice.h"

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
    void triggerVoice (int voice, float velocity) noexcept;

    // Message thread: asks the engine to sound a voice at velocity 100 from the
    // start of its next block. Requests made before that block merge into one.
    void requestAudition (int voice) noexcept;

    const std::atomic<int>& pendingTrigger (int voice) const noexcept { return pendingTriggers[static_cast<size_t> (voice)]; }

    // Element 1 holds the output peak of the last block; elements 0 and 2 stay 0.
    const std::atomic<float>* getMeterValues() const noexcept { return meterValues.data(); }

    static constexpr int auditionVelocity = 100;

    juce::AudioProcessorValueTreeState apvts;

private:
    KickVoice kick;
    SnareVoice snare;
    ClapVoice clap;
    HatVoice closedHat = HatVoice::closed();
    HatVoice openHat = HatVoice::open();
    TomVoice tom;
    RimVoice rim;

    // Audition requests: a velocity 1 to 127, taken (and reset to 0) at the
    // start of the next block.
    std::array<std::atomic<int>, Drum::numVoices> pendingTriggers {};

    Saturator saturator;

    std::atomic<float>* driveParam = nullptr;
    std::atomic<float>* volumeParam = nullptr;
    std::array<std::atomic<float>*, Drum::numVoices> levelParam {};
    std::array<std::atomic<float>*, Drum::numVoices> tuneParam {};
    std::array<std::atomic<float>*, Drum::numVoices> decayParam {};

    juce::SmoothedValue<float> volumeSmoother { 1.0f };

    std::array<std::atomic<float>, 3> meterValues {};
    std::atomic<int> currentProgram { 0 };

    // The tune and decay each voice was last set up with; NaN sets it up anew.
    std::array<float, Drum::numVoices> appliedTune {}, appliedDecay {};

    static BusesProperties busesProperties();

    template <typename Function>
    void forEachVoice (Function&& function)
    {
        function (kick);
        function (snare);
        function (clap);
        function (closedHat);
        function (openHat);
        function (tom);
        function (rim);
    }

    void updateVoices() noexcept;
    void takeAuditionRequests() noexcept;
    void handleMidiEvent (const juce::uint8* data, int numBytes) noexcept;
    void renderVoices (juce::AudioBuffer<float>& buffer, int start, int end, int outs) noexcept;

    using ChunkOutputs = float[Drum::numVoices][chunkCapacity];
    void renderChunk (ChunkOutputs& outputs, int numSamples) noexcept;
    bool isEveryVoiceSilent() const noexcept;
    void mixChunk (const ChunkOutputs& outputs, float* left, float* right, int numSamples) noexcept;
    void applyMasterStage (juce::AudioBuffer<float>& buffer, int outs) noexcept;
    void applyVolume (juce::AudioBuffer<float>& buffer, int gainChannels) noexcept;
    void forgetAppliedSettings() noexcept;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZabroProcessor)
};
