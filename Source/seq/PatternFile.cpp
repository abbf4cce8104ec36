/*
 * Turns a set of patterns with its tempo and swing into JSON text and back, and writes and reads
 * that text as files. Reading narrows in stages: read checks the file's size and bytes, fromText
 * checks the encoding and the text's shape before JSON's parser sees it, then readSet and
 * readPattern check each value they take. The helpers report failure as a message and success as
 * an empty string, and the first message ends the reading. A caller gets either a complete set or
 * an error, never a partly filled set.
 */
#include "PatternFile.h"

#include <cstring>

namespace
{
    using Step = PatternBank::Step;

    constexpr int maximumNesting = 3;   // the document, the pattern list, a pattern
    const juce::Identifier formatKey ("format"), versionKey ("version"), tempoKey ("tempo"), swingKey ("swing"),
        patternsKey ("patterns"), lengthKey ("length");

    char stepCharacter (Step step)
    {
        switch (step)
        {
            case Step::off:    return '.';
            case Step::on:     return 'x';
            case Step::accent: return 'X';
        }
        return '.';
    }

    std::optional<Step> stepOf (juce::juce_wchar character)
    {
        switch (character)
        {
            case '.': return Step::off;
            case 'x': return Step::on;
            case 'X': return Step::accent;
            default:  return std::nullopt;
        }
    }

    // Any number of 15 digits fits into 64 bits with room to spare. Digits of a fraction have no
    // limit here.
    constexpr int maximumDigits = 15;          // of a whole number, or a number's whole part
    constexpr int maximumExponentDigits = 3;   // of a number's exponent

    // What a hostile file is stopped by before it parses, read outside
    // strings: how deep arrays and objects nest (JSON's parser recurses once a
    // level), the longest run of digits that is not a fraction (JSON's parser
    // reads whole numbers into 64 bits and lets a longer one wrap around, into
    // what may look like a valid value), the longest exponent (read into an
    // int, which overflows), and a minus sign that no digit follows (JSON's
    // parser takes the next character for a digit whatever it is, even the
    // end of the text, and reads on past it).
    struct TextShape
    {
        int deepest = 0;
        int longestWholeNumber = 0;
        int longestExponent = 0;
        bool hasLoneMinus = false;
    };

    // Says which limit a run of digits counts against; a fraction's digits count against none.
    enum class NumberPart { whole, fraction, exponent };

    // The part of a number that digits following c, outside strings, belong to.
    NumberPart partAfter (juce::juce_wchar c, NumberPart current, int digitsBefore)
    {
        if (c == '.' && digitsBefore > 0)
            return NumberPart::fraction;
        if (c == 'e' || c == 'E')
            return NumberPart::exponent;
        if ((c == '+' || c == '-') && current == NumberPart::exponent && digitsBefore == 0)
            return NumberPart::exponent;
        return NumberPart::whole;
    }

    // Walks the text once without parsing it. Malformed JSON is not reported here unless it breaks
    // one of the measures; the parser reports the rest.
    TextShape shapeOf (const juce::String& text)
    {
        TextShape shape;
        int depth = 0, digits = 0;
        bool inString = false, escaped = false, minusBefore = false;
        auto part = NumberPart::whole;
        for (const auto c : text)
        {
            const bool digit = c >= '0' && c <= '9';
            // Looks one character back: a minus outside strings must be followed directly by a
            // digit, so "- 5" counts as a lone minus.
            shape.hasLoneMinus = shape.hasLoneMinus || (minusBefore && ! digit);
            minusBefore = ! inString && c == '-';

            if (! inString && digit)
            {
                ++digits;
                if (part == NumberPart::whole)
                    shape.longestWholeNumber = std::max (shape.longestWholeNumber, digits);
                else if (part == NumberPart::exponent)
                    shape.longestExponent = std::max (shape.longestExponent, digits);
                // Skips the resets below, so the count and the part carry on through the whole run
                // of digits.
                continue;
            }
            // Must come before the reset of digits, since partAfter needs the length of the run
            // that just ended.
            part = inString ? NumberPart::whole : partAfter (c, part, digits);
            digits = 0;

            if (inString)
            {
                // An escape covers exactly one character. An escaped quote leaves the string open,
                // while a quote after an escaped backslash closes it; otherwise brackets and
                // digits inside strings would be measured.
                if (escaped)       escaped = false;
                else if (c == '\\') escaped = true;
                else if (c == '"')  inString = false;
            }
            else if (c == '"')            inString = true;
            else if (c == '[' || c == '{') shape.deepest = std::max (shape.deepest, ++depth);
            else if (c == ']' || c == '}') --depth;
        }
        // A minus as the very last character has no successor to expose it in the loop.
        shape.hasLoneMinus = shape.hasLoneMinus || minusBefore;
        return shape;
    }

