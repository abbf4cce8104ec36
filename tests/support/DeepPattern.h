#pragma once

#include "DeepSteps.h"
#include "PatternSong.h"

#include <algorithm>

// A pattern file of version 2 whose pattern A uses every kind of step (each
// step's velocity, chance, A:B, FILL and !FILL, ratchets of 1 to 4, nudges
// of -12 to +12, rows of their own lengths, a seed), made by a rule, and the
// notes it plays from the song's start, worked out here from the rule alone
// in long double, not by the plug-in's code.
//
// At 48 kHz and 120 BPM every hit lies on a whole sample (a quarter note is
// 24000 samples), so no hit lies halfway between two.
namespace song
{
    struct DeepPattern
    {
        static constexpr int length = 16;
        static constexpr int seed = 777;
        static constexpr int swingPercent = 58;
        static constexpr double tempo = 120.0;
        static constexpr int rowLengths[7] { 0, 12, 5, 16, 7, 1, 64 };     // 0: follows the pattern
        static constexpr int fillNote = 32;

        using Step = DeepStep;

        static int rowLength (int voice) { return rowLengths[voice] == 0 ? length : rowLengths[voice]; }

        static Step step (int voice, int index)
        {
            const int rowEnd = rowLength (voice) - 1;
            Step step;
            step.on = (index + 2 * voice) % 5 != 4;
            step.velocity = 20 + (index * 29 + voice * 13) % 108;
            step.ratchet = 1 + (index + voice) % 4;
            step.nudge = index == 0 ? -12 : index == rowEnd ? 12 : (index * 7 + voice * 3) % 25 - 12;
            step.chance = index % 3 == 2 ? 35 + 5 * voice : 100;
            if (index % 6 == 1)
            {
                step.a = 1 + voice % 3;
                step.b = 3 + voice % 2;
            }
            step.fill = index % 6 == 4 ? 1 : index % 6 == 5 ? -1 : 0;
            return step;
        }

        static juce::var row (int voice)
        {
            return deepRow (std::max (rowLength (voice), length), rowLengths[voice], [voice] (int index) { return step (voice, index); });
        }

        static juce::String fileText()
        {
            juce::Array<juce::var> patterns;
            for (int pattern = 0; pattern < 8; ++pattern)
            {
                auto object = std::make_unique<juce::DynamicObject>();
                object->setProperty ("length", length);
                if (pattern == 0)
                    object->setProperty ("seed", seed);
                for (int voice = 0; voice < 7; ++voice)
                    object->setProperty (rowNames[voice], pattern == 0 ? row (voice) : juce::var (juce::String::repeatedString (".", length)));
                patterns.add (juce::var (object.release()));
            }

            return juce::JSON::toString (juce::var (version2Document (tempo, swingPercent, patterns).release()));
        }

        // Every hit from the song's start at sample `start` to `end`, with fill
        // on from sample fillFrom to fillTo, and the rows of the masks muted
        // and soloed; on one sample in voice order, then in step order.
        static std::vector<Note> notes (double sampleRate, int start, int end, int fillFrom = -1, int fillTo = -1, int mutes = 0, int solos = 0)
        {
            const long double samplesPerQuarter = static_cast<long double> (sampleRate) * 60.0L / tempo;
            std::vector<std::pair<int, Note>> hits;     // voice, note
            for (int voice = 0; voice < 7; ++voice)
            {
                const bool plays = (mutes >> voice & 1) == 0 && (solos == 0 || (solos >> voice & 1) != 0);
                for (std::int64_t sixteenth = 0; plays && start + sixteenth / 4.0L * samplesPerQuarter - samplesPerQuarter < end; ++sixteenth)
                {
                    const int index = static_cast<int> (sixteenth % rowLength (voice));
                    const auto cycle = sixteenth / rowLength (voice);
                    const auto each = step (voice, index);
                    if (! each.on || (each.b != 0 && cycle % each.b != each.a - 1) || ! chanceLets (each.chance, seed, 0, voice, index, cycle))
                        continue;

                    for (int hit = 0; hit < each.ratchet; ++hit)
                    {
                        const long double swing = index % 2 == 1 ? (swingPercent - 50) / 200.0L : 0.0L;
                        const long double quarters = sixteenth / 4.0L + swing + each.nudge / 96.0L + hit / (4.0L * each.ratchet);
                        const auto sample = start + static_cast<int> (std::floor (quarters * samplesPerQuarter + 0.5L));
                        const bool fillOn = sample >= fillFrom && sample < fillTo;
                        if (quarters >= 0.0L && sample < end && (each.fill == 0 || (each.fill > 0) == fillOn))
                            hits.push_back ({ voice, { sample, rowKeys[voice], each.velocity } });
                    }
                }
            }

            std::stable_sort (hits.begin(), hits.end(), [] (const auto& x, const auto& y) { return x.second.sample < y.second.sample; });
            std::vector<Note> inOrder;
            for (const auto& [voice, note] : hits)
                inOrder.push_back (note);
            return inOrder;
        }

        // How the host-level tests play it: fill off, fill held by note 32 (on
        // and released on other channels), rows muted, rows soloed.
        struct Case
        {
            const char* name;
            int fillFrom, fillTo, mutes, solos;
        };

        static constexpr Case cases[] {
            { "fill off", -1, -1, 0, 0 },
            { "fill held by note 32", 3 * 24000 + 777, 9 * 24000 + 5, 0, 0 },
            { "rows muted", -1, -1, 0b0100101, 0 },
            { "rows soloed, one of them muted", -1, -1, 0b0000010, 0b0010110 },
        };

        // The state child that plays the pattern with the host in this case.
        static juce::ValueTree sequencerChild (const Case& played)
        {
            auto child = song::sequencerChild (fileText(), true);
            if (played.mutes != 0)
                child.setProperty ("mutes", played.mutes, nullptr);
            if (played.solos != 0)
                child.setProperty ("solos", played.solos, nullptr);
            return child;
        }

        // The host's own notes: note 32 held and let go (at velocity 0).
        static std::vector<Note> hostNotes (const Case& played)
        {
            if (played.fillFrom < 0)
                return {};
            return { { played.fillFrom, fillNote, 100 }, { played.fillTo, fillNote, 0 } };
        }

        // What an instance that plays the pattern with the host's transport and
        // one that gets the same notes as MIDI play from the song's start,
        // the transport starting after the first block.
        struct Renders
        {
            juce::AudioBuffer<float> sequenced, overMidi;
        };

        static Renders playBoth (juce::AudioProcessor& sequencing, juce::AudioProcessor& overMidi, const Case& played,
                                 double sampleRate, int blockSize, int numSamples)
        {
            return { playFromTheStart (sequencing, numSamples, hostNotes (played), sampleRate, blockSize, tempo),
                     playFromTheStart (overMidi, numSamples, sameNotesOverMidi (played, sampleRate, blockSize, numSamples),
                                       sampleRate, blockSize, tempo) };
        }

        // The host's notes and the pattern's, for an instance whose sequencer is off.
        static std::vector<Note> sameNotesOverMidi (const Case& played, double sampleRate, int start, int end)
        {
            auto all = hostNotes (played);
            for (const auto& note : notes (sampleRate, start, end, played.fillFrom, played.fillTo, played.mutes, played.solos))
                all.push_back (note);
            std::stable_sort (all.begin(), all.end(), [] (const auto& x, const auto& y) { return x.sample < y.sample; });
            return all;
        }
    };
}
