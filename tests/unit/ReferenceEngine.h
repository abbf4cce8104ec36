#pragma once

#include "dsp/Drum.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>

// The drum engine written the plain way: every voice computes one sample at a
// time with the maths library's own sin, exp, log, cosh and tanh, and the
// master stage follows the drive gain sample by sample. It shares no code with
// the plug-in's engine and serves as the yardstick that the plug-in's
// optimised rendering must match.
namespace reference
{
    struct Biquad
    {
        double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0, z1 = 0.0, z2 = 0.0;

        float process (float input);
        void setHighPass (double frequency, double sampleRate, double q);
        void setBandPass (double frequency, double sampleRate, double q);
    };

    struct Kick
    {
        double sampleRate = 44100.0, phase = 0.0;
        float frequency = 55.0f, amplitude = 0.0f, amplitudeDecay = 0.0f;
        float pitchEnvelope = 0.0f, pitchDecay = 0.0f, click = 0.0f;
        Biquad highPass;

        void prepare (double rate);
        void setParameters (float tune, float decay);
        void strike (float velocity);
        float nextSample();
    };

    struct Snare
    {
        double sampleRate = 44100.0, phases[2] {};
        float frequencies[2] { 180.0f, 300.0f };
        float toneAmplitude = 0.0f, toneDecay = 0.0f, noiseAmplitude = 0.0f, noiseDecay = 0.0f;
        std::uint32_t noiseState = 0x9E3779B9u;
        Biquad highPass;

        void prepare (double rate);
        void setParameters (float tune, float decay);
        void strike (float velocity);
        float nextSample();
    };

    struct Clap
    {
        double sampleRate = 44100.0;
        float peak = 0.0f, burstAmplitude = 0.0f, tailAmplitude = 0.0f, tailDecay = 0.0f;
        int burstsLeft = 0, burstCountdown = 0, burstLength = 441;
        std::uint32_t noiseState = 0x01234567u;
        Biquad bandPass;

        void prepare (double rate);
        void setParameters (float tune, float decay);
        void strike (float velocity);
        float nextSample();
    };

    struct Hat
    {
        Hat (float span, float floor) : decaySpan (span), decayFloor (floor) {}

        float decaySpan, decayFloor;
        double sampleRate = 44100.0, phases[6] {};
        float baseFrequency = 400.0f, amplitude = 0.0f, amplitudeDecay = 0.0f;
        Biquad highPass;

        void prepare (double rate);
        void setParameters (float tune, float decay);
        void strike (float velocity);
        void choke();
        float nextSample();
    };

    struct Tom
    {
        double sampleRate = 44100.0, phase = 0.0;
        float frequency = 140.0f, amplitude = 0.0f, amplitudeDecay = 0.0f, pitchEnvelope = 0.0f, pitchDecay = 0.0f;

        void prepare (double rate);
        void setParameters (float tune, float decay);
        void strike (float velocity);
        float nextSample();
    };

    struct Rim
    {
        double sampleRate = 44100.0;
        float amplitude = 0.0f, amplitudeDecay = 0.0f;
        std::uint32_t noiseState = 0x55AA55AAu;
        Biquad bandPass;

        void prepare (double rate);
        void setParameters (float tune, float decay);
        void strike (float velocity);
        float nextSample();
    };

    struct Saturator
    {
        double previousInput[2] {}, previousAntiderivative[2] {};
        juce::SmoothedValue<float> drive { 1.0f };

        void prepare (double sampleRate);
        void process (juce::AudioBuffer<float>& buffer, float driveAmount);
    };

    // The live parameter values one block is rendered with, in their own units.
    struct Settings
    {
        float tune[Drum::numVoices] {}, decay[Drum::numVoices] {}, level[Drum::numVoices] {};
        float drive = 0.0f, volume = 0.0f;
    };

    class Engine
    {
    public:
        void prepare (double sampleRate);
        void trigger (int voice, float velocity);

        // Clears the buffer and renders it: voices and mix sample by sample,
        // acting on each note-on at its position, then drive, volume and meter.
        void processBlock (juce::AudioBuffer<float>& buffer, const juce::MidiBuffer& midi, const Settings& settings, int outs);

        float meter = 0.0f;

    private:
        float nextVoiceSample (int voice);

        Kick kick;
        Snare snare;
        Clap clap;
        Hat closedHat { 0.12f, 0.045f };
        Hat openHat { 0.6f, 0.35f };
        Tom tom;
        Rim rim;
        Saturator saturator;
        juce::SmoothedValue<float> volume { 1.0f };
    };
}
