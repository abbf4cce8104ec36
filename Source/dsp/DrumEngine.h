#pragma once

#include "dsp/Drum.h"
#include "dsp/ClapVoice.h"
#include "dsp/HatVoice.h"
#include "dsp/KickVoice.h"
#include "dsp/RimVoice.h"
#include "dsp/Saturator.h"
#include "dsp/SnareVoice.h"
#include "dsp/TomVoice.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>

// The drum machine itself: the seven voices, triggered by MIDI note-ons and
// audition requests, mixed to a stereo pair with fixed weights and passed
// through the drive and the smoothed volume. Besides the mix it can hand out
// each voice alone, at its level, with the weights it has in the mix and the
// volume's gain, but without the drive, which shapes the sum.
class DrumEngine
{
public:
    // Where the engine reads each parameter's live plain value.
    struct ParameterSources
    {
        const std::atomic<float>* drive = nullptr;
        const std::atomic<float>* volume = nullptr;
        std::array<const std::atomic<float>*, Drum::numVoices> level {}, tune {}, decay {};
    };

    // One output: both channels for stereo, `right` null for mono, both null
    // for an output nobody listens to, which then costs nothing.
    struct Output
    {
        float* left = nullptr;
        float* right = nullptr;
    };

    // Where a block goes: the mix, and each voice alone by voice index.
    struct Outputs
    {
        Output mix;
        std::array<Output, Drum::numVoices> voices {};

        int numChannels() const noexcept;
    };

    explicit DrumEngine (const ParameterSources& sources) noexcept;

    // Sets every voice and the master stage to a sample rate. Sounding voices
    // go on sounding.
    void prepare (double sampleRate) noexcept;

    // Renders numSamples samples into every output given, acting on the MIDI
    // events of the block at their sample positions. Without a mix channel the
    // voices do not advance; the volume ramp does.
    void process (const Outputs& outputs, int numSamples, const juce::MidiBuffer& midi) noexcept;

    // The voice with this index (0 to 6) is heard from the next sample on.
    // A closed hat chokes the open hat first.
    void triggerVoice (int voice, float velocity) noexcept;

    // Any thread: sounds a voice at velocity 100 from the start of the next
    // block. Requests made before that block merge into one.
    void requestAudition (int voice) noexcept;

    const std::atomic<int>& pendingTrigger (int voice) const noexcept { return pendingTriggers[static_cast<size_t> (voice)]; }

    // The largest magnitude in the mix's channels over the last block.
    float mixPeak() const noexcept { return lastMixPeak; }

    static constexpr int auditionVelocity = 100;

    // The mix's weight of each voice in the left and the right channel: both
    // hats sit a little right of centre, the rim a little left.
    static constexpr float leftWeight[Drum::numVoices] { 1.0f, 1.0f, 1.0f, 0.75f, 0.75f, 1.0f, 1.0f };
    static constexpr float rightWeight[Drum::numVoices] { 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0.8f };

private:
    using ChunkOutputs = float[Drum::numVoices][chunkCapacity];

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
    void forgetAppliedSettings() noexcept;
    void takeAuditionRequests() noexcept;
    void handleMidiEvent (const juce::uint8* data, int numBytes) noexcept;
    void renderVoices (const Outputs& outputs, int start, int end) noexcept;
    void renderChunk (ChunkOutputs& chunk, int numSamples) noexcept;
    bool isEveryVoiceSilent() const noexcept;
    void readLevels (float* levels) const noexcept;
    static void mixChunk (const ChunkOutputs& chunk, const float* levels, Output mix, int offset, int numSamples) noexcept;
    static void writeVoiceChunk (const float* voiceChunk, float level, int voice, Output destination, int offset, int numSamples) noexcept;
    void applyMasterStage (float* const* channels, int numMixChannels, int numChannels, int numSamples) noexcept;
    void applyVolume (float* const* channels, int numChannels, int numSamples) noexcept;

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
    juce::SmoothedValue<float> volumeSmoother { 1.0f };

    const ParameterSources parameters;

    // The tune and decay each voice was last set up with; NaN sets it up anew.
    std::array<float, Drum::numVoices> appliedTune {}, appliedDecay {};

    float lastMixPeak = 0.0f;
};
