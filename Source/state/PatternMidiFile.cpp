#include "state/PatternMidiFile.h"

#include "seq/PatternTimeline.h"
#include "seq/StepNotes.h"

#include <cmath>

namespace PatternMidiFile
{
    // The nearest tick: the 16th's tick is whole, so only the offset rounds.
    int hitTick (const PatternTimeline::Hit& hit) noexcept
    {
        return static_cast<int> (hit.sixteenth * ticksPerStep + std::lround (hit.offset * ticksPerQuarterNote));
    }

    juce::MidiMessageSequence sequence (const PatternSet& set, int pattern, int repeats)
    {
        PatternBank bank;
        set.copyTo (bank);
        auto hits = PatternTimeline::hits (bank, pattern, repeats, set.swing, false);
        PatternTimeline::sortBy (hits, hitTick);

        juce::MidiMessageSequence track;
        auto name = juce::MidiMessage::textMetaEvent (3, juce::String ("OSK ZABRO pattern ") + PatternBank::patternName (pattern));
        track.addEvent (name, 0.0);
        track.addEvent (juce::MidiMessage::timeSignatureMetaEvent (4, 4), 0.0);
        track.addEvent (juce::MidiMessage::tempoMetaEvent (static_cast<int> (std::lround (60.0e6 / set.tempo))), 0.0);

        for (const auto& hit : hits)
        {
            const auto note = StepNotes::noteOn (hit.voice, hit.velocity);
            const double tick = hitTick (hit);
            track.addEvent (note, tick);
            track.addEvent (juce::MidiMessage::noteOff (StepNotes::midiChannel, note.getNoteNumber()), tick + noteTicks);
        }

        const double end = static_cast<double> (repeats) * bank.length (pattern) * ticksPerStep;
        track.addEvent (juce::MidiMessage::endOfTrack(), std::max (end, track.getEndTime()));
        track.sort();
        track.updateMatchedPairs();
        return track;
    }

    bool write (const PatternSet& set, int pattern, int repeats, const juce::File& file)
    {
        if (pattern < 0 || pattern >= PatternBank::numPatterns || repeats < 1 || repeats > maximumRepeats)
            return false;

        juce::MidiFile midiFile;
        midiFile.setTicksPerQuarterNote (ticksPerQuarterNote);
        midiFile.addTrack (sequence (set, pattern, repeats));

        const juce::TemporaryFile temporary (file);
        {
            juce::FileOutputStream stream (temporary.getFile());
            if (! stream.openedOk() || ! midiFile.writeTo (stream, 0))
                return false;
        }
        return temporary.overwriteTargetFileWithTemporary();
    }
}
