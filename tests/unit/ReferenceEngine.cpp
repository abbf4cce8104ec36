/*
 * Renders seven drum voices into a buffer with plain per-sample arithmetic. For each block,
 * processBlock loads the voice settings, fires note-ons at their sample, sums the voices into one
 * or two channels, and then runs the saturator, the smoothed volume and the peak meter over the
 * finished mix. prepare has to come first, because decay and filter coefficients are worked out
 * from the sample rate it stores. Envelopes, phases, noise and filter memory persist between
 * blocks, so a drum rings on across block borders.
 */
#include "ReferenceEngine.h"

#include <algorithm>
#include <cmath>

namespace reference
{
    namespace
    {
        const double twoPi = 6.283185307179586;

        // Gives the per-sample factor that brings an envelope down to a thousandth (-60 dB) in the
        // given time, as 6.90775527898 is ln 1000. For 0.12 s at 44100 Hz the exponent is -6.90776
        // / 5292, so the factor is about 0.998696. The floor of 0.1 ms keeps a time of zero from
        // dividing by zero.
        float decayCoefficient (float seconds, double sampleRate)
        {
            const double time = std::max (static_cast<double> (seconds), 0.0001);
            return static_cast<float> (std::exp (-6.90775527898 / (time * sampleRate)));
        }

        // Steps a linear congruential generator, which wraps modulo 2^32, and maps its top 24 bits
        // to the range from -1 to just below 1: 0 gives -1 and 8388608 gives 0. A float holds 24
        // bits exactly, so nothing is rounded, and equal seeds give equal noise.
        float nextNoise (std::uint32_t& state)
        {
            state = state * 1664525u + 1013904223u;
            return static_cast<float> (state >> 8) * (1.0f / 8388608.0f) - 1.0f;
        }

        // Phase counts cycles, not radians. The single subtraction wraps it correctly only while
        // the increment stays below 1.
        double advancePhase (double& phase, double increment)
        {
            phase += increment;
            if (phase >= 1.0)
                phase -= 1.0;
            return phase;
        }

        // Returns -1 for a key without a drum, which processBlock tests before it triggers.
        int voiceOfKey (int key)
        {
            switch (key)
            {
                case 36: return Drum::kick;
                case 37: return Drum::rim;
                case 38: return Drum::snare;
                case 39: return Drum::clap;
                case 42: return Drum::closedHat;
                case 45: return Drum::tom;
                case 46: return Drum::openHat;
                default: return -1;
            }
        }

        // The volatile read stops the compiler from working out tanh of a constant at build time.
        // The saturator subtracts this value from tanh results computed at run time, and the two
        // have to agree to the last bit to cancel.
        double runtimeTanh (double x)
        {
            volatile double argument = x;
            return std::tanh (argument);
        }
    }

    //==========================================================================
    float Biquad::process (float input)
    {
        // Transposed direct form II, kept in double until the return. z1 takes the old z2, so it
        // has to be updated first.
        const double x = input;
        const double y = b0 * x + z1;
        z1 = (b1 * x - a1 * y) + z2;
        z2 = b2 * x - a2 * y;
        return static_cast<float> (y);
    }

    // Replaces the coefficients only. z1 and z2 stay as they are, so a voice can retune its filter
    // at every block without cutting off what is ringing in it.
    void Biquad::setHighPass (double frequency, double sampleRate, double q)
    {
        // Holds the corner below half the sample rate: at 8000 Hz a request for 7000 Hz becomes
        // 3600 Hz.
        const double w = (twoPi * std::min (frequency, 0.45 * sampleRate)) / sampleRate;
        const double cs = std::cos (w), alpha = std::sin (w) / (2.0 * q), a0 = 1.0 + alpha;
        b0 = (0.5 * (1.0 + cs)) / a0;
        b1 = -(1.0 + cs) / a0;
        b2 = b0;
        a1 = -2.0 * cs / a0;
        a2 = (1.0 - alpha) / a0;
    }

