#pragma once

#include "MidiSource.h"
#include "seq/PatternSet.h"

// A pattern of a pattern file played `repeats` times by the app's step
// sequencer, at the rate it will be rendered at: the note-ons land on the same
// samples as in the app.
MidiSource patternSource (const PatternSet& set, int pattern, int repeats, double sampleRate);

// Reads a pattern file; throws RenderError with the file's fault if it cannot.
PatternSet loadPatternFile (const juce::File& file);
