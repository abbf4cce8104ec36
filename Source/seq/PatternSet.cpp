/*
 * Copies a bank's whole contents, its song included, into a plain value and back, so a snapshot
 * can be compared or handed over in one piece. Tempo and swing travel one way only: PatternSet::of
 * takes them as arguments, and copyTo leaves it to the caller to pass them on.
 */
#include "PatternSet.h"

#include <cstddef>

using std::size_t;

PatternSet PatternSet::of (const PatternBank& bank, double tempo, double swing)
{
    PatternSet set;
    set.tempo = tempo;
    set.swing = swing;
    for (int p = 0; p < PatternBank::numPatterns; ++p)
    {
        auto& pattern = set.patterns[static_cast<size_t> (p)];
        pattern.length = bank.length (p);
        pattern.seed = bank.seed (p);
        for (int voice = 0; voice < Drum::numVoices; ++voice)
        {
            pattern.rowLengths[static_cast<size_t> (voice)] = bank.rowLength (p, voice);
            // Runs to maxLength rather than the row's length, so steps beyond the end of a
            // shortened row are kept.
            for (int index = 0; index < PatternBank::maxLength; ++index)
                pattern.steps[static_cast<size_t> (voice)][static_cast<size_t> (index)] = bank.step (p, voice, index);
        }
    }
    set.song = bank.song().entries();
    set.songLoop = bank.song().loops();
    return set;
}

void PatternSet::copyTo (PatternBank& bank) const noexcept
{
    for (int p = 0; p < PatternBank::numPatterns; ++p)
    {
        const auto& pattern = patterns[static_cast<size_t> (p)];
        bank.clear (p);
        bank.setLength (p, pattern.length);
        bank.setSeed (p, pattern.seed);
        for (int voice = 0; voice < Drum::numVoices; ++voice)
        {
            bank.setRowLength (p, voice, pattern.rowLengths[static_cast<size_t> (voice)]);
            for (int index = 0; index < PatternBank::maxLength; ++index)
                bank.setStep (p, voice, index, pattern.steps[static_cast<size_t> (voice)][static_cast<size_t> (index)]);
        }
    }
    // Song::setEntries keeps the first 64 entries and clamps each, so 20 repeats become 16 and a
    // set read back can differ from this one.
    bank.song().setEntries (song);
    bank.song().setLoops (songLoop);
}

bool PatternSet::Pattern::operator== (const Pattern& other) const noexcept
{
    return length == other.length && seed == other.seed && rowLengths == other.rowLengths && steps == other.steps;
}

bool PatternSet::operator== (const PatternSet& other) const noexcept
{
    // Tempo and swing must match exactly, with no tolerance.
    return tempo == other.tempo && swing == other.swing && patterns == other.patterns && song == other.song && songLoop == other.songLoop;
}
