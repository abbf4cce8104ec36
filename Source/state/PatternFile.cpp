#include "state/PatternFile.h"

#include "state/JsonText.h"

namespace
{
    using Step = PatternBank::Step;

    constexpr int maximumNesting = 3;   // the document, the pattern list, a pattern
    const juce::Identifier formatKey ("format"), versionKey ("version"), tempoKey ("tempo"), swingKey ("swing"),
        patternsKey ("patterns"), lengthKey ("length");

    char stepCharacter (Step step)
    {
        return step.velocity == 0 ? '.' : step.velocity == Step::accentVelocity ? 'X' : 'x';
    }

    std::optional<Step> stepOf (juce::juce_wchar character)
    {
        switch (character)
        {
            case '.': return Step::off();
            case 'x': return Step::on();
            case 'X': return Step::accent();
            default:  return std::nullopt;
        }
    }

    juce::String readPattern (const juce::var& value, char name, PatternSet::Pattern& pattern)
    {
        const auto prefix = juce::String ("pattern ") + name + ": ";
        auto* object = value.getDynamicObject();
        if (object == nullptr)
            return prefix + "expected an object";

        const auto& length = object->getProperty (lengthKey);
        const auto number = JsonText::numberIn (length, 1, PatternBank::defaultLength);
        if (! number.has_value() || *number != std::floor (*number))
            return prefix + "length must be a whole number from 1 to " + juce::String (PatternBank::defaultLength);
        pattern.length = static_cast<int> (*number);

        for (int voice = 0; voice < Drum::numVoices; ++voice)
        {
            const auto rowError = prefix + Drum::idStem[voice] + " must be " + juce::String (PatternBank::defaultLength) + " steps of '.', 'x' or 'X'";
            const auto& row = object->getProperty (Drum::idStem[voice]);
            const auto text = row.toString();
            if (! row.isString() || text.length() != PatternBank::defaultLength)
                return rowError;

            for (int index = 0; index < PatternBank::defaultLength; ++index)
            {
                const auto step = stepOf (text[index]);
                if (! step.has_value())
                    return rowError;
                pattern.steps[static_cast<size_t> (voice)][static_cast<size_t> (index)] = *step;
            }
        }

        for (const auto& property : object->getProperties())
            if (property.name != lengthKey && ! juce::StringArray (Drum::idStem, Drum::numVoices).contains (property.name.toString()))
                return prefix + "unknown entry " + JsonText::quoted (property.name.toString());

        return {};
    }

    juce::String readSet (const juce::var& document, PatternSet& set)
    {
        auto* object = document.getDynamicObject();
        if (object == nullptr || object->getProperty (formatKey).toString() != PatternFile::formatName)
            return "not an OSK ZABRO pattern file";

        const auto& fileVersion = object->getProperty (versionKey);
        if (! fileVersion.isInt() || static_cast<int> (fileVersion) < 1)
            return "the pattern file has no valid version";
        if (static_cast<int> (fileVersion) > PatternFile::version)
            return "the pattern file's version " + fileVersion.toString() + " is newer than this version of OSK ZABRO reads ("
                   + juce::String (PatternFile::version) + ")";

        const auto tempo = JsonText::numberIn (object->getProperty (tempoKey), 30.0, 300.0);
        if (! tempo.has_value())
            return "tempo must be a number from 30 to 300 (beats per minute)";
        const auto swing = JsonText::numberIn (object->getProperty (swingKey), 50.0, 75.0);
        if (! swing.has_value())
            return "swing must be a number from 50 to 75 (per cent)";
        set.tempo = *tempo;
        set.swing = *swing / 100.0;

        const auto* patterns = object->getProperty (patternsKey).getArray();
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
    juce::var toJson (const PatternSet& set)
    {
        juce::Array<juce::var> patterns;
        for (const auto& pattern : set.patterns)
        {
            auto object = std::make_unique<juce::DynamicObject>();
            object->setProperty (lengthKey, pattern.length);
            for (int voice = 0; voice < Drum::numVoices; ++voice)
            {
                juce::String row;
                for (int index = 0; index < PatternBank::defaultLength; ++index)
                    row << stepCharacter (pattern.steps[static_cast<size_t> (voice)][static_cast<size_t> (index)]);
                object->setProperty (Drum::idStem[voice], row);
            }
            patterns.add (juce::var (object.release()));
        }

        auto document = std::make_unique<juce::DynamicObject>();
        document->setProperty (formatKey, formatName);
        document->setProperty (versionKey, version);
        document->setProperty (tempoKey, set.tempo);
        document->setProperty (swingKey, set.swing * 100.0);
        document->setProperty (patternsKey, patterns);
        return juce::var (document.release());
    }

    ReadResult fromJson (const juce::var& document)
    {
        PatternSet set;
        const auto error = readSet (document, set);
        if (error.isNotEmpty())
            return { std::nullopt, error };
        return { set, {} };
    }

    juce::String toText (const PatternSet& set)
    {
        return juce::JSON::toString (toJson (set)) + "\n";
    }

    ReadResult fromText (const juce::String& text)
    {
        const auto parsed = JsonText::parse (text, maximumNesting, "pattern file");
        if (parsed.error.isNotEmpty())
            return { std::nullopt, parsed.error };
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
