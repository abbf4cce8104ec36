#pragma once

#include "state/Kit.h"
#include "MidiSource.h"
#include "seq/PatternSet.h"

#include <optional>

struct RenderOptions;

// A pattern of a pattern file played `repeats` times from PLAY, with fill on
// or off, at the rate it will be rendered at: the note-ons land on the same
// samples as in the app.
MidiSource patternSource (const PatternSet& set, int pattern, int repeats, bool fillOn, double sampleRate);

// The set's song played once from PLAY, whether or not it loops.
MidiSource songSource (const PatternSet& set, bool fillOn, double sampleRate);

// Reads a pattern file; throws RenderError with the file's fault if it cannot.
PatternSet loadPatternFile (const juce::File& file);

// The patterns that play, and the one of them chosen.
struct PatternChoice
{
    PatternSet set;
    int pattern;
};

// The pattern file's patterns, else the kit's when no MIDI file is given;
// none when a MIDI file or the demo plays. Throws RenderError for a pattern
// file that cannot be read, when --pattern, --repeats or --export-midi
// have no patterns to choose from, or --song patterns without a song.
std::optional<PatternChoice> choosePatterns (const RenderOptions& options, const std::optional<Kit>& kit);
