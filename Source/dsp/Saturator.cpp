#include "Saturator.h"

#include "VectorMaths.h"

#include <cmath>
#include <limits>

namespace
{
    // tanh evaluated by the maths library at run time. The per-sample path
    // computes tanh (bias) this way for silent input; a compile-time folded
    // constant can differ from it in the last place and leave silence at -7e-17.
    double runtimeTanh (double x) noexcept
    {
        volatile double argument = x;
        return std::tanh (argument);
    }

    constexpr float maximumExtraGain = 23.0f;  // drive 1 pushes the signal 24 times harder
    constexpr double nearlyEqualInputs = 1.0e-6;  // closer successive inputs take tanh of their midpoint
    constexpr double lnTwo = 0.6931471805599453;

    // Samples shaped together: the curve's logarithms and exponentials are
    // evaluated a vector at a time over such a stretch.
    constexpr int chunkLength = 64;
    constexpr int chunkCapacity = vectorMaths::paddedLength (chunkLength);

    float scaleFor (double tanhOfGain) noexcept
    {
        return static_cast<float> (1.0 / tanhOfGain);
    }

    bool isSilent (const float* samples, int numSamples) noexcept
    {
        const auto range = juce::FloatVectorOperations::findMinAndMax (samples, numSamples);
        return range.getStart() == 0.0f && range.getEnd() == 0.0f;
    }

    // ln cosh x as |x| - ln 2 + ln (1 + e^(-2|x|)): the same value, without the
    // overflow of cosh, in functions that come in vector form.
    void lnCosh (const double* x, double* result, int numSamples) noexcept
    {
        double e[chunkCapacity];
        for (int i = 0; i < vectorMaths::paddedLength (numSamples); ++i)
            e[i] = -2.0 * std::abs (x[i]);
        vectorMaths::exp (e, e, numSamples);
        vectorMaths::log1p (e, e, numSamples);
        for (int i = 0; i < numSamples; ++i)
            result[i] = (std::abs (x[i]) - lnTwo) + e[i];
    }
}

Saturator::Saturator() noexcept
    : dc (runtimeTanh (bias)),
      settledGain (std::numeric_limits<float>::quiet_NaN()),
      settledScale (1.0f),
      lastMidpoint (std::numeric_limits<double>::quiet_NaN()),
      lastMidpointTanh (0.0)
{
}

void Saturator::prepare (double sampleRate) noexcept
{
    slots[0] = {};
    slots[1] = {};
    drive.reset (sampleRate, rampSeconds);
}

void Saturator::setDrive (float driveAmount) noexcept
{
    drive.setTargetValue (((driveAmount * 100.0f) / 100.0f) * maximumExtraGain + 1.0f);
}

void Saturator::process (float* const* channels, int numChannels, int numSamples) noexcept
{
    for (int ch = 0; ch < numChannels; ++ch)
        processChannel (channels[ch], numSamples, slots[std::min (ch, 1)]);
}

// A silent channel whose last input was silent too comes out as exact zeros
// whatever the gain: every input is the bias, and tanh (bias) - dc is 0.
void Saturator::processChannel (float* samples, int numSamples, Slot& slot) noexcept
{
    if (slot.previousInput == bias && isSilent (samples, numSamples))
    {
        skipGains (numSamples);
        return;
    }

    for (int start = 0; start < numSamples; start += chunkLength)
        processChunk (samples + start, std::min (chunkLength, numSamples - start), slot);
}

// inputs[0] and antiderivatives[0] hold the slot's previous sample; the
// chunk's own follow from index 1. Compiled twice, for AVX2 and for plain
// x86-64, the processor choosing when the library is loaded. Not under
// ThreadSanitizer, whose instrumented resolver would run before the runtime
// is ready and crash the host while it loads the plug-in; not by clang (the
// fuzzing build), which takes the attribute only on a first declaration.
#if defined (__x86_64__) && defined (__GLIBC__) && ! defined (__SANITIZE_THREAD__) && ! defined (__clang__)
__attribute__ ((target_clones ("avx2", "default")))
#endif
void Saturator::processChunk (float* samples, int numSamples, Slot& slot) noexcept
{
    float gains[chunkCapacity], scales[chunkCapacity];
    double inputs[chunkCapacity + 1] {}, antiderivatives[chunkCapacity + 1], y[chunkCapacity];

    const bool ramping = drive.isSmoothing();
    nextGains (gains, numSamples);
    normalisations (gains, scales, numSamples, ramping);

    inputs[0] = slot.previousInput;
    antiderivatives[0] = slot.previousAntiderivative;
    for (int i = 0; i < numSamples; ++i)
        inputs[i + 1] = static_cast<double> (samples[i]) * static_cast<double> (gains[i]) + bias;

    lnCosh (inputs + 1, antiderivatives + 1, numSamples);

    // The mean of tanh from the previous input to this one (a step of 0 is
    // divided as 1: its quotient is replaced below like any nearly equal one)...
    int nearlyEqual = 0;
    for (int i = 0; i < numSamples; ++i)
    {
        const double step = inputs[i + 1] - inputs[i];
        y[i] = (antiderivatives[i + 1] - antiderivatives[i]) / (step != 0.0 ? step : 1.0);
        nearlyEqual += std::abs (step) < nearlyEqualInputs ? 1 : 0;
    }

    // ...or, for inputs too close for that quotient, tanh of their midpoint.
    if (nearlyEqual > 0)
        for (int i = 0; i < numSamples; ++i)
            if (std::abs (inputs[i + 1] - inputs[i]) < nearlyEqualInputs)
                y[i] = tanhOfMidpoint (0.5 * (inputs[i] + inputs[i + 1]));

    for (int i = 0; i < numSamples; ++i)
        samples[i] = static_cast<float> (y[i] - dc) * scales[i];

    slot.previousInput = inputs[numSamples];
    slot.previousAntiderivative = antiderivatives[numSamples];
}

void Saturator::nextGains (float* gains, int numSamples) noexcept
{
    if (! drive.isSmoothing())
    {
        std::fill (gains, gains + numSamples, drive.getTargetValue());
        return;
    }

    for (int i = 0; i < numSamples; ++i)
        gains[i] = drive.getNextValue();
}

// 1/tanh (g) per sample: held while the gain stands at its target, evaluated a
// vector at a time while it ramps.
void Saturator::normalisations (const float* gains, float* scales, int numSamples, bool ramping) noexcept
{
    const float target = drive.getTargetValue();
    if (target != settledGain)
    {
        settledGain = target;
        settledScale = scaleFor (std::tanh (static_cast<double> (target)));
    }

    if (! ramping)
    {
        std::fill (scales, scales + numSamples, settledScale);
        return;
    }

    double t[chunkCapacity] {};
    for (int i = 0; i < numSamples; ++i)
        t[i] = static_cast<double> (gains[i]);
    vectorMaths::tanh (t, t, numSamples);

    for (int i = 0; i < numSamples; ++i)
        scales[i] = gains[i] == target ? settledScale : scaleFor (t[i]);
}

void Saturator::skipGains (int numSamples) noexcept
{
    for (int i = 0; i < numSamples && drive.isSmoothing(); ++i)
        drive.getNextValue();
}

double Saturator::tanhOfMidpoint (double midpoint) noexcept
{
    if (midpoint != lastMidpoint)
    {
        lastMidpoint = midpoint;
        lastMidpointTanh = std::tanh (midpoint);
    }
    return lastMidpointTanh;
}
