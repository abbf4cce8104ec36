#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// The master drive: a tanh curve with a fixed positive bias (so it saturates
// asymmetrically, like an overdriven transistor stage), evaluated with
// first-order antiderivative anti-aliasing, and normalised by 1/tanh(g).
class Saturator
{
public:
    Saturator() noexcept;

    void prepare (double sampleRate) noexcept;

    // Starts a 20 ms ramp of the gain g towards 1 + 23 * drive (drive 0 to 1).
    void setDrive (float drive) noexcept;

    // Shapes every channel in place. The gain ramp steps once per sample of
    // every channel, channel after channel.
    void process (float* const* channels, int numChannels, int numSamples) noexcept;

    // The input the curve sees for a silent signal.
    static constexpr double bias = static_cast<double> (0.3f);

    static constexpr double rampSeconds = 0.02;

private:
    struct Slot
    {
        double previousInput = 0.0;
        double previousAntiderivative = 0.0;
    };

    void processChannel (float* samples, int numSamples, Slot& slot) noexcept;
    void processChunk (float* samples, int numSamples, Slot& slot) noexcept;
    void nextGains (float* gains, int numSamples) noexcept;
    void normalisations (const float* gains, float* scales, int numSamples, bool ramping) noexcept;
    void skipGains (int numSamples) noexcept;
    double tanhOfMidpoint (double midpoint) noexcept;

    Slot slots[2];
    juce::SmoothedValue<float> drive { 1.0f };
    double dc;  // tanh (bias): what the curve gives for silence, removed again

    // The last results of the scalar tanh, which a settled gain and a constant
    // input ask for again and again.
    float settledGain;
    float settledScale;
    double lastMidpoint;
    double lastMidpointTanh;
};