    // This form has a gain of 1 at the centre frequency whatever q is, so q alters the width and
    // not the peak.
    void Biquad::setBandPass (double frequency, double sampleRate, double q)
    {
        const double w = (twoPi * std::min (frequency, 0.45 * sampleRate)) / sampleRate;
        const double cs = std::cos (w), alpha = std::sin (w) / (2.0 * q), a0 = 1.0 + alpha;
        b0 = alpha / a0;
        b1 = 0.0;
        b2 = -alpha / a0;
        a1 = -2.0 * cs / a0;
        a2 = (1.0 - alpha) / a0;
    }

    //==========================================================================
    void Kick::prepare (double rate)
    {
        sampleRate = rate;
        highPass.setHighPass (25.0, rate, 0.7);
    }

    // Tune 0 gives 32 Hz and 1 gives 122 Hz; decay 0 gives 0.12 s and 1 gives 1.02 s.
    void Kick::setParameters (float tune, float decay)
    {
        frequency = 90.0f * tune + 32.0f;
        amplitudeDecay = decayCoefficient (0.9f * decay + 0.12f, sampleRate);
        pitchDecay = decayCoefficient (0.02f * decay + 0.018f, sampleRate);
    }

    void Kick::strike (float velocity)
    {
        amplitude = velocity;
        pitchEnvelope = 1.0f;
        // Restarting the sine at zero makes every hit begin alike, even when the last one still
        // sounds.
        phase = 0.0;
        click = 0.7f * velocity;
    }

    float Kick::nextSample()
    {
        // A fresh strike has pitchEnvelope at 1, so the sine starts at 5.5 times its base, 176 Hz
        // for 32 Hz, and glides down as the envelope fades.
        const double increment = (static_cast<double> (pitchEnvelope) * 4.5 + 1.0) * static_cast<double> (frequency) / sampleRate;
        pitchEnvelope = pitchEnvelope * pitchDecay;
        const float s = static_cast<float> (std::sin (twoPi * advancePhase (phase, increment)));
        // The click is added outside the amplitude envelope and keeps 35% per sample: at full
        // velocity 0.7, 0.245, 0.086, gone within a few samples.
        const float x = s * amplitude + click;
        click = click * 0.35f;
        amplitude = amplitude * amplitudeDecay;
        return highPass.process (x);
    }

    //==========================================================================
    void Snare::prepare (double rate)
    {
        sampleRate = rate;
        highPass.setHighPass (1200.0, rate, 0.7);
    }

    void Snare::setParameters (float tune, float decay)
    {
        frequencies[0] = 180.0f * tune + 160.0f;
        // The second partial follows the first at a fixed ratio, for example 160 Hz and 252.8 Hz.
        frequencies[1] = frequencies[0] * 1.58f;
        toneDecay = decayCoefficient (0.15f * decay + 0.06f, sampleRate);
        noiseDecay = decayCoefficient (0.4f * decay + 0.08f, sampleRate);
    }

    void Snare::strike (float velocity)
    {
        toneAmplitude = velocity;
        noiseAmplitude = velocity;
        phases[0] = 0.0;
        phases[1] = 0.0;
    }

    float Snare::nextSample()
    {
        const double p0 = advancePhase (phases[0], static_cast<double> (frequencies[0]) / sampleRate);
        const double p1 = advancePhase (phases[1], static_cast<double> (frequencies[1]) / sampleRate);
        const float tone = static_cast<float> (std::sin (twoPi * p0) + 0.7 * std::sin (twoPi * p1)) * 0.5f;
        // Noise and filter advance on every sample, struck or not, so the noise in a hit depends
        // on how many samples were rendered before it.
        const float y = highPass.process (nextNoise (noiseState));
        const float out = (tone * toneAmplitude) * 0.6f + (y * noiseAmplitude) * 0.8f;
        toneAmplitude = toneAmplitude * toneDecay;
        noiseAmplitude = noiseAmplitude * noiseDecay;
        return out;
    }

    //==========================================================================
    void Clap::prepare (double rate)
    {
        sampleRate = rate;
        bandPass.setBandPass (1100.0, rate, 1.2);
    }

