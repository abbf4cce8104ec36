/*
 * Turns a Kit into JSON text and back, on disk or in memory. Reading goes from the size and
 * encoding checks of JsonText through its parser to readKit, which hands one Kit to four readers
 * in turn; each fills in its part and returns an empty string, or the reason it refuses. The first
 * reason ends the read and the half-filled Kit is dropped, so a caller gets a complete kit or an
 * error. Writing builds the same entries as a tree of objects, in a form the readers accept.
 */
#include "state/KitFile.h"

#include "state/JsonText.h"
#include "state/PatternFile.h"

#include <charconv>

namespace
{
    // The document, its parameters or patterns, the pattern list, a pattern,
    // a row object, a row's list.
    constexpr int maximumNesting = 6;
    // JsonText puts this word into its messages, as in "the file is larger than a kit can be".
    constexpr const char* kind = "kit";

    const juce::Identifier formatKey ("format"), versionKey ("version"), nameKey ("name"),
        parametersKey ("parameters"), patternsKey ("patterns"), patternKey ("pattern");

    // The shortest decimal that reads back as the same float, so that a kit
    // saved from a knob at 0.8 says 0.8.
    juce::var plainNumber (float value)
    {
        // Widening 0.8f straight to double would write 0.800000011920929; going through the text
        // "0.8" gives the double nearest to 0.8. The shortest form of a float fits easily in 32
        // characters, and to_chars adds no terminator, so the length comes from its end pointer.
        char text[32] {};
        const auto end = std::to_chars (std::begin (text), std::end (text), value).ptr;
        return juce::String (text, static_cast<size_t> (end - text)).getDoubleValue();
    }

    juce::String readVersion (const juce::DynamicObject& object, Kit&)
    {
        // A missing version is a void value and 1.0 is parsed as a double, so both fail isInt.
        const auto& fileVersion = object.getProperty (versionKey);
        if (! fileVersion.isInt() || static_cast<int> (fileVersion) < 1)
            return "the kit has no valid version";
        if (static_cast<int> (fileVersion) > KitFile::version)
            return "the kit's version " + fileVersion.toString() + " is newer than this version of OSK ZABRO reads ("
                   + juce::String (KitFile::version) + ")";
        return {};
    }

    bool isHighSurrogate (juce::juce_wchar c) { return c >= 0xd800 && c <= 0xdbff; }
    bool isLowSurrogate (juce::juce_wchar c)  { return c >= 0xdc00 && c <= 0xdfff; }

    // The JSON writer escapes a character beyond 16 bits as a pair of UTF-16
    // surrogates, which the reader leaves apart: they are joined here. None
    // when a surrogate stays alone.
    std::optional<juce::String> joinSurrogates (const juce::String& text)
    {
        juce::String joined;
        for (auto c = text.getCharPointer(); ! c.isEmpty(); ++c)
        {
            // For the pair d83d de00, 0x3d shifted left by 10 is 0xf400, and with 0x10000 and
            // 0x200 added it makes 0x1f600. The ++c inside the sum steps over the second half,
            // which the loop would otherwise meet as a lone surrogate. Looking one ahead at the
            // last character reads only the terminator.
            auto character = *c;
            if (isHighSurrogate (character) && isLowSurrogate (*(c + 1)))
                character = 0x10000 + ((character - 0xd800) << 10) + (*++c - 0xdc00);
            else if (isHighSurrogate (character) || isLowSurrogate (character))
                return std::nullopt;
            joined += juce::String::charToString (character);
        }
        return joined;
    }

    juce::String readName (const juce::DynamicObject& object, Kit& kit)
    {
        const auto& name = object.getProperty (nameKey);
        // Length is counted after joining, so a surrogate pair counts as one character. Trimming
        // serves only to refuse a blank name; the name is kept with its outer spaces.
        const auto text = name.isString() ? joinSurrogates (name.toString()) : std::nullopt;
        if (! text.has_value() || text->trim().isEmpty() || text->length() > KitFile::maximumNameLength)
            return "name must be a text of 1 to " + juce::String (KitFile::maximumNameLength) + " characters";
        kit.name = *text;
        return {};
    }

