// Each voice driven on its own: prepare, setParameters, strike, nextSample.
// Envelopes are measured from the rendered signal: at the peaks of the tonal
// voices, and for the noise and square-wave voices against a carrier rebuilt
// from the primitives (the generator from the voice's seed through its filter).

#include "dsp/Biquad.h"
#include "dsp/ClapVoice.h"
#include "dsp/HatVoice.h"
#include "dsp/KickVoice.h"
#include "dsp/Primitives.h"
#include "dsp/RimVoice.h"
#include "dsp/SnareVoice.h"
#include "dsp/TomVoice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <vector>

namespace
{
    const double pi = std::acos (-1.0);

    // Lets the tests keep signed sample arithmetic such as i - origin and convert at the point of
    // indexing. The index must not be negative, as it would wrap to a huge value.
    size_t at (int index) { return static_cast<size_t> (index); }

    // Rounds to the nearest sample, so a product that lands just under a whole number, such as
    // 4409.999 for 0.1 s at 44.1 kHz, still gives 4410.
    int samplesIn (double seconds, double sampleRate) { return static_cast<int> (std::lround (seconds * sampleRate)); }

    // Takes the voice by reference, so its state runs on: a second call continues the signal where
    // the first one stopped.
    template <typename Voice>
    std::vector<float> render (Voice& voice, int count)
    {
        std::vector<float> out (at (count));
        for (auto& x : out)
            x = voice.nextSample();
        return out;
    }

    // Extends the same vector after an event such as a strike. An index into the output therefore
    // stays the number of samples since the first render, which is what lines it up with a rebuilt
    // carrier.
    template <typename Voice>
    void append (std::vector<float>& out, Voice& voice, int count)
    {
        for (int i = 0; i < count; ++i)
            out.push_back (voice.nextSample());
    }

    // Per-sample multiplier of an envelope that falls by 60 dB in `seconds`.
    double decayPerSample (double seconds, double sampleRate)
    {
        // 60 dB down is a factor of 0.001, spread evenly over the samples. For 0.12 s at 44.1 kHz
        // that is 5292 samples and a multiplier of about 0.998695.
        return std::pow (0.001, 1.0 / (seconds * sampleRate));
    }

    // One reading of an envelope: the sample position counted from a chosen origin, and the level
    // there. The level must be above zero because fitDecay takes its logarithm.
    struct Level
    {
        double sample, level;
    };

    struct DecayFit
    {
        double startLevel;      // the fitted envelope at the strike
        double samplesTo60dB;   // where the fitted envelope is 60 dB below that
    };

    // Least-squares line through the logarithms of the levels.
    DecayFit fitDecay (const std::vector<Level>& levels)
    {
        // An exponential decay is a straight line in the logarithm, so these four sums suffice.
        // Fewer than two distinct positions make the slope's denominator zero; the NaN that
        // follows fails the comparisons in expectDecay.
        double sn = 0, sy = 0, snn = 0, sny = 0;
        for (const auto& l : levels)
        {
            const double y = std::log (l.level);
            sn += l.sample; sy += y; snn += l.sample * l.sample; sny += l.sample * y;
        }
        const double count = static_cast<double> (levels.size());
        const double slope = (count * sny - sn * sy) / (count * snn - sn * sn);
        const double intercept = (sy - slope * sn) / count;
        // The intercept turned back from its logarithm is the level at sample 0 of the chosen
        // origin, even if the readings began later. A slope of -0.0013053 per sample gives 6.9078
        // / 0.0013053, about 5292 samples to 60 dB.
        return { std::exp (intercept), std::log (1000.0) / -slope };
    }

    // The largest |x| of every half cycle of a decaying oscillation, counted from `origin`.
    // At such a peak a sine under an envelope falling by 60 dB in `seconds` stands
    // at dampedPeakFactor times the envelope.
    std::vector<Level> peakLevels (const std::vector<float>& x, int from, int to, int origin = 0)
    {
        std::vector<Level> peaks;
        // The bounds leave a neighbour on both sides of i, since the peak test reads i - 1 and i +
        // 1.
        for (int i = std::max (from, 1); i < to - 1; ++i)
        {
            const float m = std::abs (x[at (i)]);
            // Accepting equality on the left but not on the right makes a flat top of two equal
            // samples count once, at its last sample. Exact silence gives no peak.
            if (m > 0.0f && m >= std::abs (x[at (i - 1)]) && m > std::abs (x[at (i + 1)]))
                peaks.push_back ({ static_cast<double> (i - origin), m });
        }
        return peaks;
    }