    void Clap::setParameters (float tune, float decay)
    {
        bandPass.setBandPass (900.0 * static_cast<double> (tune) + 900.0, sampleRate, 1.2);
        tailDecay = decayCoefficient (0.4f * decay + 0.12f, sampleRate);
        // Ten milliseconds in whole samples, rounded down: 441 at 44100 Hz, 220 at 22050 Hz.
        burstLength = static_cast<int> (sampleRate * 0.01);
    }

    void Clap::strike (float velocity)
    {
        peak = velocity;
        burstsLeft = 3;
        // Zero ends the first burst after a single sample, as nextSample shows.
        burstCountdown = 0;
        burstAmplitude = velocity;
        tailAmplitude = 0.0f;
    }

    // Plays bursts that fall by 0.6 per sample, then a slower tail. With a burst length of 441,
    // sample 0 sounds at the peak and uses up the first burst, the next two cover samples 1 to 441
    // and 442 to 882, and the tail starts from the peak at sample 883.
    float Clap::nextSample()
    {
        float a;
        if (burstsLeft > 0)
        {
            a = burstAmplitude;
            const int k = burstCountdown;
            burstCountdown = k - 1;
            if (k > 1)
            {
                burstAmplitude = a * 0.6f;
            }
            else
            {
                burstsLeft = burstsLeft - 1;
                burstCountdown = burstLength;
                burstAmplitude = peak;
                if (burstsLeft == 0)
                    tailAmplitude = peak;
            }
        }
        else
        {
            a = tailAmplitude;
            tailAmplitude = a * tailDecay;
        }

        return bandPass.process (nextNoise (noiseState)) * a;
    }

    //==========================================================================
    void Hat::prepare (double rate)
    {
        sampleRate = rate;
        highPass.setHighPass (7000.0, rate, 0.7);
    }

    void Hat::setParameters (float tune, float decay)
    {
        baseFrequency = 200.0f * tune + 300.0f;
        highPass.setHighPass (3000.0 * static_cast<double> (tune) + 6000.0, sampleRate, 0.7);
        // Span and floor come from the constructor, so one type serves both hats: decay 0 to 1
        // means 0.045 to 0.165 s for the closed hat and 0.35 to 0.95 s for the open one.
        amplitudeDecay = decayCoefficient (decaySpan * decay + decayFloor, sampleRate);
    }

    void Hat::strike (float velocity)
    {
        amplitude = velocity;
        for (auto& phase : phases)
            phase = 0.0;
    }

    void Hat::choke()
    {
        // Drops the level to a quarter, about -12 dB, and lets the normal decay finish the sound.
        amplitude = amplitude * 0.25f;
    }

    float Hat::nextSample()
    {
        const double ratios[6] { 2.0, 3.03, 4.16, 5.43, 6.79, 8.21 };
        float sum = 0.0f;
        // Each phase gives a square wave, +1 in the first half of its cycle and -1 in the second.
        // The six add up to between -6 and 6, which the factor below brings back to about -1 to 1.
        for (int k = 0; k < 6; ++k)
            sum += advancePhase (phases[k], static_cast<double> (baseFrequency) * ratios[k] / sampleRate) < 0.5 ? 1.0f : -1.0f;
        // Decays before use, unlike the other voices, so the first sample of a hit is already one
        // step below the velocity.
        amplitude = amplitude * amplitudeDecay;
        return highPass.process (sum * 0.16666667f) * amplitude;
    }

    //==========================================================================
    void Tom::prepare (double rate)
    {
        sampleRate = rate;
    }

    void Tom::setParameters (float tune, float decay)
    {
        frequency = 220.0f * tune + 90.0f;
        amplitudeDecay = decayCoefficient (0.6f * decay + 0.15f, sampleRate);
        // The pitch drop takes the same time whatever the settings; only the level follows decay.
        pitchDecay = decayCoefficient (0.08f, sampleRate);
    }

    void Tom::strike (float velocity)
    {
        amplitude = velocity;
        pitchEnvelope = 1.0f;
        phase = 0.0;
    }

