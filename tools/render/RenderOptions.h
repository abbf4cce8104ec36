#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

// A problem with the command line or the files it names; its text is printed
// as the tool's one-line error message.
struct RenderError : std::runtime_error
{
    explicit RenderError (const juce::String& message) : std::runtime_error (message.toStdString()) {}
};

struct RenderOptions
{
    juce::File input;                     // none: the built-in demo groove
    juce::File output;
    juce::File stemsDirectory;            // none: one file, the mix
    juce::File picture;                   // none: no PNG
    double sampleRate = 48000.0;
    int blockSize = 512;
    int channels = 2;
    std::optional<double> lengthSeconds;  // none: the input's length plus the tail
    bool floatFormat = false;             // 32-bit float instead of 24-bit PCM
    juce::String preset;                  // a factory preset's name or program number; empty: none
    juce::File kit;                       // none: no kit; else its sound, and its patterns unless a file plays
    std::vector<std::pair<juce::String, double>> settings;  // (parameter ID, value in the parameter's own units)
    bool preroll = true;                  // run the instance over silence before time zero
    juce::File patternFile;               // none: a kit's patterns, the input file or the demo
    std::optional<int> pattern;           // 0 to 7 (A to H); none: A, or a kit's own selected pattern
    int repeats = 1;                      // how often the pattern plays
    bool fill = false;                    // the pattern plays with fill on
    bool song = false;                    // the patterns' song plays once, in place of a pattern
    juce::File exportMidi;                // none: render; else write the pattern's MIDI file
    bool showHelp = false;
    bool showVersion = false;

    bool choosesPattern() const { return pattern.has_value() || repeats != 1 || fill || song || exportMidi != juce::File(); }
};

inline constexpr double maximumLengthSeconds = 3600.0;

// Silence rendered and dropped before time zero, long enough for the
// processor's 20 ms parameter ramps to settle, as they have in a host that
// was running the instance before playback started.
inline constexpr double prerollSeconds = 0.1;

// Checks the syntax and the fixed ranges of the arguments; throws RenderError.
// Presets and parameters are checked against the processor when applied.
RenderOptions parseOptions (const juce::StringArray& arguments);

juce::String helpText();
juce::String versionText();  // "zabro-render <version>", one line
