#pragma once

#include "DeepSteps.h"
#include "PatternSong.h"

#include <algorithm>

// A pattern file of version 2 with a song: entries of patterns of different
// lengths and repeats, whose steps (made by a rule) have velocities, chance,
// A:B, ratchets, nudges that reach into the entry before and after, and a
// row of a length of its own; and the notes the song plays, worked out here
// from the rule alone in long double, not by the plug-in's code.
//
// At 48 kHz and 240 BPM every hit lies on a whole sample (a quarter note is
// 12000 samples), so no hit lies halfway between two.
namespace song
{
    struct SongChain
    {
        static constexpr double tempo = 240.0;
        static constexpr int swingPercent = 58;
        static constexpr int lengths[3] { 8, 12, 6 };       // patterns A, B, C
        static constexpr int seeds[3] { 777, 0, 4242 };
        static constexpr int ownRowLength = 5;              // B's snare row

        struct Entry
        {
            int pattern, repeats;
        };
        static constexpr Entry entries[] { { 0, 2 }, { 1, 2 }, { 2, 3 }, { 0, 1 } };
        static constexpr int numEntries = 4;

        using Step = DeepStep;

        static int rowLength (int pattern, int voice)
        {
            return pattern == 1 && voice == 1 ? ownRowLength : lengths[pattern];
        }

        static Step step (int pattern, int voice, int index)
        {
            const int rowEnd = rowLength (pattern, voice) - 1;
            Step step;
            step.on = (index + 2 * voice + pattern) % 4 != 3;
            step.velocity = 15 + (index * 31 + voice * 11 + pattern * 7) % 113;
            step.ratchet = 1 + (index + voice + pattern) % 4;
            step.nudge = index == 0 ? -12 : index == rowEnd ? 12 : (index * 5 + voice * 3 + pattern) % 25 - 12;
            step.chance = index % 3 == 2 ? 30 + 6 * voice : 100;
            if (index % 4 == 1)
            {
                step.a = 1 + (voice + pattern) % 2;
                step.b = 2 + voice % 2;
            }
            return step;
        }

        static std::int64_t entryStart (int entry)
        {
            std::int64_t start = 0;
            for (int before = 0; before < entry; ++before)
                start += lengths[entries[before].pattern] * entries[before].repeats;
            return start;
        }

        // In 16ths, and in quarter notes.
        static std::int64_t songLength() { return entryStart (numEntries); }
        static double songQuarters() { return static_cast<double> (songLength()) / 4.0; }

        static juce::var row (int pattern, int voice)
        {
            const int length = rowLength (pattern, voice);
            return deepRow (length, length != lengths[pattern] ? length : 0, [pattern, voice] (int index) { return step (pattern, voice, index); });
        }

        static juce::String fileText (bool loops)
        {
            juce::Array<juce::var> patterns;
            for (int pattern = 0; pattern < 8; ++pattern)
            {
                auto object = std::make_unique<juce::DynamicObject>();
                const bool used = pattern < 3;
                object->setProperty ("length", used ? lengths[pattern] : 16);
                if (used && seeds[pattern] != 0)
                    object->setProperty ("seed", seeds[pattern]);
                for (int voice = 0; voice < 7; ++voice)
                    object->setProperty (rowNames[voice], used ? row (pattern, voice) : juce::var (juce::String::repeatedString (".", 16)));
                patterns.add (juce::var (object.release()));
            }

            juce::Array<juce::var> chain;
            for (const auto& entry : entries)
            {
                auto object = std::make_unique<juce::DynamicObject>();
                object->setProperty ("pattern", juce::String::charToString (static_cast<juce::juce_wchar> ('A' + entry.pattern)));
                object->setProperty ("repeats", entry.repeats);
                chain.add (juce::var (object.release()));
            }

            auto document = version2Document (tempo, swingPercent, patterns);
            document->setProperty ("song", chain);
            document->setProperty ("songLoop", loops);
            return juce::JSON::toString (juce::var (document.release()));
        }