    float Tom::nextSample()
    {
        // Starts at 2.2 times the base frequency, 198 Hz for 90 Hz, and settles to it.
        const double increment = (static_cast<double> (pitchEnvelope) * 1.2 + 1.0) * static_cast<double> (frequency) / sampleRate;
        pitchEnvelope = pitchEnvelope * pitchDecay;
        const float s = static_cast<float> (std::sin (twoPi * advancePhase (phase, increment)));
        const float out = s * amplitude;
        amplitude = amplitude * amplitudeDecay;
        return out;
    }

    //==========================================================================
    void Rim::prepare (double rate)
    {
        sampleRate = rate;
        bandPass.setBandPass (1700.0, rate, 3.0);
    }

    void Rim::setParameters (float tune, float decay)
    {
        bandPass.setBandPass (1200.0 * static_cast<double> (tune) + 1400.0, sampleRate, 3.0);
        amplitudeDecay = decayCoefficient (0.08f * decay + 0.02f, sampleRate);
    }

    void Rim::strike (float velocity)
    {
        // Only the level restarts; noise and filter run on from where they were.
        amplitude = velocity;
    }

    float Rim::nextSample()
    {
        const float out = bandPass.process (nextNoise (noiseState)) * amplitude;
        amplitude = amplitude * amplitudeDecay;
        return out;
    }

    //==========================================================================
    void Saturator::prepare (double sampleRate)
    {
        // Zero input and zero antiderivative belong together, since log(cosh(0)) is 0. Clearing
        // just one would put a false step into the first sample.
        for (int k = 0; k < 2; ++k)
        {
            previousInput[k] = 0.0;
            previousAntiderivative[k] = 0.0;
        }
        drive.reset (sampleRate, 0.02);
    }

    void Saturator::process (juce::AudioBuffer<float>& buffer, float driveAmount)
    {
        // Drive 0 gives a gain of 1 and drive 1 gives 24. Multiplying and dividing by 100 can
        // change the last bit of a float, so removing the pair may alter the output.
        drive.setTargetValue (((driveAmount * 100.0f) / 100.0f) * 23.0f + 1.0f);
        if (buffer.getNumChannels() == 0)
            return;

        const double bias = static_cast<double> (0.3f);
        const double dc = runtimeTanh (bias);

        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        {
            const int k = std::min (ch, 1);
            double xp = previousInput[k], fp = previousAntiderivative[k];
            float* samples = buffer.getWritePointer (ch);

            for (int i = 0; i < buffer.getNumSamples(); ++i)
            {
                const float g = drive.getNextValue();
                const double x = static_cast<double> (samples[i]) * static_cast<double> (g) + bias;
                const double f = std::log (std::cosh (x));
                // The antiderivative of tanh is log(cosh(x)), so the quotient is the mean of tanh
                // between two successive inputs, which softens aliasing. For inputs nearly equal
                // it would lose its precision or divide by zero, so tanh of their midpoint stands
                // in.
                const double y = std::abs (x - xp) < 1.0e-6 ? std::tanh (0.5 * (xp + x)) : (f - fp) / (x - xp);
                // Removes the offset that the bias adds, so steady silence comes out as 0, and
                // then makes up level: 1 / tanh(g) is about 1.313 at gain 1 and close to 1 at gain
                // 24.
                samples[i] = static_cast<float> (y - dc) * static_cast<float> (1.0 / std::tanh (static_cast<double> (g)));
                xp = x;
                fp = f;
            }

            previousInput[k] = xp;
            previousAntiderivative[k] = fp;
        }
    }

    //==========================================================================
    void Engine::prepare (double sampleRate)
    {
        kick.prepare (sampleRate);
        snare.prepare (sampleRate);
        clap.prepare (sampleRate);
        closedHat.prepare (sampleRate);
        openHat.prepare (sampleRate);
        tom.prepare (sampleRate);
        rim.prepare (sampleRate);
        saturator.prepare (sampleRate);
        volume.reset (sampleRate, 0.02);
    }

    void Engine::trigger (int voice, float velocity)
    {
        switch (voice)
        {
            case Drum::kick:      kick.strike (velocity); break;
            case Drum::snare:     snare.strike (velocity); break;
            case Drum::clap:      clap.strike (velocity); break;
            // A closed hat damps a ringing open one; an open hat leaves the closed one alone.
            case Drum::closedHat: openHat.choke(); closedHat.strike (velocity); break;
            case Drum::openHat:   openHat.strike (velocity); break;
            case Drum::tom:       tom.strike (velocity); break;
            case Drum::rim:       rim.strike (velocity); break;
            default: break;
        }
    }