    // The decay moves the peak ahead of the sine's own maximum, to where tan equals angular
    // frequency over decay rate, and the sine there is 1 / sqrt (1 + ratio²). At 77 Hz and 0.12 s
    // the ratio is 0.119 and the factor 0.993.
    double dampedPeakFactor (double frequency, double seconds)
    {
        const double ratio = (std::log (1000.0) / seconds) / (2.0 * pi * frequency);
        return 1.0 / std::sqrt (1.0 + ratio * ratio);
    }

    // The envelope of x = carrier × envelope, read where the carrier is clear of zero.
    std::vector<Level> levelsOver (const std::vector<float>& x, const std::vector<float>& carrier,
                                   int from, int to, int origin = 0, float threshold = 0.05f)
    {
        std::vector<Level> levels;
        for (int i = from; i < to; ++i)
        {
            const double c = carrier[at (i)];
            // Near a zero of the carrier the division would blow up rounding errors, and an output
            // of exactly zero would have no logarithm. Both kinds of sample are left out of the
            // fit.
            if (std::abs (c) > threshold && x[at (i)] != 0.0f)
                levels.push_back ({ static_cast<double> (i - origin), std::abs (x[at (i)] / c) });
        }
        return levels;
    }

    // Both checks are ratios to the expected value, so the tolerance is relative: 0.002 allows 0.2
    // % on the start level and on the decay time alike.
    void expectDecay (const DecayFit& fit, double startLevel, double seconds, double sampleRate, double tolerance)
    {
        EXPECT_NEAR (fit.startLevel / startLevel, 1.0, tolerance) << "start level " << fit.startLevel;
        EXPECT_NEAR (fit.samplesTo60dB / (seconds * sampleRate), 1.0, tolerance)
            << "60 dB after " << fit.samplesTo60dB / sampleRate << " s, expected " << seconds;
    }

    // The noise generator from `seed` through `filter`, one value per sample.
    std::vector<float> filteredNoise (std::uint32_t seed, Biquad filter, int count)
    {
        std::vector<float> out (at (count));
        for (auto& x : out)
            x = filter.process (nextNoise (seed));
        return out;
    }

    Biquad highPass (double frequency, double sampleRate)
    {
        Biquad f;
        f.setHighPass (frequency, sampleRate, 0.7);
        return f;
    }

    Biquad bandPass (double frequency, double sampleRate, double q)
    {
        Biquad f;
        f.setBandPass (frequency, sampleRate, q);
        return f;
    }

    // worstCycles is a distance to the nearest whole cycle and so lies between 0 and 0.5. It stays
    // 0 if nothing crosses, so a test must check the number of crossings as well.
    struct CrossingCheck
    {
        int crossings = 0;
        double worstCycles = 0.0;
    };

    // Compares the upward zero crossings of x in [from, to) with those of
    // sin (2π (frequency × (n + 1) / sampleRate + lead)): the oscillation a
    // sine at that frequency makes once a pitch sweep has added `lead` cycles.
    CrossingCheck checkCrossings (const std::vector<float>& x, int from, int to,
                                  double frequency, double sampleRate, double lead)
    {
        CrossingCheck check;
        for (int i = from; i < to - 1; ++i)
        {
            const double a = x[at (i)], b = x[at (i + 1)];
            // Strict on one side and inclusive on the other, so a sample of exactly zero ends one
            // crossing and does not begin a second.
            if (a < 0.0 && b >= 0.0)
            {
                // Straight-line interpolation between the two samples: a = -1 and b = 3 place the
                // crossing a quarter of a sample after i.
                const double t = i + a / (a - b);
                // The added 1 is there because the oscillators step before they output: sample 0
                // already stands one increment into the cycle. At an upward crossing the cycle
                // count should be whole.
                const double cycles = frequency * (t + 1.0) / sampleRate + lead;
                check.worstCycles = std::max (check.worstCycles, std::abs (cycles - std::round (cycles)));
                ++check.crossings;
            }
        }
        return check;
    }

    // Cycles a sweep adds when the pitch starts at (1 + depth) × frequency and
    // the excess falls by 60 dB in sweepSeconds: depth × frequency × Σ c^n / sampleRate.
    double sweepLead (double depth, double frequency, double sweepSeconds, double sampleRate)
    {
        // The geometric sum is taken to infinity, so the lead holds once the sweep has died away.
        // For depth 4.5, 77 Hz and 18 ms at 44.1 kHz it comes to about 0.907 cycles.
        return depth * frequency / (sampleRate * (1.0 - decayPerSample (sweepSeconds, sampleRate)));
    }

