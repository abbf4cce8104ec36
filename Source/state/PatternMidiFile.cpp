/*
 * Renders the repeats of a pattern, or a song played once, as a single MIDI track and stores it as
 * a file. The set is copied into a local bank, PatternTimeline lists the hits from it, trackOf
 * turns them into events at whole ticks, and writeTrack saves them at the same resolution. The two
 * sequence functions check nothing themselves; write and writeSong check their input before
 * calling them.
 */
#include "state/PatternMidiFile.h"

#include "seq/PatternTimeline.h"
#include "seq/SongPlacement.h"
#include "seq/StepNotes.h"

#include <cmath>

namespace
{
    using namespace PatternMidiFile;

    // The nearest tick: the 16th's tick is whole, so only the offset rounds.
    int hitTick (const PatternTimeline::Hit& hit) noexcept
    {
        // The offset is in quarter notes: a hit on 16th 5 with an offset of 0.01 lands at 5 * 120
        // + round (4.8) = 605.
        return static_cast<int> (hit.sixteenth * ticksPerStep + std::lround (hit.offset * ticksPerQuarterNote));
    }

    // The hits as a track named `name`, which lasts at least `sixteenths`.
    juce::MidiMessageSequence trackOf (std::vector<PatternTimeline::Hit> hits, std::int64_t sixteenths, double tempo, const juce::String& name)
    {
        // Sorted by the same rounded tick that the events get below, not by the exact time.
        PatternTimeline::sortBy (hits, hitTick);

        juce::MidiMessageSequence track;
        track.addEvent (juce::MidiMessage::textMetaEvent (3, name), 0.0);
        track.addEvent (juce::MidiMessage::timeSignatureMetaEvent (4, 4), 0.0);
        // The tempo event holds microseconds per quarter note: 120 beats a minute give 500000.
        track.addEvent (juce::MidiMessage::tempoMetaEvent (static_cast<int> (std::lround (60.0e6 / tempo))), 0.0);

        for (const auto& hit : hits)
        {
            const auto note = StepNotes::noteOn (hit.voice, hit.velocity);
            const double tick = hitTick (hit);
            track.addEvent (note, tick);
            track.addEvent (juce::MidiMessage::noteOff (StepNotes::midiChannel, note.getNoteNumber()), tick + noteTicks);
        }

        // The end comes from the length, not the last hit, so closing rests are kept: 16
        // sixteenths end at tick 1920. A hit at 1900 is released at 1960, and the end then moves
        // there.
        const double end = static_cast<double> (sixteenths) * ticksPerStep;
        track.addEvent (juce::MidiMessage::endOfTrack(), std::max (end, track.getEndTime()));
        track.sort();
        // Links each note-on to its note-off. Where a key is struck again before its release, JUCE
        // adds a note-off at the second strike.
        track.updateMatchedPairs();
        return track;
    }

    bool writeTrack (const juce::MidiMessageSequence& track, const juce::File& file)
    {
        juce::MidiFile midiFile;
        midiFile.setTicksPerQuarterNote (ticksPerQuarterNote);
        midiFile.addTrack (track);

        const juce::TemporaryFile temporary (file);
        {
            // The inner block closes the stream before the temporary file replaces the target,
            // since Windows may refuse to move an open file. On a failed write the target keeps
            // its old content. The 0 asks for type 0, as JUCE writes type 1 by default.
            juce::FileOutputStream stream (temporary.getFile());
            if (! stream.openedOk() || ! midiFile.writeTo (stream, 0))
                return false;
        }
        return temporary.overwriteTargetFileWithTemporary();
    }
}

namespace PatternMidiFile
{
    juce::MidiMessageSequence sequence (const PatternSet& set, int pattern, int repeats)
    {
        PatternBank bank;
        set.copyTo (bank);
        // The length is read from the bank, so copyTo has to come first. Four repeats of a 12-step
        // pattern last 48 sixteenths, 5760 ticks.
        return trackOf (PatternTimeline::hits (bank, pattern, repeats, set.swing, false),
                        static_cast<std::int64_t> (repeats) * bank.length (pattern), set.tempo,
                        "OSK ZABRO pattern " + PatternBank::patternLabel (pattern));
    }

    bool write (const PatternSet& set, int pattern, int repeats, const juce::File& file)
    {
        if (pattern < 0 || pattern >= PatternBank::numPatterns || repeats < 1 || repeats > maximumRepeats)
            return false;
        return writeTrack (sequence (set, pattern, repeats), file);
    }

    juce::MidiMessageSequence songSequence (const PatternSet& set)
    {
        PatternBank bank;
        set.copyTo (bank);
        return trackOf (PatternTimeline::songHits (bank, set.swing, false), SongPlacement::length (bank), set.tempo, "OSK ZABRO song");
    }

    bool writeSong (const PatternSet& set, const juce::File& file)
    {
        // Without a song the && stops here, and a file already at that place is left alone.
        return ! set.song.empty() && writeTrack (songSequence (set), file);
    }
}
