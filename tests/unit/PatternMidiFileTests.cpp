#include "../support/DeepPattern.h"
#include "state/PatternFile.h"
#include "state/PatternMidiFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

// Every kind of step, exported: the repeats' 16ths from cycle 0 with fill off,
// each hit at its nearest tick and at its step's velocity, chance and
// conditions decided by the song's position, a nudged or ratcheted hit kept
// past the end; worked out from the pattern's own rule in long double.
TEST (PatternMidiFile, ExportsEveryHitOfTheRepeatsAtItsNearestTick)
{
    using Deep = song::DeepPattern;
    const auto read = PatternFile::fromText (Deep::fileText());
    ASSERT_TRUE (read.set.has_value()) << read.error;

    constexpr int repeats = 5;   // 80 16ths: a row of 64 steps and the rows' cycles A:B counts
    const auto file = juce::File::createTempFile (".mid");
    ASSERT_TRUE (PatternMidiFile::write (*read.set, 0, repeats, file));

    juce::MidiFile midi;
    juce::FileInputStream stream (file);
    ASSERT_TRUE (midi.readFrom (stream));
    std::vector<song::Note> heard;
    for (const auto* event : *midi.getTrack (0))
        if (event->message.isNoteOn())
            heard.push_back ({ static_cast<int> (event->message.getTimeStamp()), event->message.getNoteNumber(), event->message.getVelocity() });
    file.deleteFile();

    std::vector<std::pair<int, song::Note>> expected;   // voice, note
    for (int voice = 0; voice < 7; ++voice)
        for (int sixteenth = 0; sixteenth < repeats * Deep::length; ++sixteenth)
        {
            const int index = sixteenth % Deep::rowLength (voice);
            const int cycle = sixteenth / Deep::rowLength (voice);
            const auto step = Deep::step (voice, index);
            if (! step.on || step.fill > 0 || (step.b != 0 && cycle % step.b != step.a - 1) || ! song::chanceLets (step.chance, Deep::seed, 0, voice, index, cycle))
                continue;
            for (int hit = 0; hit < step.ratchet; ++hit)
            {
                const long double swing = index % 2 == 1 ? (Deep::swingPercent - 50) / 200.0L : 0.0L;
                const long double quarters = sixteenth / 4.0L + swing + step.nudge / 96.0L + hit / (4.0L * step.ratchet);
                if (quarters >= 0.0L)
                    expected.push_back ({ voice, { static_cast<int> (std::floor (quarters * 480.0L + 0.5L)), song::rowKeys[voice], step.velocity } });
            }
        }
    std::stable_sort (expected.begin(), expected.end(), [] (const auto& a, const auto& b) { return a.second.sample < b.second.sample; });

    ASSERT_EQ (heard.size(), expected.size());
    EXPECT_TRUE (std::any_of (expected.begin(), expected.end(), [] (const auto& e) { return e.second.sample >= repeats * 4 * 480; }))
        << "a hit past the end is part of the repeats";
    for (size_t i = 0; i < heard.size(); ++i)
    {
        EXPECT_EQ (heard[i].sample, expected[i].second.sample) << i;
        EXPECT_EQ (heard[i].key, expected[i].second.key) << i;
        EXPECT_EQ (heard[i].velocity, expected[i].second.velocity) << i;
    }
}
