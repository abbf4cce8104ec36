#include "Saturator.h"

#include <cmath>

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
}

Saturator::Saturator() noexcept
    : dc (runtimeTanh (bias))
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

void Saturator::processChannel (float* samples, int numSamples, Slot& slot) noexcept
{
    double xp = slot.previousInput;
    double fp = slot.previousAntiderivative;

    for (int i = 0; i < numSamples; ++i)
    {
        const float g = drive.getNextValue();
        const double x = static_cast<double> (samples[i]) * static_cast<double> (g) + bias;
        const double f = std::log (std::cosh (x));
        const double y = std::abs (x - xp) < 1.0e-6 ? std::tanh (0.5 * (xp + x))
                                                   : (f - fp) / (x - xp);
        samples[i] = static_cast<float> (y - dc) * static_cast<float> (1.0 / std::tanh (static_cast<double> (g)));
        xp = x;
        fp = f;
    }

    slot.previousInput = xp;
    slot.previousAntiderivative = fp;
}
