#pragma once

#include <vector>

// Plain measurements of rendered audio.
namespace spectrum
{
    // Power-weighted mean frequency of the signal, zero-padded to a power of two.
    double centroid (const std::vector<float>& signal, double sampleRate);

    double rms (const std::vector<float>& signal, int start = 0);

    // Share of the signal's energy that lies at or after the given sample.
    double energyShareFrom (const std::vector<float>& signal, int start);
}