    // A number within its range, refused (not clamped) outside it.
    std::optional<double> numberIn (const juce::var& value, double low, double high)
    {
        // A var converts other types on request, so without this test the string "120" would pass
        // as the number 120.
        if (! (value.isInt() || value.isInt64() || value.isDouble()))
            return std::nullopt;
        const double number = value;
        // Written as a negation so that NaN, for which every comparison is false, is refused as
        // well.
        if (! (number >= low && number <= high))
            return std::nullopt;
        return number;
    }

    // Fills the pattern as it goes, so after an error it may hold some of the new rows; fromText
    // then drops the whole set.
    juce::String readPattern (const juce::var& value, char name, PatternSet::Pattern& pattern)
    {
        const auto prefix = juce::String ("pattern ") + name + ": ";
        auto* object = value.getDynamicObject();
        if (object == nullptr)
            return prefix + "expected an object";

        const auto& length = object->getProperty (lengthKey);
        // A missing length is a void var, which numberIn refuses with the same message. 16.0 is
        // accepted and 16.5 is not, and the range is checked before the cast to int.
        const auto number = numberIn (length, 1, PatternBank::maxLength);
        if (! number.has_value() || *number != std::floor (*number))
            return prefix + "length must be a whole number from 1 to " + juce::String (PatternBank::maxLength);
        pattern.length = static_cast<int> (*number);

        for (int voice = 0; voice < Drum::numVoices; ++voice)
        {
            const auto rowError = prefix + Drum::idStem[voice] + " must be " + juce::String (PatternBank::maxLength) + " steps of '.', 'x' or 'X'";
            const auto& row = object->getProperty (Drum::idStem[voice]);
            const auto text = row.toString();
            // The type is tested too, because toString also makes text of a number. A row has all
            // 64 steps even where the pattern's length is shorter.
            if (! row.isString() || text.length() != PatternBank::maxLength)
                return rowError;

            for (int index = 0; index < PatternBank::maxLength; ++index)
            {
                const auto step = stepOf (text[index]);
                if (! step.has_value())
                    return rowError;
                pattern.steps[static_cast<size_t> (voice)][static_cast<size_t> (index)] = *step;
            }
        }

        // The expected entries were found above, so this catches extra ones, such as a misspelt
        // name, instead of dropping them silently. readSet makes no such check on the document's
        // own entries.
        for (const auto& property : object->getProperties())
            if (property.name != lengthKey && ! juce::StringArray (Drum::idStem, Drum::numVoices).contains (property.name.toString()))
                return prefix + "unknown entry \"" + property.name.toString() + "\"";

        return {};
    }

    juce::String readSet (const juce::var& document, PatternSet& set)
    {
        auto* object = document.getDynamicObject();
        if (object == nullptr || object->getProperty (formatKey).toString() != PatternFile::formatName)
            return "not an OSK ZABRO pattern file";

        const auto& fileVersion = object->getProperty (versionKey);
        // Checked ahead of the other entries, so a newer file is reported by its version and not
        // by an entry that may have changed. The version must be an integer: 1.0 is refused.
        if (! fileVersion.isInt() || static_cast<int> (fileVersion) < 1)
            return "the pattern file has no valid version";
        if (static_cast<int> (fileVersion) > PatternFile::version)
            return "the pattern file's version " + fileVersion.toString() + " is newer than this version of OSK ZABRO reads ("
                   + juce::String (PatternFile::version) + ")";

        const auto tempo = numberIn (object->getProperty (tempoKey), 30.0, 300.0);
        if (! tempo.has_value())
            return "tempo must be a number from 30 to 300 (beats per minute)";
        const auto swing = numberIn (object->getProperty (swingKey), 50.0, 75.0);
        if (! swing.has_value())
            return "swing must be a number from 50 to 75 (per cent)";
        set.tempo = *tempo;
        // The file holds per cent and the set a fraction, so 62 becomes 0.62; toText multiplies by
        // 100 again.
        set.swing = *swing / 100.0;

        const auto* patterns = object->getProperty (patternsKey).getArray();
        // getArray gives null for anything but a list, and a list of the wrong size is refused
        // rather than filled up or cut.
        if (patterns == nullptr || patterns->size() != PatternBank::numPatterns)
            return "expected a list of " + juce::String (PatternBank::numPatterns) + " patterns";

        for (int p = 0; p < PatternBank::numPatterns; ++p)
        {
            const auto error = readPattern (patterns->getReference (p), PatternBank::patternName (p), set.patterns[static_cast<size_t> (p)]);
            if (error.isNotEmpty())
                return error;
        }

        return {};
    }
}

