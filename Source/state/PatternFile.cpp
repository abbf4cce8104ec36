/*
 * Converts a pattern set to and from its JSON document. Writing first settles one file version for
 * the whole set, then builds the patterns and adds the song; reading checks the format and version
 * first, because the limits and forms of all that follows depend on them. Rows and the song are
 * left to PatternFileRow and PatternFileSong, and JsonText handles the text and the file. Errors
 * travel up as one line of text, empty for success, and the first one ends the reading.
 */
#include "state/PatternFile.h"

#include "state/JsonText.h"
#include "state/PatternFileRow.h"
#include "state/PatternFileSong.h"

#include <algorithm>

namespace
{
    // The document, the pattern list, a pattern, a row object, a row's list
    // (the song's list and its entries lie less deep).
    constexpr int maximumNesting = 5;
    const juce::Identifier formatKey ("format"), versionKey ("version"), tempoKey ("tempo"), swingKey ("swing"),
        patternsKey ("patterns"), lengthKey ("length"), seedKey ("seed");

    constexpr int version1Length = PatternFileRow::version1Steps;

    // Whether version 1 holds the pattern, so that readers of version 1 read
    // it: a length of up to 16 steps that every row follows, no seed, and
    // plain steps in the rows' first 16 alone.
    bool fitsVersion1 (const PatternSet::Pattern& pattern)
    {
        for (int voice = 0; voice < Drum::numVoices; ++voice)
            if (! PatternFileRow::fitsVersion1 (pattern.steps[static_cast<size_t> (voice)], pattern.rowLengths[static_cast<size_t> (voice)]))
                return false;
        return pattern.length <= version1Length && pattern.seed == 0;
    }

    // Version 1 holds neither a song nor what fitsVersion1 leaves out.
    int versionFor (const PatternSet& set)
    {
        // One number covers the whole file, so a single pattern with a seed, or one of 17 steps,
        // makes all eight be written in version 2's form.
        const bool fits = set.song.empty()
            && std::all_of (set.patterns.begin(), set.patterns.end(), [] (const PatternSet::Pattern& pattern) { return fitsVersion1 (pattern); });
        return fits ? 1 : PatternFile::version;
    }

    juce::var patternJson (const PatternSet::Pattern& pattern, int fileVersion)
    {
        auto object = std::make_unique<juce::DynamicObject>();
        object->setProperty (lengthKey, pattern.length);
        // A seed of 0 is left out, and readPattern takes a missing seed as 0.
        if (pattern.seed != 0)
            object->setProperty (seedKey, pattern.seed);
        for (int voice = 0; voice < Drum::numVoices; ++voice)
        {
            const auto& steps = pattern.steps[static_cast<size_t> (voice)];
            // Version 2 needs the pattern's length as well, because a row without a length of its
            // own is written as far as the pattern plays.
            object->setProperty (Drum::idStem[voice], fileVersion == 1 ? PatternFileRow::toVersion1 (steps)
                                                                       : PatternFileRow::toVersion2 (steps, pattern.rowLengths[static_cast<size_t> (voice)], pattern.length));
        }
        // The var shares ownership by reference count, so the unique_ptr has to let go of the
        // object or it would be deleted twice.
        return juce::var (object.release());
    }

    juce::String readPattern (const juce::var& value, char name, int fileVersion, PatternSet::Pattern& pattern)
    {
        const auto prefix = juce::String ("pattern ") + name + ": ";
        auto* object = value.getDynamicObject();
        if (object == nullptr)
            return prefix + "expected an object";

        // The same length of 32 is valid in version 2 and refused in version 1, whose rows hold 16
        // steps.
        const int longest = fileVersion == 1 ? version1Length : PatternBank::maxLength;
        const auto length = JsonText::wholeNumberIn (object->getProperty (lengthKey), 1, longest);
        if (! length.has_value())
            return prefix + "length must be a whole number from 1 to " + juce::String (longest);
        pattern.length = *length;

        // In version 1 this is false even if a seed is there; the seed then counts as an unknown
        // entry below and the file is refused.
        const bool hasSeed = fileVersion > 1 && object->hasProperty (seedKey);
        const auto seed = hasSeed ? JsonText::wholeNumberIn (object->getProperty (seedKey), 0, PatternBank::maximumSeed) : std::optional<int> (0);
        if (! seed.has_value())
            return prefix + "seed must be a whole number from 0 to " + juce::String (PatternBank::maximumSeed);
        pattern.seed = *seed;

        for (int voice = 0; voice < Drum::numVoices; ++voice)
        {
            // A missing voice gives a void value, which is neither text nor object, so the row's
            // reader refuses it.
            const auto error = PatternFileRow::read (object->getProperty (Drum::idStem[voice]), fileVersion, Drum::idStem[voice],
                                                     pattern.steps[static_cast<size_t> (voice)], pattern.rowLengths[static_cast<size_t> (voice)]);
            if (error.isNotEmpty())
                return prefix + error;
        }

        // Looked for last, so a fault in a known entry is named before an unknown one. Names must
        // match in case too.
        const juce::StringArray voices (Drum::idStem, Drum::numVoices);
        for (const auto& property : object->getProperties())
            if (property.name != lengthKey && ! (hasSeed && property.name == seedKey) && ! voices.contains (property.name.toString()))
                return prefix + "unknown entry " + JsonText::quoted (property.name.toString());

        return {};
    }

