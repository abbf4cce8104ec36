// The plug-in's engine against the plain reference rendering of ReferenceEngine:
// a minute of groove, with parameters and programs changing between blocks of
// varying size, must come out the same on every sample within 1e-6.

#include "EngineTestSupport.h"
#include "ReferenceEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace
{
    // About -120 dB relative to full scale. Used for the samples and for the meter.
    constexpr float tolerance = 1.0e-6f;

    // Reads the parameters' current values in their own units, volume in decibels for instance. It
    // has to be called again for each block, after changeParameters, so that the reference works
    // with the values the plug-in is about to use.
    reference::Settings liveSettings (ZabroProcessor& processor)
    {
        const auto live = [&processor] (const juce::String& id) { return processor.apvts.getRawParameterValue (id)->load(); };

        reference::Settings settings;
        for (int voice = 0; voice < Drum::numVoices; ++voice)
        {
            settings.tune[voice] = live (Params::tuneID (voice));
            settings.decay[voice] = live (Params::decayID (voice));
            settings.level[voice] = live (Params::levelID (voice));
        }
        settings.drive = live (Params::drive);
        settings.volume = live (Params::volume);
        return settings;
    }

    // A minute in three parts: 20 s of dense playing, 16 s of nothing (long
    // enough for every voice to decay to exact silence), then single hits far
    // apart, so that voices fall silent and are struck again.
    class Groove
    {
    public:
        // One generator supplies notes, block sizes and parameter changes in turn, so an added or
        // moved draw changes everything after it. The same seed repeats a run with the same
        // standard library; the distributions may give other numbers with another.
        Groove (double sampleRate, unsigned int seed)
            : rate (sampleRate), random (seed)
        {
            addNotes (0.0, 20.0, 0.04, 0.16);
            addNotes (36.0, 60.0, 0.6, 2.5);
            std::sort (notes.begin(), notes.end(), [] (const auto& a, const auto& b) { return a.position < b.position; });
        }

        int length() const { return samples (60.0); }
        int silenceStart() const { return samples (20.0); }
        int silenceEnd() const { return samples (36.0); }

        juce::MidiBuffer notesIn (int start, int numSamples) const
        {
            return engine::midiFor (notes, start, start + numSamples);
        }

        // One block in ten has 0 to 3 samples, one in ten has 4096, the capacity of renderBoth's
        // buffers, and the rest have 1 to 1100. This includes empty blocks and blocks longer than
        // the 512 announced to prepareToPlay.
        int nextBlockSize()
        {
            const int kind = pick (0, 9);
            if (kind == 0)
                return pick (0, 3);
            if (kind == 1)
                return 4096;
            return pick (1, 1100);
        }

        // Between blocks: now and then a new tune, decay, level, drive or
        // volume, and less often a program change.
        void changeParameters (ZabroProcessor& processor)
        {
            // Of 200 equally likely values, 0 changes the program, 1 to 11 change one parameter
            // and the rest change nothing. Since 0 has already returned, tune is reached by 6
            // alone, while the other cases have two values each, such as 1 and 7 for decay.
            const int dice = pick (0, 199);
            if (dice == 0)
            {
                processor.setCurrentProgram (pick (0, processor.getNumPrograms() - 1));
                return;
            }
            if (dice >= 12)
                return;

            const int voice = pick (0, Drum::numVoices - 1);
            switch (dice % 6)
            {
                case 0:  setPlainValue (processor, Params::tuneID (voice), uniform (0.0f, 1.0f)); break;
                case 1:  setPlainValue (processor, Params::decayID (voice), uniform (0.0f, 1.0f)); break;
                case 2:  setPlainValue (processor, Params::levelID (voice), uniform (0.0f, 1.0f)); break;
                case 3:  setPlainValue (processor, Params::drive, uniform (0.0f, 1.0f)); break;
                case 4:  setPlainValue (processor, Params::volume, uniform (-60.0f, 6.0f)); break;
                // The random draw of case 2 covers a range that excludes its upper end, so a level
                // of exactly 1 gets a case of its own.
                default: setPlainValue (processor, Params::levelID (voice), 1.0f); break;
            }
        }

    private:
        int samples (double seconds) const { return static_cast<int> (seconds * rate); }
        int pick (int low, int high) { return std::uniform_int_distribution<int> (low, high) (random); }
        float uniform (float low, float high) { return std::uniform_real_distribution<float> (low, high) (random); }

        // The first note falls exactly on the start and the end is excluded. Gaps of 0.04 to 0.16
        // s give around 200 steps in the dense part, gaps of 0.6 to 2.5 s around 15 in the sparse
        // one.
        void addNotes (double from, double to, double shortestGap, double longestGap)
        {
            for (double t = from; t < to; t += std::uniform_real_distribution<double> (shortestGap, longestGap) (random))
            {
                const int position = samples (t);
                // Inside braces the draws happen from left to right, which keeps a seed
                // repeatable; as function arguments their order would be unspecified. Velocity
                // starts at 1 because a MIDI note-on with velocity 0 counts as a note-off.
                notes.push_back ({ position, engine::keyOf[pick (0, Drum::numVoices - 1)], pick (1, 127), pick (1, 16) });
                if (pick (0, 5) == 0)  // a second note on the same sample, often a hat against a hat
                    notes.push_back ({ position, pick (0, 1) == 0 ? 42 : 46, pick (1, 127), 10 });
            }
        }

        const double rate;
        std::mt19937 random;
        std::vector<engine::Note> notes;
    };

    struct Comparison
    {
        float largestDifference = 0.0f;
        // Stays -1 as long as no sample exceeds the tolerance.
        int firstMismatch = -1;
        float peak = 0.0f;
        // Starts true and is cleared by the first reference sample in the checked stretch that
        // isn't zero.
        bool silenceReached = true;
        float largestMeterDifference = 0.0f;
    };

    // Renders the same groove through both engines block by block and gathers the differences
    // instead of asserting, so that a mismatch gives one report and not one failure per sample.
    Comparison renderBoth (double sampleRate, unsigned int seed)
    {
        Groove groove (sampleRate, seed);
        ZabroProcessor processor;
        processor.prepareToPlay (sampleRate, 512);
        reference::Engine expected;
        expected.prepare (sampleRate);

        Comparison result;
        juce::AudioBuffer<float> heard (2, 4096), wanted (2, 4096);
        // Only the last two seconds of the pause must be silent, from 34 s to 36 s, or from sample
        // 1499400 at 44100 Hz. The voices have 14 s to decay before that.
        const int quietFrom = groove.silenceEnd() - static_cast<int> (2.0 * sampleRate);

        for (int start = 0; start < groove.length();)
        {
            groove.changeParameters (processor);
            // Cuts the last block so that it ends exactly at the groove's length. A size of 0
            // leaves start where it is, and the loop draws again.
            const int n = std::min (groove.nextBlockSize(), groove.length() - start);
            auto midi = groove.notesIn (start, n);

            // The last argument keeps the memory allocated for 4096 samples, and nothing is
            // cleared, so neither engine can count on receiving a silent buffer.
            heard.setSize (2, n, false, false, true);
            wanted.setSize (2, n, false, false, true);
            // The reference runs first because the plug-in's processBlock takes the MIDI buffer by
            // a reference it may write through.
            expected.processBlock (wanted, midi, liveSettings (processor), 2);
            processor.processBlock (heard, midi);

            result.largestMeterDifference = std::max (result.largestMeterDifference,
                                                      std::abs (processor.getModel().meterValues()[1].load() - expected.meter));
            for (int i = 0; i < n; ++i)
            {
                for (int ch = 0; ch < 2; ++ch)
                {
                    const float difference = std::abs (heard.getSample (ch, i) - wanted.getSample (ch, i));
                    result.largestDifference = std::max (result.largestDifference, difference);
                    // Channels are the inner loop, so this records the earliest sample at which
                    // either channel is off, counted from the start of the groove.
                    if (difference > tolerance && result.firstMismatch < 0)
                        result.firstMismatch = start + i;

                    result.peak = std::max (result.peak, std::abs (wanted.getSample (ch, i)));
                    // Compared with exact zero, and on the reference only; the plug-in's output is
                    // held to it by the tolerance.
                    if (start + i >= quietFrom && start + i < groove.silenceEnd() && wanted.getSample (ch, i) != 0.0f)
                        result.silenceReached = false;
                }
            }
            start += n;
        }

        return result;
    }
}

TEST (EngineEquivalence, AMinuteOfGrooveMatchesThePlainRenderingOnEverySample)
{
    struct Case { double sampleRate; unsigned int seed; };
    // Each rate has its own seed, so the two runs also differ in notes, block sizes and parameter
    // changes. They cover 2646000 and 5760000 samples.
    for (const auto c : { Case { 44100.0, 1u }, Case { 96000.0, 2u } })
    {
        SCOPED_TRACE (testing::Message() << c.sampleRate << " Hz");
        const auto result = renderBoth (c.sampleRate, c.seed);

        EXPECT_LE (result.largestDifference, tolerance) << "first beyond the tolerance at sample " << result.firstMismatch;
        EXPECT_LE (result.largestMeterDifference, tolerance);
        // Two silent outputs would match perfectly, so the reference must have produced a real
        // signal for the comparison to mean anything.
        EXPECT_GT (result.peak, 0.5f) << "the groove should be loud";
        EXPECT_TRUE (result.silenceReached) << "the pause should end in exact silence";
    }
}
