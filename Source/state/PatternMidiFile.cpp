#include "state/PatternMidiFile.h"

#include "seq/StepNotes.h"

#include <cmath>

namespace PatternMidiFile
{
    int stepTick (const PatternSet& set, int pattern, int repeat, int index) noexcept
    {
        const int length = set.patterns[static_cast<size_t> (pattern)].length;
        const int swingTicks = index % 2 == 1 ? static_cast<int> (std::lround ((set.swing - 0.5) * 2.0 * ticksPerStep)) : 0;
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
                {
                    const int velocity = PatternBank::velocityOf (steps.steps[static_cast<size_t> (voice)][static_cast<size_t> (index)]);
                    if (velocity == 0)
                        continue;

                    const double tick = stepTick (set, pattern, repeat, index);
                    const int key = Drum::generalMidiKey[voice];
                    track.addEvent (juce::MidiMessage::noteOn (StepNotes::midiChannel, key, static_cast<juce::uint8> (velocity)), tick);
                    track.addEvent (juce::MidiMessage::noteOff (StepNotes::midiChannel, key), tick + noteTicks);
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