    // The response of a filter to a sinusoid that decays by `decay` per sample.
    std::complex<double> responseTo (const Biquad& f, double frequency, double decay, double sampleRate)
    {
        // A sinusoid decaying by `decay` per sample is a power of z = decay × e^(jw), so the
        // transfer function at that z gives its gain as magnitude and its shift as argument. It
        // describes the settled output, not the first samples after a strike.
        const auto zInverse = 1.0 / std::polar (decay, 2.0 * pi * frequency / sampleRate);
        return (f.b0 + zInverse * (f.b1 + zInverse * f.b2)) / (1.0 + zInverse * (f.a1 + zInverse * f.a2));
    }
}

//==============================================================================
TEST (KickVoice, FirstSampleIsTheHighPassedSweepStartPlusClick)
{
    // The base runs linearly from 32 Hz at tune 0 to 122 Hz at tune 1, which puts tune 0.5 at 77
    // Hz.
    struct Case { float tune, velocity; double sampleRate, baseHz; };
    for (const auto c : { Case { 0.5f, 0.8f, 44100.0, 77.0 }, Case { 0.0f, 1.0f, 48000.0, 32.0 }, Case { 1.0f, 0.3f, 44100.0, 122.0 } })
    {
        KickVoice kick;
        kick.prepare (c.sampleRate);
        kick.setParameters (c.tune, 0.5f);
        kick.strike (c.velocity);

        const double w = 2.0 * pi * 25.0 / c.sampleRate;
        // On the first sample the filter has no history, so its output is b0 times the input. The
        // 1.4 is twice the filter's Q of 0.7.
        const double b0 = (1.0 + std::cos (w)) / 2.0 / (1.0 + std::sin (w) / 1.4);
        const double sweepStart = std::sin (2.0 * pi * 5.5 * c.baseHz / c.sampleRate);
        // Velocity scales both the tone and the 0.7 click. With the first case the sweep starts at
        // 423.5 Hz, the sine is 0.0603 and the input is 0.8 × 0.7603 = 0.608.
        const double input = static_cast<float> (sweepStart) * c.velocity + 0.7 * c.velocity;

        EXPECT_FLOAT_EQ (kick.nextSample(), static_cast<float> (b0 * input)) << "tune " << c.tune;
    }
}

TEST (KickVoice, SweepsDownFromFiveAndAHalfTimesTheBaseOverTheDecayDependentSweepTime)
{
    // At tune 0.5 the base is 77 Hz and the sweep starts at 423.5 Hz; the sweep
    // falls by 60 dB in 18 ms at decay 0 and in 38 ms at decay 1.
    struct Case { float tune, decay; double baseHz, sweepSeconds, amplitudeSeconds; };
    const double rate = 44100.0;

    for (const auto c : { Case { 0.5f, 0.0f, 77.0, 0.018, 0.12 }, Case { 0.5f, 1.0f, 77.0, 0.038, 1.02 },
                          Case { 0.0f, 1.0f, 32.0, 0.038, 1.02 }, Case { 1.0f, 0.0f, 122.0, 0.018, 0.12 },
                          Case { 1.0f, 1.0f, 122.0, 0.038, 1.02 } })
    {
        KickVoice kick;
        kick.prepare (rate);
        kick.setParameters (c.tune, c.decay);
        kick.strike (1.0f);
        const auto out = render (kick, samplesIn (0.5, rate));

        // The high-pass also shifts the phase of the base tone, and by an amount that depends on
        // the decay rate. Without this term the crossings would look misplaced although the sweep
        // is right.
        const auto filter = responseTo (highPass (25.0, rate), c.baseHz, decayPerSample (c.amplitudeSeconds, rate), rate);
        // The depth is 4.5 because the sweep starts at 5.5 times the base, that is 1 + 4.5. The
        // filter's argument is divided by 2 pi to turn radians into cycles.
        const double lead = sweepLead (4.5, c.baseHz, c.sweepSeconds, rate) + std::arg (filter) / (2.0 * pi);
        // By 0.2 s even the 38 ms sweep has run for over five of its 60 dB times, so what is left
        // of it cannot move a crossing.
        const auto check = checkCrossings (out, samplesIn (0.2, rate), samplesIn (0.5, rate), c.baseHz, rate, lead);

        // The lowest base, 32 Hz, makes 9.6 cycles in the 0.3 s window, which sets the minimum of
        // 9.
        EXPECT_GE (check.crossings, 9) << "tune " << c.tune << ", decay " << c.decay;
        EXPECT_LT (check.worstCycles, 0.002) << "tune " << c.tune << ", decay " << c.decay;
    }
}

