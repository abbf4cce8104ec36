#include "state/PatternMidiFile.h"

#include "seq/StepNotes.h"
#include "seq/Swing.h"

#include <cmath>

namespace PatternMidiFile
{
    int stepTick (const PatternSet& set, int pattern, int repeat, int index) noexcept
    {
        const int length = set.patterns[static_cast<size_t> (pattern)].length;
        const int swingTicks = static_cast<int> (std::lround (Swing::delay (index, set.swing, ticksPerStep)));
        return (repeat * length + index) * ticksPerStep + swingTicks;
    }

    juce::MidiMessageSequence sequence (const PatternSet& set, int pattern, int repeats)
    {
        const auto& steps = set.patterns[static_cast<size_t> (pattern)];
        juce::MidiMessageSequence track;

        auto name = juce::MidiMessage::textMetaEvent (3, juce::String ("OSK ZABRO pattern ") + PatternBank::patternName (pattern));
        track.addEvent (name, 0.0);
        track.addEvent (juce::MidiMessage::timeSignatureMetaEvent (4, 4), 0.0);
        track.addEvent (juce::MidiMessage::tempoMetaEvent (static_cast<int> (std::lround (60.0e6 / set.tempo))), 0.0);

        for (int repeat = 0; repeat < repeats; ++repeat)
            for (int index = 0; index < steps.length; ++index)
                for (int voice = 0; voice < Drum::numVoices; ++voice)
                    if (const auto note = StepNotes::noteOn (voice, steps.steps[static_cast<size_t> (voice)][static_cast<size_t> (index)]))
                    {
                        const double tick = stepTick (set, pattern, repeat, index);
                        track.addEvent (*note, tick);
                        track.addEvent (juce::MidiMessage::noteOff (StepNotes::midiChannel, note->getNoteNumber()), tick + noteTicks);
                    }

        const double end = repeats * steps.length * ticksPerStep;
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