namespace PatternFile
{
    juce::String toText (const PatternSet& set)
    {
        juce::Array<juce::var> patterns;
        for (const auto& pattern : set.patterns)
        {
            auto object = std::make_unique<juce::DynamicObject>();
            object->setProperty (lengthKey, pattern.length);
            for (int voice = 0; voice < Drum::numVoices; ++voice)
            {
                juce::String row;
                // Writes the whole row and does not stop at the pattern's length, so steps beyond
                // it survive saving and readPattern finds the full rows it demands.
                for (const auto step : pattern.steps[static_cast<size_t> (voice)])
                    row << stepCharacter (step);
                object->setProperty (Drum::idStem[voice], row);
            }
            // The var takes over the object through its reference count, so the unique_ptr has to
            // release it and not delete it too.
            patterns.add (juce::var (object.release()));
        }

        auto document = std::make_unique<juce::DynamicObject>();
        document->setProperty (formatKey, formatName);
        document->setProperty (versionKey, version);
        document->setProperty (tempoKey, set.tempo);
        document->setProperty (swingKey, set.swing * 100.0);
        document->setProperty (patternsKey, patterns);
        return juce::JSON::toString (juce::var (document.release())) + "\n";
    }

    ReadResult fromText (const juce::String& text)
    {
        // Text from a saved state or a settings file may hold bytes that are
        // no UTF-8; reading such text a character at a time runs past its end.
        const auto* bytes = text.toRawUTF8();
        if (! juce::CharPointer_UTF8::isValidString (bytes, static_cast<int> (std::strlen (bytes))))
            return { std::nullopt, "not an OSK ZABRO pattern file (not UTF-8 text)" };

        // These checks must stay ahead of JSON::parse, as they refuse text the parser itself would
        // not handle well.
        const auto shape = shapeOf (text);
        if (shape.deepest > maximumNesting)
            return { std::nullopt, "not an OSK ZABRO pattern file (nested too deeply)" };
        if (shape.longestWholeNumber > maximumDigits || shape.longestExponent > maximumExponentDigits)
            return { std::nullopt, "a number has more digits than a pattern file's values can have" };
        if (shape.hasLoneMinus)
            return { std::nullopt, "not an OSK ZABRO pattern file (a minus sign without a number)" };

        juce::var document;
        const auto parsed = juce::JSON::parse (text, document);
        if (parsed.failed())
            return { std::nullopt, "not an OSK ZABRO pattern file (" + parsed.getErrorMessage() + ")" };

        PatternSet set;
        // Text that parses but holds no object, such as a bare list, is refused in here.
        const auto error = readSet (document, set);
        if (error.isNotEmpty())
            return { std::nullopt, error };
        return { set, {} };
    }

    // Writes a temporary file first and then puts it in the target's place, so a failed write
    // leaves the existing file as it was. The && skips the replacement when the writing fails, and
    // the temporary file is deleted when its object goes out of scope.
    bool write (const PatternSet& set, const juce::File& file)
    {
        const juce::TemporaryFile temporary (file);
        // Plain UTF-8 without a byte order mark, with line feeds on every platform.
        return temporary.getFile().replaceWithText (toText (set), false, false, "\n")
            && temporary.overwriteTargetFileWithTemporary();
    }

    ReadResult read (const juce::File& file)
    {
        if (! file.existsAsFile())
            return { std::nullopt, "no such file: " + file.getFullPathName() };
        // Tested before loading, so an oversized file is never brought into memory.
        if (file.getSize() > maximumBytes)
            return { std::nullopt, "the file is larger than a pattern file can be (" + juce::String (maximumBytes / 1024) + " KiB)" };

        juce::MemoryBlock bytes;
        if (! file.loadFileAsData (bytes))
            return { std::nullopt, "the file cannot be read: " + file.getFullPathName() };
        // The raw bytes are tested before toString decodes them; the check in fromText sees only
        // text already converted.
        if (! juce::CharPointer_UTF8::isValidString (static_cast<const char*> (bytes.getData()), static_cast<int> (bytes.getSize())))
            return { std::nullopt, "not an OSK ZABRO pattern file (not UTF-8 text)" };

        return fromText (bytes.toString());
    }
}