TEST (KickVoice, AmplitudeFallsSixtyDecibelsInTheDecayTime)
{
    struct Case { float decay; double sampleRate, seconds; };
    for (const auto c : { Case { 0.0f, 44100.0, 0.12 }, Case { 1.0f, 44100.0, 1.02 }, Case { 0.0f, 48000.0, 0.12 } })
    {
        KickVoice kick;
        kick.prepare (c.sampleRate);
        kick.setParameters (0.5f, c.decay);
        kick.strike (0.7f);
        // Read from 0.1 s on, when the filter's own response to the strike has died away.
        const auto out = render (kick, samplesIn (0.1 + c.seconds, c.sampleRate));
        const auto fit = fitDecay (peakLevels (out, samplesIn (0.1, c.sampleRate), static_cast<int> (out.size())));
        const double filterGain = std::abs (responseTo (highPass (25.0, c.sampleRate), 77.0,
                                                        decayPerSample (c.seconds, c.sampleRate), c.sampleRate));
        // The fit is extrapolated back to the strike, so its start level is the velocity times the
        // settled filter gain times the height of a damped peak, not the level of the first
        // sample.
        expectDecay (fit, 0.7 * filterGain * dampedPeakFactor (77.0, c.seconds), c.seconds, c.sampleRate, 0.002);
    }
}

//==============================================================================
TEST (TomVoice, FirstSampleIsTheSweepStartTimesVelocity)
{
    // The base runs from 90 Hz at tune 0 to 310 Hz at tune 1. There is no click and no filter in
    // the expected value: at tune 0.5 it is the sine of one step at 440 Hz, 0.0626, times the
    // velocity 0.8.
    struct Case { float tune, velocity; double sampleRate, baseHz; };
    for (const auto c : { Case { 0.5f, 0.8f, 44100.0, 200.0 }, Case { 0.0f, 1.0f, 48000.0, 90.0 }, Case { 1.0f, 0.25f, 44100.0, 310.0 } })
    {
        TomVoice tom;
        tom.prepare (c.sampleRate);
        tom.setParameters (c.tune, 0.3f);
        tom.strike (c.velocity);

        const auto start = static_cast<float> (std::sin (2.0 * pi * 2.2 * c.baseHz / c.sampleRate));
        EXPECT_FLOAT_EQ (tom.nextSample(), start * c.velocity) << "tune " << c.tune;
    }
}

TEST (TomVoice, GlidesFromTwoPointTwoTimesTheBaseInEightyMillisecondsAtEveryDecay)
{
    // Tune 0.5: base 200 Hz, start 440 Hz. The glide does not follow the decay
    // setting, so the oscillation crosses zero at the same places for every decay.
    const double rate = 44100.0;
    struct Case { float tune; double baseHz; };

    for (const auto c : { Case { 0.5f, 200.0 }, Case { 0.0f, 90.0 }, Case { 1.0f, 310.0 } })
    {
        // Holds the output for both decay settings so that they can be compared sample by sample
        // after the inner loop.
        std::vector<std::vector<float>> outputs;
        for (float decay : { 0.0f, 1.0f })
        {
            TomVoice tom;
            tom.prepare (rate);
            tom.setParameters (c.tune, decay);
            tom.strike (1.0f);
            outputs.push_back (render (tom, samplesIn (0.5, rate)));

            // The depth is 1.2, as the glide starts at 2.2 times the base. At 200 Hz this adds
            // about 2.78 cycles, the same for both decay settings.
            const double lead = sweepLead (1.2, c.baseHz, 0.08, rate);
            const auto check = checkCrossings (outputs.back(), samplesIn (0.2, rate), samplesIn (0.5, rate), c.baseHz, rate, lead);
            // At 90 Hz the 0.3 s window holds 27 cycles, so 25 crossings leave a margin at both
            // edges.
            EXPECT_GE (check.crossings, 25) << "tune " << c.tune << ", decay " << decay;
            EXPECT_LT (check.worstCycles, 0.001) << "tune " << c.tune << ", decay " << decay;
        }

        // The envelope is positive and cannot change a sign, so equal signs at every sample mean
        // equal pitch movement. ASSERT stops at the first mismatch instead of reporting thousands.
        for (size_t i = 0; i < outputs[0].size(); ++i)
            ASSERT_EQ (std::signbit (outputs[0][i]), std::signbit (outputs[1][i])) << "sample " << i << ", tune " << c.tune;
    }
}

