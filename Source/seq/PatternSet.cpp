/*
 * Copies the pattern grid between a bank and a plain value, cell by cell, and compares two such
 * values. Both directions run over maxLength rather than the pattern's own length, so steps past
 * the played length survive a round trip. copyTo hands over lengths and steps only; tempo and
 * swing stay with the caller.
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
        for (int voice = 0; voice < Drum::numVoices; ++voice)
            for (int index = 0; index < PatternBank::maxLength; ++index)
                pattern.steps[static_cast<size_t> (voice)][static_cast<size_t> (index)] = bank.step (p, voice, index);
    }
    return set;
}

void PatternSet::copyTo (PatternBank& bank) const noexcept
{
    for (int p = 0; p < PatternBank::numPatterns; ++p)
    {
        const auto& pattern = patterns[static_cast<size_t> (p)];
        bank.setLength (p, pattern.length);
        for (int voice = 0; voice < Drum::numVoices; ++voice)
            for (int index = 0; index < PatternBank::maxLength; ++index)
                bank.setStep (p, voice, index, pattern.steps[static_cast<size_t> (voice)][static_cast<size_t> (index)]);
    }
}

bool PatternSet::operator== (const PatternSet& other) const noexcept
{
    if (tempo != other.tempo || swing != other.swing)
        return false;

    // Steps past the length count as well, so two sets that play alike can still be unequal.
    for (size_t p = 0; p < patterns.size(); ++p)
        if (patterns[p].length != other.patterns[p].length || patterns[p].steps != other.patterns[p].steps)
            return false;

    return true;
}
