/*
 * Reduces a signal to single figures: a power-weighted mean frequency, a level and a share of
 * energy. The frequency path copies the samples into a zero-filled complex buffer, transforms it
 * in place and weighs the bins. The other two share one sum of squares, taken from a start sample
 * to the end. Silent or empty input gives 0, since each division is guarded.
 */
#include "Spectrum.h"

#include <cmath>
#include <complex>
#include <utility>

namespace spectrum
{
    namespace
    {
        // In-place iterative radix-2 FFT; the size must be a power of two.
        void fft (std::vector<std::complex<double>>& data)
        {
            const size_t n = data.size();

            // Bit-reversal reordering: j counts with its carry running from the top bit down, so
            // for n = 8 it goes 4, 2, 6, 1, 5, 3, 7. Testing i < j swaps each pair once, not back
            // again.
            for (size_t i = 1, j = 0; i < n; ++i)
            {
                size_t bit = n >> 1;
                for (; (j & bit) != 0; bit >>= 1)
                    j ^= bit;
                j ^= bit;

                if (i < j)
                    std::swap (data[i], data[j]);
            }

            for (size_t length = 2; length <= n; length <<= 1)
            {
                const double angle = -2.0 * std::acos (-1.0) / static_cast<double> (length);
                const std::complex<double> step (std::cos (angle), std::sin (angle));

                for (size_t start = 0; start < n; start += length)
                {
                    std::complex<double> twiddle (1.0, 0.0);
                    for (size_t k = 0; k < length / 2; ++k)
                    {
                        const auto even = data[start + k];
                        const auto odd = data[start + k + length / 2] * twiddle;
                        data[start + k] = even + odd;
                        data[start + k + length / 2] = even - odd;
                        twiddle *= step;
                    }
                }
            }
        }

        double energy (const std::vector<float>& signal, size_t start)
        {
            double sum = 0.0;
            for (size_t i = start; i < signal.size(); ++i)
                sum += static_cast<double> (signal[i]) * signal[i];
            return sum;
        }
    }

    double centroid (const std::vector<float>& signal, double sampleRate)
    {
        size_t size = 1;
        while (size < signal.size())
            size <<= 1;

        std::vector<std::complex<double>> data (size);
        for (size_t i = 0; i < signal.size(); ++i)
            data[i] = signal[i];

        fft (data);

        double weighted = 0.0;
        double total = 0.0;
        // Bin 0 is left out so that a constant offset does not pull the mean down; bins above size
        // / 2 only mirror the lower ones for real input. At 48000 Hz and size 1024, bin 64 weighs
        // in as 3000 Hz.
        for (size_t bin = 1; bin <= size / 2; ++bin)
        {
            const double power = std::norm (data[bin]);
            weighted += power * static_cast<double> (bin) * sampleRate / static_cast<double> (size);
            total += power;
        }

        return total > 0.0 ? weighted / total : 0.0;
    }

    double rms (const std::vector<float>& signal, int start)
    {
        // A negative start turns into a huge index and so gives 0 too.
        const auto first = static_cast<size_t> (start);
        if (first >= signal.size())
            return 0.0;

        return std::sqrt (energy (signal, first) / static_cast<double> (signal.size() - first));
    }

    double energyShareFrom (const std::vector<float>& signal, int start)
    {
        const double total = energy (signal, 0);
        return total > 0.0 ? energy (signal, static_cast<size_t> (start)) / total : 0.0;
    }
}