    juce::String readSet (const juce::var& document, PatternSet& set)
    {
        auto* object = document.getDynamicObject();
        // A document that is no object at all gets the same answer as one of another format.
        if (object == nullptr || object->getProperty (formatKey).toString() != PatternFile::formatName)
            return "not an OSK ZABRO pattern file";

        const auto& versionValue = object->getProperty (versionKey);
        // isInt looks at the value's type, so 2.0 or "2" is refused here and not converted.
        if (! versionValue.isInt() || static_cast<int> (versionValue) < 1)
            return "the pattern file has no valid version";
        const int fileVersion = versionValue;
        // Tested before tempo, swing and patterns, so that a newer file is refused for being newer
        // and not for some entry whose form has changed.
        if (fileVersion > PatternFile::version)
            return "the pattern file's version " + juce::String (fileVersion) + " is newer than this version of OSK ZABRO reads ("
                   + juce::String (PatternFile::version) + ")";

        const auto tempo = JsonText::numberIn (object->getProperty (tempoKey), 30.0, 300.0);
        if (! tempo.has_value())
            return "tempo must be a number from 30 to 300 (beats per minute)";
        const auto swing = JsonText::numberIn (object->getProperty (swingKey), 50.0, 75.0);
        if (! swing.has_value())
            return "swing must be a number from 50 to 75 (per cent)";
        set.tempo = *tempo;
        // The file holds per cent and the set a fraction: 62 in the file is 0.62 in the set, and
        // toJson multiplies by 100 again.
        set.swing = *swing / 100.0;

        const auto* patterns = object->getProperty (patternsKey).getArray();
        // The count must match exactly, as the loop below takes an element for every pattern
        // without a further check.
        if (patterns == nullptr || patterns->size() != PatternBank::numPatterns)
            return "expected a list of " + juce::String (PatternBank::numPatterns) + " patterns";

        for (int p = 0; p < PatternBank::numPatterns; ++p)
        {
            const auto error = readPattern (patterns->getReference (p), PatternBank::patternName (p), fileVersion, set.patterns[static_cast<size_t> (p)]);
            if (error.isNotEmpty())
                return error;
        }

        return PatternFileSong::read (*object, fileVersion, set);
    }
}

namespace PatternFile
{
    juce::var toJson (const PatternSet& set)
    {
        // Chosen before any pattern is written, since each row's form follows from it.
        const int fileVersion = versionFor (set);
        juce::Array<juce::var> patterns;
        for (const auto& pattern : set.patterns)
            patterns.add (patternJson (pattern, fileVersion));

        auto document = std::make_unique<juce::DynamicObject>();
        document->setProperty (formatKey, formatName);
        document->setProperty (versionKey, fileVersion);
        document->setProperty (tempoKey, set.tempo);
        document->setProperty (swingKey, set.swing * 100.0);
        document->setProperty (patternsKey, patterns);
        PatternFileSong::write (set, *document);
        return juce::var (document.release());
    }

    ReadResult fromJson (const juce::var& document)
    {
        // readSet fills the set as it goes, so after an error it may be half read. It stays local
        // and is handed out only when there was no error.
        PatternSet set;
        const auto error = readSet (document, set);
        if (error.isNotEmpty())
            return { std::nullopt, error };
        return { set, {} };
    }

    juce::String toText (const PatternSet& set)
    {
        // Laid out over several lines, except for the rows written as OneLineObject, which keep to
        // one line each.
        return juce::JSON::toString (toJson (set)) + "\n";
    }

    ReadResult fromText (const juce::String& text)
    {
        const auto parsed = JsonText::parse (text, maximumNesting, "pattern file");
        if (parsed.error.isNotEmpty())
            return { std::nullopt, parsed.error };
        // From here a file's text takes the same path as a document embedded in a kit, so both
        // meet the same checks.
        return fromJson (parsed.document);
    }

    bool write (const PatternSet& set, const juce::File& file)
    {
        return JsonText::writeWhole (toText (set), file);
    }

    ReadResult read (const juce::File& file)
    {
        const auto loaded = JsonText::load (file, maximumBytes, "pattern file");
        if (loaded.error.isNotEmpty())
            return { std::nullopt, loaded.error };
        return fromText (loaded.text);
    }
}
