#pragma once

#include <juce_core/juce_core.h>

#include <optional>

// Reading the small JSON files of OSK ZABRO (patterns, kits) from text that
// may be hostile: the checks a text passes before the framework's JSON parser
// sees it, and numbers read within their ranges.
namespace JsonText
{
    // The text parsed, or why it was refused: not UTF-8, nested deeper than
    // `maximumNesting` arrays and objects, a number with more digits than any
    // value of these files has, or not JSON. The reason names the file's kind
    // as `what` gives it ("pattern file").
    struct Parsed
    {
        juce::var document;
        juce::String error;          // empty when the text was parsed
    };

    Parsed parse (const juce::String& text, int maximumNesting, const juce::String& what);

    // The file's bytes as text, refused when missing, larger than
    // `maximumBytes` or not UTF-8.
    struct Loaded
    {
        juce::String text;
        juce::String error;          // empty when the text was read
    };

    Loaded load (const juce::File& file, juce::int64 maximumBytes, const juce::String& what);

    // A name read from a file, as a message shows it: in double quotes, on
    // one line (control and line-breaking characters written as \uXXXX),
    // cut short after 40 characters.
    juce::String quoted (const juce::String& name);

    // A number within its range, refused (not clamped) outside it.
    std::optional<double> numberIn (const juce::var& value, double low, double high);

    // A whole number within its range: a number with a fraction, text or
    // any other value is refused.
    std::optional<int> wholeNumberIn (const juce::var& value, int low, int high);

    // Writes through a temporary file, so an existing file is replaced whole
    // or left as it was; false when the file could not be written.
    bool writeWhole (const juce::String& text, const juce::File& file);
}
