#include "MidiSource.h"

#include "RenderOptions.h"

#include <algorithm>
#include <vector>

namespace
{
    constexpr double stepSeconds = 0.125;  // a sixteenth note at 120 BPM
    constexpr int stepsPerBar = 16;
    constexpr int bars = 4;
    constexpr int channel = 10;

    struct Lane
    {
        int note;
        const char* steps;  // one character per sixteenth, '|' between bars: 'X' accent, 'x' soft, '.' rest
    };

    const Lane demoLanes[] {
        { 36, "X.....x.X.....x.|X.....x.X.....x.|X.....x.X.....x.|X.....x.X.X....." },  // kick
        { 38, "....X.......X...|....X.......X..x|....X.......X...|....X...X.x.X.XX" },  // snare
        { 39, "................|............X...|................|............X..." },  // clap
        { 42, "x.X.x.X.x.X.x...|x.X.x.X.x.X.x.X.|x.X.x.X.x.X.x...|x.X.x.X........." },  // closed hat
        { 46, "..............X.|................|..............X.|................" },  // open hat
        { 45, "................|................|................|..........X.x.X." },  // tom
        { 37, "...x......x.....|...x......x.....|...x......x..x..|...x............" },  // rim
    };

    constexpr juce::uint8 accentVelocity = 120, softVelocity = 80;

    // Every track's events in time order; events at one time stay in the order
    // of their tracks. MidiMessageSequence::addSequence inserts each event in
    // place, which costs the square of the length when tracks interleave, so
    // the events are sorted first and then appended.
    juce::MidiMessageSequence mergeTracks (const juce::MidiFile& midiFile)
    {
        std::vector<const juce::MidiMessage*> merged;
        for (int track = 0; track < midiFile.getNumTracks(); ++track)
            for (const auto* event : *midiFile.getTrack (track))
                merged.push_back (&event->message);

        std::stable_sort (merged.begin(), merged.end(), [] (const auto* a, const auto* b)
        {
            return a->getTimeStamp() < b->getTimeStamp();
        });

        juce::MidiMessageSequence events;
        for (const auto* message : merged)
            events.addEvent (*message);
        return events;
    }
}

MidiSource demoGroove()
{
    MidiSource source;

    for (const auto& lane : demoLanes)
    {
        const auto steps = juce::String (lane.steps).removeCharacters ("|");
        jassert (steps.length() == bars * stepsPerBar);

        for (int step = 0; step < steps.length(); ++step)
        {
            if (steps[step] == '.')
                continue;

            const auto velocity = steps[step] == 'X' ? accentVelocity : softVelocity;
            const auto time = step * stepSeconds;
            source.events.addEvent (juce::MidiMessage::noteOn (channel, lane.note, velocity), time);
            source.events.addEvent (juce::MidiMessage::noteOff (channel, lane.note), time + 0.5 * stepSeconds);
        }
    }

    source.events.sort();
    source.lengthSeconds = bars * stepsPerBar * stepSeconds;
    return source;
}

MidiSource loadMidiFile (const juce::File& file)
{
    const auto path = file.getFullPathName();

    if (file.isDirectory())
        throw RenderError (path + " is a directory, not a MIDI file");

    if (! file.existsAsFile())
        throw RenderError (path + ": no such file");

    juce::FileInputStream stream (file);
    if (! stream.openedOk())
        throw RenderError ("cannot read " + path + ": " + stream.getStatus().getErrorMessage());

    return readMidiFile (stream, path);
}

// The matching note-offs the framework can add are left out: the engine does
// not use them, and adding them inserts into the middle of a track, at a cost
// that grows with the square of its length.
MidiSource readMidiFile (juce::InputStream& stream, const juce::String& name)
{
    juce::MidiFile midiFile;
    int fileType = -1;
    if (! midiFile.readFrom (stream, false, &fileType) || midiFile.getNumTracks() == 0)
        throw RenderError (name + " is not a standard MIDI file");

    if (fileType != 0 && fileType != 1)
        throw RenderError (name + " is a MIDI file of type " + juce::String (fileType) + "; only types 0 and 1 are supported");

    // SMPTE timing (a negative time format) divides by the ticks per frame.
    const auto timeFormat = midiFile.getTimeFormat();
    if (timeFormat < 0 && (timeFormat & 0xff) == 0)
        throw RenderError (name + " has SMPTE timing with no ticks per frame");

    midiFile.convertTimestampTicksToSeconds();

    MidiSource source;
    source.events = mergeTracks (midiFile);
    source.lengthSeconds = juce::jmax (0.0, source.events.getEndTime());
    return source;
}