    juce::String readParameters (const juce::DynamicObject& object, Kit& kit)
    {
        auto* parameters = object.getProperty (parametersKey).getDynamicObject();
        if (parameters == nullptr)
            return "parameters must be an object of every parameter's value";

        // Refusing unknown names here and missing ones below means the file must hold exactly the
        // parameters of Params::ids().
        const auto& ids = Params::ids();
        for (const auto& property : parameters->getProperties())
            if (! ids.contains (property.name.toString()))
                return "unknown parameter " + JsonText::quoted (property.name.toString());

        for (int index = 0; index < ids.size(); ++index)
        {
            const auto& id = ids[index];
            if (! parameters->hasProperty (id))
                return "parameter \"" + id + "\" is missing";

            // Both ends of the range are allowed, and a value outside is refused, not clamped. The
            // index into ids is also the index into kit.values, so the two must keep the same
            // order.
            const auto range = Params::rangeOf (id);
            const auto value = JsonText::numberIn (parameters->getProperty (id), range.start, range.end);
            if (! value.has_value())
                return "parameter \"" + id + "\" must be a number from " + juce::String (range.start) + " to " + juce::String (range.end);
            kit.values[static_cast<size_t> (index)] = static_cast<float> (*value);
        }
        return {};
    }

    juce::String readPatterns (const juce::DynamicObject& object, Kit& kit)
    {
        // Patterns may be left out, which is no error, but a chosen pattern without them would
        // point at nothing.
        if (! object.hasProperty (patternsKey))
            return object.hasProperty (patternKey) ? "a pattern is chosen, but the kit has no patterns" : juce::String();

        const auto patterns = PatternFile::fromJson (object.getProperty (patternsKey));
        if (! patterns.set.has_value())
            return "patterns: " + patterns.error;
        kit.patterns = patterns.set;

        // Without this entry kit.pattern keeps its initial 0, the first pattern.
        if (object.hasProperty (patternKey))
        {
            const auto pattern = JsonText::wholeNumberIn (object.getProperty (patternKey), 0, PatternBank::numPatterns - 1);
            if (! pattern.has_value())
                return "pattern must be a whole number from 0 to " + juce::String (PatternBank::numPatterns - 1);
            kit.pattern = *pattern;
        }
        return {};
    }

    juce::String readKit (const juce::var& document, Kit& kit)
    {
        auto* object = document.getDynamicObject();
        if (object == nullptr || object->getProperty (formatKey).toString() != KitFile::formatName)
            return "not an OSK ZABRO kit";

        // An unknown entry is refused, not skipped: a misspelt "patern" would otherwise load as a
        // kit with pattern 0 selected and no message.
        static const juce::Array<juce::Identifier> known { formatKey, versionKey, nameKey, parametersKey, patternsKey, patternKey };
        for (const auto& property : object->getProperties())
            if (! known.contains (property.name))
                return "unknown entry " + JsonText::quoted (property.name.toString());

        using Reader = juce::String (*) (const juce::DynamicObject&, Kit&);
        // The version comes first, so no value is read from a kit whose version is refused.
        for (const Reader read : { readVersion, readName, readParameters, readPatterns })
            if (const auto error = read (*object, kit); error.isNotEmpty())
                return error;
        return {};
    }
}

namespace KitFile
{
    juce::String toText (const Kit& kit)
    {
        // Each object belongs to its unique_ptr until release() hands it to a juce::var, which
        // then counts the references and deletes it.
        auto parameters = std::make_unique<juce::DynamicObject>();
        const auto& ids = Params::ids();
        for (int index = 0; index < ids.size(); ++index)
            parameters->setProperty (ids[index], plainNumber (kit.values[static_cast<size_t> (index)]));

        auto document = std::make_unique<juce::DynamicObject>();
        document->setProperty (formatKey, formatName);
        document->setProperty (versionKey, version);
        document->setProperty (nameKey, kit.name);
        document->setProperty (parametersKey, juce::var (parameters.release()));
        // The selected pattern is written only along with the patterns, because readPatterns
        // refuses it alone.
        if (kit.patterns.has_value())
        {
            document->setProperty (patternsKey, PatternFile::toJson (*kit.patterns));
            document->setProperty (patternKey, kit.pattern);
        }
        return juce::JSON::toString (juce::var (document.release())) + "\n";
    }

    ReadResult fromText (const juce::String& text)
    {
        // The nesting and digit limits are checked on the raw text, before the JSON parser
        // recurses into it.
        const auto parsed = JsonText::parse (text, maximumNesting, kind);
        if (parsed.error.isNotEmpty())
            return { std::nullopt, parsed.error };

        Kit kit;
        const auto error = readKit (parsed.document, kit);
        if (error.isNotEmpty())
            return { std::nullopt, error };
        return { kit, {} };
    }

    bool write (const Kit& kit, const juce::File& file)
    {
        return JsonText::writeWhole (toText (kit), file);
    }

    ReadResult read (const juce::File& file)
    {
        // A file over maximumBytes is turned away by its size, before its bytes are loaded into
        // memory. What is loaded then passes the same checks as text given to fromText directly.
        const auto loaded = JsonText::load (file, maximumBytes, kind);
        if (loaded.error.isNotEmpty())
            return { std::nullopt, loaded.error };
        return fromText (loaded.text);
    }
}