TEST (TomVoice, AmplitudeFallsSixtyDecibelsInTheDecayTime)
{
    struct Case { float decay; double sampleRate, seconds; };
    for (const auto c : { Case { 0.0f, 44100.0, 0.15 }, Case { 1.0f, 44100.0, 0.75 }, Case { 1.0f, 48000.0, 0.75 } })
    {
        TomVoice tom;
        tom.prepare (c.sampleRate);
        tom.setParameters (0.5f, c.decay);
        tom.strike (0.6f);
        const auto out = render (tom, samplesIn (0.1 + c.seconds, c.sampleRate));

        // Peaks are read from 0.1 s on, when the 80 ms glide is about 75 dB down and the
        // oscillation is close enough to a steady 200 Hz for the peak factor to apply.
        const auto fit = fitDecay (peakLevels (out, samplesIn (0.1, c.sampleRate), static_cast<int> (out.size())));
        expectDecay (fit, 0.6 * dampedPeakFactor (200.0, c.seconds), c.seconds, c.sampleRate, 0.002);
    }
}

//==============================================================================
TEST (SnareVoice, TonePairAndHighPassedNoiseDecayApartWithTheNoiseOutlastingTheTone)
{
    // Tune 0.5 puts the tone at 250 and 395 Hz; the noise runs from construction
    // on, so the voice idles for a while before the strike.
    struct Case { float decay; double sampleRate, toneSeconds, noiseSeconds; };
    const float velocity = 0.8f;
    const int idle = 1000;

    for (const auto c : { Case { 0.0f, 44100.0, 0.06, 0.08 }, Case { 1.0f, 44100.0, 0.21, 0.48 }, Case { 0.0f, 48000.0, 0.06, 0.08 } })
    {
        SCOPED_TRACE (testing::Message() << "decay " << c.decay << " at " << c.sampleRate << " Hz");

        const double toneSamples = c.toneSeconds * c.sampleRate, noiseSamples = c.noiseSeconds * c.sampleRate;
        // From here on the tone lies 100 dB below the noise.
        const int noiseOnly = static_cast<int> (5.0 / (3.0 * (1.0 / toneSamples - 1.0 / noiseSamples)));
        const int length = noiseOnly + static_cast<int> (noiseSamples / 2.0);

        SnareVoice snare;
        snare.prepare (c.sampleRate);
        snare.setParameters (0.5f, c.decay);
        auto out = render (snare, idle);
        snare.strike (velocity);
        append (out, snare, length);

        // The carrier covers the idle samples too, because the generator and its filter have
        // already moved on by the time of the strike. The seed and the 1200 Hz corner must equal
        // the voice's own.
        auto noise = filteredNoise (0x9E3779B9u, highPass (1200.0, c.sampleRate), idle + length);
        for (auto& y : noise)
            y *= 0.8f;

        // The noise is fitted first, in the stretch where it stands alone. Positions count from
        // the strike, so the line reaches back to the strike level that the subtraction below
        // needs.
        const auto noiseFit = fitDecay (levelsOver (out, noise, idle + noiseOnly, idle + length, idle, 0.25f));
        expectDecay (noiseFit, velocity, c.noiseSeconds, c.sampleRate, 0.002);

        // Both vectors are as long as the output so that the same index fits all three; just the
        // first toneSamples after the strike are filled and read.
        std::vector<float> tone (out.size()), toneCarrier (out.size());
        for (int i = idle; i < idle + static_cast<int> (toneSamples); ++i)
        {
            const double n = i - idle;
            const double noiseLevel = noiseFit.startLevel * std::pow (0.001, n / noiseFit.samplesTo60dB);
            // Takes the noise, at its fitted level, away from the mix and leaves the tone pair.
            // Small errors of the noise fit carry over, so the tone is checked with a wider
            // tolerance of 0.005.
            tone[at (i)] = static_cast<float> (out[at (i)] - noise[at (i)] * noiseLevel);
            const double t = (n + 1.0) / c.sampleRate;
            // The two sines share one gain of 0.3, and the upper one is weighted by 0.7. Time uses
            // n + 1, since the phases step before the output.
            toneCarrier[at (i)] = static_cast<float> (0.3 * (std::sin (2.0 * pi * 250.0 * t) + 0.7 * std::sin (2.0 * pi * 395.0 * t)));
        }

        const auto toneFit = fitDecay (levelsOver (tone, toneCarrier, idle, idle + static_cast<int> (toneSamples), idle, 0.1f));
        expectDecay (toneFit, velocity, c.toneSeconds, c.sampleRate, 0.005);
        EXPECT_GT (noiseFit.samplesTo60dB, toneFit.samplesTo60dB);
    }
}

