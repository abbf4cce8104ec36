#include "state/JsonText.h"

#include <cmath>
#include <cstring>

namespace
{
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

    TextShape shapeOf (const juce::String& text)
    {
        TextShape shape;
        int depth = 0, digits = 0;
        bool inString = false, escaped = false, minusBefore = false;
        auto part = NumberPart::whole;
        for (const auto c : text)
        {
            const bool digit = c >= '0' && c <= '9';
            shape.hasLoneMinus = shape.hasLoneMinus || (minusBefore && ! digit);
            minusBefore = ! inString && c == '-';

            if (! inString && digit)
            {
                ++digits;
                if (part == NumberPart::whole)
                    shape.longestWholeNumber = std::max (shape.longestWholeNumber, digits);
                else if (part == NumberPart::exponent)
                    shape.longestExponent = std::max (shape.longestExponent, digits);
                continue;
            }
            part = inString ? NumberPart::whole : partAfter (c, part, digits);
            digits = 0;

            if (inString)
            {
                if (escaped)       escaped = false;
                else if (c == '\\') escaped = true;
                else if (c == '"')  inString = false;
            }
            else if (c == '"')            inString = true;
            else if (c == '[' || c == '{') shape.deepest = std::max (shape.deepest, ++depth);
            else if (c == ']' || c == '}') --depth;
        }
        shape.hasLoneMinus = shape.hasLoneMinus || minusBefore;
        return shape;
    }

    bool isUtf8 (const char* bytes, size_t size)
    {
        return juce::CharPointer_UTF8::isValidString (bytes, static_cast<int> (size));
    }
}

namespace JsonText
{
    Parsed parse (const juce::String& text, int maximumNesting, const juce::String& what)
    {
        const auto notThisKind = "not an OSK ZABRO " + what;

        // Text from a saved state or a settings file may hold bytes that are
        // no UTF-8; reading such text a character at a time runs past its end.
        const auto* bytes = text.toRawUTF8();
        if (! isUtf8 (bytes, std::strlen (bytes)))
            return { {}, notThisKind + " (not UTF-8 text)" };

        const auto shape = shapeOf (text);
        if (shape.deepest > maximumNesting)
            return { {}, notThisKind + " (nested too deeply)" };
        if (shape.longestWholeNumber > maximumDigits || shape.longestExponent > maximumExponentDigits)
            return { {}, "a number has more digits than a " + what + "'s values can have" };
        if (shape.hasLoneMinus)
            return { {}, notThisKind + " (a minus sign without a number)" };

        juce::var document;
        const auto parsed = juce::JSON::parse (text, document);
        if (parsed.failed())
            return { {}, notThisKind + " (" + parsed.getErrorMessage() + ")" };
        return { document, {} };
    }

    Loaded load (const juce::File& file, juce::int64 maximumBytes, const juce::String& what)
    {
        if (! file.existsAsFile())
            return { {}, "no such file: " + file.getFullPathName() };
        if (file.getSize() > maximumBytes)
            return { {}, "the file is larger than a " + what + " can be (" + juce::String (maximumBytes / 1024) + " KiB)" };

        juce::MemoryBlock bytes;
        if (! file.loadFileAsData (bytes))
            return { {}, "the file cannot be read: " + file.getFullPathName() };
        if (! isUtf8 (static_cast<const char*> (bytes.getData()), bytes.getSize()))
            return { {}, "not an OSK ZABRO " + what + " (not UTF-8 text)" };

        return { bytes.toString(), {} };
    }

    juce::String quoted (const juce::String& name)
    {
        constexpr int longestShown = 40;
        const auto breaksTheLine = [] (juce::juce_wchar c)
        {
            return c < 0x20 || (c >= 0x7f && c < 0xa0) || c == 0x2028 || c == 0x2029;
        };

        juce::String shown;
        int count = 0;
        for (const auto c : name)
        {
            if (++count > longestShown)
            {
                shown << "...";
                break;
            }
            if (breaksTheLine (c))
                shown << "\\u" << juce::String::toHexString (static_cast<int> (c)).paddedLeft ('0', 4);
            else
                shown << juce::String::charToString (c);
        }
        return "\"" + shown + "\"";
    }

    std::optional<double> numberIn (const juce::var& value, double low, double high)
    {
        if (! (value.isInt() || value.isInt64() || value.isDouble()))
            return std::nullopt;
        const double number = value;
        if (! (number >= low && number <= high))
            return std::nullopt;
        return number;
    }

    std::optional<int> wholeNumberIn (const juce::var& value, int low, int high)
    {
        const auto number = numberIn (value, low, high);
        if (! number.has_value() || *number != std::floor (*number))
            return std::nullopt;
        return static_cast<int> (*number);
    }

    bool writeWhole (const juce::String& text, const juce::File& file)
    {
        const juce::TemporaryFile temporary (file);
        return temporary.getFile().replaceWithText (text, false, false, "\n")
            && temporary.overwriteTargetFileWithTemporary();
    }
}