        // Every hit of the song played with the host's transport starting at
        // quarter `fromQuarters` on sample `start`, up to sample `end`: once,
        // or over and over when it loops. On one sample in voice order, then
        // in 16th order.
        static std::vector<Note> notes (double sampleRate, int start, int end, double fromQuarters, bool loops)
        {
            const long double samplesPerQuarter = static_cast<long double> (sampleRate) * 60.0L / tempo;
            const long double lastQuarter = fromQuarters + (end - start) / samplesPerQuarter + 1.0L;
            std::vector<std::pair<int, Note>> hits;     // voice, note
            for (int voice = 0; voice < 7; ++voice)
                for (std::int64_t pass = 0; pass == 0 || (loops && pass * songLength() / 4.0L < lastQuarter); ++pass)
                    for (int entry = 0; entry < numEntries; ++entry)
                    {
                        const int pattern = entries[entry].pattern;
                        const auto origin = pass * songLength() + entryStart (entry);
                        for (std::int64_t counted = 0; counted < lengths[pattern] * entries[entry].repeats; ++counted)
                            addHits (hits, voice, pattern, entry, origin, counted, samplesPerQuarter, start, end, fromQuarters);
                    }

            std::stable_sort (hits.begin(), hits.end(), [] (const auto& x, const auto& y)
            {
                return x.second.sample < y.second.sample || (x.second.sample == y.second.sample && x.first < y.first);
            });
            std::vector<Note> inOrder;
            for (const auto& [voice, note] : hits)
                inOrder.push_back (note);
            return inOrder;
        }

        static void addHits (std::vector<std::pair<int, Note>>& hits, int voice, int pattern, int entry, std::int64_t origin,
                             std::int64_t counted, long double samplesPerQuarter, int start, int end, double fromQuarters)
        {
            const int index = static_cast<int> (counted % rowLength (pattern, voice));
            const auto cycle = counted / rowLength (pattern, voice);
            const auto each = step (pattern, voice, index);
            if (! each.on || (each.b != 0 && cycle % each.b != each.a - 1) || ! chanceLets (each.chance, seeds[pattern], pattern, voice, index, entry * 65536 + cycle))
                return;

            for (int hit = 0; hit < each.ratchet; ++hit)
            {
                const long double swing = index % 2 == 1 ? (swingPercent - 50) / 200.0L : 0.0L;
                const long double quarters = (origin + counted) / 4.0L + swing + each.nudge / 96.0L + hit / (4.0L * each.ratchet);
                const auto sample = start + static_cast<std::int64_t> (std::floor ((quarters - fromQuarters) * samplesPerQuarter + 0.5L));
                if (quarters >= 0.0L && sample >= start && sample < end)
                    hits.push_back ({ voice, { static_cast<int> (sample), rowKeys[voice], each.velocity } });
            }
        }

        // The state child that plays the song with the host's transport, or
        // holds it with the sequencer off.
        static juce::ValueTree sequencerChild (bool loops, bool playWithHost)
        {
            auto child = song::sequencerChild (fileText (loops), playWithHost);
            child.setProperty ("song", 1, nullptr);
            return child;
        }

        // How the host-level tests play it: from the song's start, from inside
        // its third entry, and past its end, with LOOP on and off.
        struct Case
        {
            const char* name;
            double fromQuarters;
            bool loops;
        };

        static constexpr Case cases[] {
            { "from the start, across LOOP", 0.0, true },
            { "from inside its third entry, across LOOP", 10.0 + 1.3, true },
            { "from the start, past its end with LOOP off", 0.0, false },
        };

        // What an instance that plays the song with the host's transport and
        // one that gets the same notes as MIDI play, the transport starting
        // after the first block.
        struct Renders
        {
            juce::AudioBuffer<float> sequenced, overMidi;
        };

        static Renders playBoth (juce::AudioProcessor& sequencing, juce::AudioProcessor& overMidi, const Case& played,
                                 double sampleRate, int blockSize, int numSamples)
        {
            return { playFrom (sequencing, numSamples, {}, sampleRate, blockSize, tempo, played.fromQuarters),
                     playFrom (overMidi, numSamples, notes (sampleRate, blockSize, numSamples, played.fromQuarters, played.loops),
                               sampleRate, blockSize, tempo, played.fromQuarters) };
        }
    };
}