//==============================================================================
namespace
{
    // The clap's envelope t samples after a strike at velocity v, with bursts L samples apart.
    double clapEnvelope (int t, int burstLength, double velocity, double tailDecay)
    {
        const int L = burstLength;
        // The strike sample and the one after it both stand at full velocity, because the exponent
        // is t - 1 from t = 1 on. The second burst restarts in the same way at L + 1 and the tail
        // at 2L + 1.
        if (t == 0)          return velocity;
        if (t <= L)          return velocity * std::pow (0.6, t - 1);
        if (t <= 2 * L)      return velocity * std::pow (0.6, t - L - 1);
        return velocity * std::pow (tailDecay, t - 2 * L - 1);
    }

    void expectClapEnvelope (const std::vector<float>& out, const std::vector<float>& carrier,
                             int strikeAt, int count, int burstLength, double velocity, double tailDecay)
    {
        for (int t = 0; t < count; ++t)
        {
            const size_t i = at (strikeAt + t);
            const double expected = carrier[i] * clapEnvelope (t, burstLength, velocity, tailDecay);
            // The absolute part of the tolerance matters late in a burst: at 0.6 per sample the
            // envelope is below 1e-7 after some 32 samples. The relative part governs the onsets
            // and the tail.
            ASSERT_NEAR (out[i], expected, 1.0e-7 + 1.0e-4 * std::abs (expected)) << t << " samples after the strike";
        }
    }

    std::vector<float> clapNoise (double sampleRate, float tune, int count)
    {
        // The band centre runs from 900 Hz at tune 0 to 1800 Hz at tune 1; tune 0.5 gives 1350 Hz.
        return filteredNoise (0x01234567u, bandPass (900.0 * tune + 900.0, sampleRate, 1.2), count);
    }
}

TEST (ClapVoice, BurstsRestartTenMillisecondsApartThenTheTailRuns)
{
    // Onsets at 0, L + 1 and 2L + 1: the tail starts 883 samples after the strike at 44.1 kHz.
    struct Case { double sampleRate; int burstLength; float tune; };
    const int idle = 300;
    const float velocity = 0.9f;

    for (const auto c : { Case { 44100.0, 441, 0.5f }, Case { 48000.0, 480, 0.0f }, Case { 44100.0, 441, 1.0f } })
    {
        SCOPED_TRACE (testing::Message() << c.sampleRate << " Hz, tune " << c.tune);

        ClapVoice clap;
        clap.prepare (c.sampleRate);
        clap.setParameters (c.tune, 0.5f);
        auto out = render (clap, idle);
        clap.strike (velocity);
        // Both bursts, the sample that starts the tail, and 1000 more: 1883 samples at 44.1 kHz.
        const int count = 2 * c.burstLength + 1 + 1000;
        append (out, clap, count);

        const double tailDecay = decayPerSample (0.32, c.sampleRate);
        expectClapEnvelope (out, clapNoise (c.sampleRate, c.tune, idle + count), idle, count, c.burstLength, velocity, tailDecay);
    }
}

TEST (ClapVoice, ASecondStrikeRestartsTheBurstsAtOnce)
{
    const double rate = 44100.0;
    // 220 samples is less than the burst length of 441, so the second strike arrives while the
    // first burst is still running.
    const int firstStrike = 100, secondStrike = firstStrike + 220;  // 5 ms later
    const int count = 2000;

    ClapVoice clap;
    clap.prepare (rate);
    clap.setParameters (0.5f, 0.0f);
    auto out = render (clap, firstStrike);
    clap.strike (1.0f);
    append (out, clap, secondStrike - firstStrike);
    clap.strike (0.5f);
    append (out, clap, count);

    const auto carrier = clapNoise (rate, 0.5f, secondStrike + count);
    const double tailDecay = decayPerSample (0.12, rate);
    // The first envelope is checked up to the second strike. From there on the second must hold
    // alone at velocity 0.5, so neither the old burst timing nor the old level may survive.
    expectClapEnvelope (out, carrier, firstStrike, secondStrike - firstStrike, 441, 1.0, tailDecay);
    expectClapEnvelope (out, carrier, secondStrike, count, 441, 0.5, tailDecay);
}