    float Engine::nextVoiceSample (int voice)
    {
        switch (voice)
        {
            case Drum::kick:      return kick.nextSample();
            case Drum::snare:     return snare.nextSample();
            case Drum::clap:      return clap.nextSample();
            case Drum::closedHat: return closedHat.nextSample();
            case Drum::openHat:   return openHat.nextSample();
            case Drum::tom:       return tom.nextSample();
            case Drum::rim:       return rim.nextSample();
            default:              return 0.0f;
        }
    }

    void Engine::processBlock (juce::AudioBuffer<float>& buffer, const juce::MidiBuffer& midi, const Settings& settings, int outs)
    {
        // Decaying envelopes shrink towards denormal numbers, which are slow on many processors;
        // they count as zero while this object lives.
        const juce::ScopedNoDenormals noDenormals;
        const int n = buffer.getNumSamples();
        buffer.clear();

        // These literal indices have to agree with the Drum constants, because the mix loop uses
        // one number to pick both the voice and its level.
        kick.setParameters (settings.tune[0], settings.decay[0]);
        snare.setParameters (settings.tune[1], settings.decay[1]);
        clap.setParameters (settings.tune[2], settings.decay[2]);
        closedHat.setParameters (settings.tune[3], settings.decay[3]);
        openHat.setParameters (settings.tune[4], settings.decay[4]);
        tom.setParameters (settings.tune[5], settings.decay[5]);
        rim.setParameters (settings.tune[6], settings.decay[6]);

        auto event = midi.cbegin();

        for (int i = 0; i < n; ++i)
        {
            // Events come sorted by position, so one iterator serves the whole block. Those due at
            // sample i fire before it is rendered, which puts the start of a hit exactly on its
            // own sample.
            for (; event != midi.cend() && (*event).samplePosition <= i; ++event)
            {
                const auto* data = (*event).data;
                // Takes note-ons of any MIDI channel. One with velocity 0 means note-off by MIDI
                // convention and is skipped.
                if ((*event).numBytes < 3 || (data[0] & 0xF0) != 0x90 || data[2] == 0)
                    continue;

                const int voice = voiceOfKey (data[1]);
                if (voice >= 0)
                    trigger (voice, static_cast<float> (data[2]) * (1.0f / 127.0f));
            }

            float o[Drum::numVoices];
            for (int v = 0; v < Drum::numVoices; ++v)
                o[v] = nextVoiceSample (v) * settings.level[v];

            // Fixed panning: the hats are weaker on the left and the rim on the right. A mono
            // output gets the left mix, and the buffer needs at least one channel.
            buffer.setSample (0, i, o[0] + o[1] + o[2] + 0.75f * o[3] + 0.75f * o[4] + o[5] + o[6]);
            if (outs >= 2 && buffer.getNumChannels() >= 2)
                buffer.setSample (1, i, o[0] + o[1] + o[2] + o[3] + o[4] + o[5] + 0.8f * o[6]);
        }

        saturator.process (buffer, settings.drive);

        // Converts decibels to gain, so -6 gives about 0.501; -100 or lower is full silence.
        volume.setTargetValue (settings.volume > -100.0f ? std::pow (10.0f, settings.volume * 0.05f) : 0.0f);
        const int gainChannels = std::min (outs, buffer.getNumChannels());
        for (int i = 0; i < n; ++i)
        {
            // Taken once per sample outside the channel loop, so both channels share the same
            // gain.
            const float v = volume.getNextValue();
            for (int ch = 0; ch < gainChannels; ++ch)
                buffer.setSample (ch, i, buffer.getSample (ch, i) * v);
        }

        // Holds the peak of this block alone, after volume, and 0 for an empty block.
        meter = 0.0f;
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            for (int i = 0; i < n; ++i)
                meter = std::max (meter, std::abs (buffer.getSample (ch, i)));
    }
}
