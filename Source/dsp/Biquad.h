#pragma once

// One second-order section in transposed direct form II, coefficients already
// divided by a0. A fresh Biquad passes its input through unchanged. Setting
// coefficients never touches the state: filter memory carries across strikes,
// blocks and re-preparation.
struct Biquad
{
    double b0 = 1.0, b1 = 0.0, b2 = 0.0;
    double a1 = 0.0, a2 = 0.0;
    double z1 = 0.0, z2 = 0.0;

    float process (float input) noexcept
    {
        const double x = input;
        const double y = b0 * x + z1;
        z1 = (b1 * x - a1 * y) + z2;
        z2 = b2 * x - a2 * y;
        return static_cast<float> (y);
    }

    // Audio-EQ-cookbook high-pass.
    void setHighPass (double frequency, double sampleRate, double q) noexcept;

    // Audio-EQ-cookbook band-pass with 0 dB peak gain.
    void setBandPass (double frequency, double sampleRate, double q) noexcept;
};