TEST (ClapVoice, TailFallsSixtyDecibelsInTheDecayTime)
{
    struct Case { float decay; double seconds; };
    const double rate = 44100.0;
    const int tailStart = 883;

    for (const auto c : { Case { 0.0f, 0.12 }, Case { 1.0f, 0.52 } })
    {
        ClapVoice clap;
        clap.prepare (rate);
        clap.setParameters (0.5f, c.decay);
        clap.strike (0.75f);
        const int end = tailStart + samplesIn (c.seconds, rate);
        const auto out = render (clap, end);

        // With the tail's first sample as origin the fitted start level is the velocity. Earlier
        // samples are left out, as the bursts fall far faster than the tail.
        const auto fit = fitDecay (levelsOver (out, clapNoise (rate, 0.5f, end), tailStart, end, tailStart));
        expectDecay (fit, 0.75, c.seconds, rate, 0.003);
    }
}

//==============================================================================
namespace
{
    constexpr double hatRatios[] { 2.0, 3.03, 4.16, 5.43, 6.79, 8.21 };

    // The hat's signal before its envelope: six squares at base × ratio, averaged
    // and high-passed. The squares restart in phase at every strike; the filter runs on.
    std::vector<float> hatCarrier (double baseHz, double highPassHz, double sampleRate, int count, const std::vector<int>& strikes)
    {
        // Made once outside the loop so that its history runs through the strikes, unlike the
        // phases. Clearing it at a strike would change the first samples after it.
        auto filter = highPass (highPassHz, sampleRate);
        double phases[6] {};
        std::vector<float> out;

        for (int i = 0; i < count; ++i)
        {
            if (std::find (strikes.begin(), strikes.end(), i) != strikes.end())
                std::fill (std::begin (phases), std::end (phases), 0.0);

            float sum = 0.0f;
            for (size_t k = 0; k < 6; ++k)
                sum += advancePhase (phases[k], baseHz * hatRatios[k] / sampleRate) < 0.5 ? 1.0f : -1.0f;
            // The sum of six squares lies between -6 and 6, and the scaling brings it to -1 to 1
            // before the filter.
            out.push_back (filter.process (sum * (1.0f / 6.0f)));
        }
        return out;
    }
}

TEST (HatVoice, SixSquaresAtTheRatiosDecayFromTheFirstSample)
{
    // Tune 0.5: base 400 Hz, so oscillators at 800, 1212, 1664, 2172, 2716 and
    // 3284 Hz, high-passed at 7500 Hz.
    struct Case { bool open; float tune, decay; double sampleRate, baseHz, highPassHz, seconds; };
    const int idle = 500;
    const float velocity = 0.7f;

    // The closed hat's decay time runs from 0.045 s to 0.165 s and the open one's from 0.35 s to
    // 0.95 s. Base and high-pass corner follow the tune, from 300 and 6000 Hz to 500 and 9000 Hz.
    for (const auto c : { Case { false, 0.5f, 0.0f, 44100.0, 400.0, 7500.0, 0.045 },
                          Case { false, 0.0f, 1.0f, 44100.0, 300.0, 6000.0, 0.165 },
                          Case { true,  0.5f, 0.0f, 44100.0, 400.0, 7500.0, 0.35 },
                          Case { true,  1.0f, 1.0f, 48000.0, 500.0, 9000.0, 0.95 } })
    {
        SCOPED_TRACE (testing::Message() << (c.open ? "open" : "closed") << ", tune " << c.tune << ", decay " << c.decay);

        auto hat = c.open ? HatVoice::open() : HatVoice::closed();
        hat.prepare (c.sampleRate);
        hat.setParameters (c.tune, c.decay);
        auto out = render (hat, idle);
        hat.strike (velocity);
        const int length = samplesIn (c.seconds, c.sampleRate);
        append (out, hat, length);

        const auto carrier = hatCarrier (c.baseHz, c.highPassHz, c.sampleRate, idle + length, { idle });
        const double decay = decayPerSample (c.seconds, c.sampleRate);

        // The envelope has decayed once before the first sample is used.
        ASSERT_GT (std::abs (carrier[at (idle)]), 1.0e-3f);
        // In the first case the multiplier is about 0.99652, so the ratio should be 0.6976 and not
        // 0.7. The tolerance of 1e-6 is fine enough to tell the two apart.
        EXPECT_NEAR (out[at (idle)] / carrier[at (idle)], velocity * decay, 1.0e-6);

        // Counted from one sample before the strike, the fitted envelope starts at the velocity.
        const auto fit = fitDecay (levelsOver (out, carrier, idle, idle + length, idle - 1));
        expectDecay (fit, velocity, c.seconds, c.sampleRate, 0.003);
    }
}

TEST (HatVoice, ChokeCutsToAQuarterAndTheDecayGoesOnAtItsOwnRate)
{
    const double rate = 44100.0;
    const int chokeAt = 3000, length = 10000;
    const float velocity = 1.0f;

    auto hat = HatVoice::open();
    hat.prepare (rate);
    hat.setParameters (0.5f, 1.0f);
    hat.strike (velocity);
    auto out = render (hat, chokeAt);
    hat.choke();
    append (out, hat, length - chokeAt);

    // The hat is struck before its first sample, so the strike list holds index 0 and there is no
    // idle stretch.
    const auto carrier = hatCarrier (400.0, 7500.0, rate, length, { 0 });
    const double decay = decayPerSample (0.95, rate);

    for (int i = 0; i < length; ++i)
    {
        const double c = carrier[at (i)];
        // Near a carrier zero the quotient is mostly rounding error, so these samples are not
        // judged.
        if (std::abs (c) < 0.05)
            continue;
        // The exponent counts on through the choke, which shows that the decay rate is unchanged.
        // The envelope is about 0.61 at sample 3000 and the cut takes it to about 0.152, on that
        // very sample and without a ramp.
        const double expected = velocity * std::pow (decay, i + 1) * (i >= chokeAt ? 0.25 : 1.0);
        ASSERT_NEAR (out[at (i)] / c, expected, 1.0e-3 * expected) << "sample " << i;
    }
}

//==============================================================================
namespace
{
    std::vector<float> rimNoise (double sampleRate, float tune, int count)
    {
        // The centre runs from 1400 Hz at tune 0 to 2600 Hz at tune 1. The Q of 3 makes the band
        // narrower than the clap's 1.2.
        return filteredNoise (0x55AA55AAu, bandPass (1200.0 * tune + 1400.0, sampleRate, 3.0), count);
    }
}

TEST (RimVoice, NarrowBandNoiseFallsSixtyDecibelsInTheDecayTime)
{
    // Tune 0.5 centres the band at 2000 Hz. The generator and the filter run
    // from construction and through every strike.
    struct Case { float tune, decay; double sampleRate, seconds; };
    const int idle = 700;

    for (const auto c : { Case { 0.5f, 0.0f, 44100.0, 0.02 }, Case { 0.5f, 1.0f, 44100.0, 0.1 },
                          Case { 0.0f, 0.5f, 48000.0, 0.06 }, Case { 1.0f, 1.0f, 44100.0, 0.1 } })
    {
        SCOPED_TRACE (testing::Message() << "tune " << c.tune << ", decay " << c.decay);

        RimVoice rim;
        rim.prepare (c.sampleRate);
        rim.setParameters (c.tune, c.decay);
        auto out = render (rim, idle);
        const int length = samplesIn (c.seconds, c.sampleRate);
        // The second strike comes 100 samples after the first has fallen by 60 dB, so the first
        // fit has its whole window to itself.
        const int secondStrike = idle + length + 100;

        rim.strike (0.9f);
        append (out, rim, secondStrike - idle);
        rim.strike (0.4f);
        append (out, rim, length);

        // One unbroken carrier spans both strikes. If a strike reset the generator or the filter,
        // the second fit would divide by the wrong noise and fail.
        const auto carrier = rimNoise (c.sampleRate, c.tune, secondStrike + length);
        expectDecay (fitDecay (levelsOver (out, carrier, idle, idle + length, idle)), 0.9, c.seconds, c.sampleRate, 0.003);
        // The start level must be the new velocity of 0.4, whatever the first strike was.
        expectDecay (fitDecay (levelsOver (out, carrier, secondStrike, secondStrike + length, secondStrike)), 0.4, c.seconds, c.sampleRate, 0.003);
    }
}

TEST (RimVoice, TwoStrikesGetDifferentNoise)
{
    const double rate = 44100.0;
    const int length = 2000;

    RimVoice rim;
    rim.prepare (rate);
    rim.setParameters (0.5f, 0.5f);
    rim.strike (1.0f);
    const auto first = render (rim, length);
    // Settings and velocity are the same as before, so a difference between the two takes comes
    // from the noise having moved on.
    rim.strike (1.0f);
    const auto second = render (rim, length);

    float largestDifference = 0.0f;
    for (size_t i = 0; i < first.size(); ++i)
        largestDifference = std::max (largestDifference, std::abs (first[i] - second[i]));

    // One clear difference is enough. The limit of 0.1 lies far above rounding errors, so two
    // identical takes could not pass.
    EXPECT_GT (largestDifference, 0.1f);
}
