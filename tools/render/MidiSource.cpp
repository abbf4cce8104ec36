#include "MidiSource.h"

#include "RenderOptions.h"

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

    juce::MidiFile midiFile;
    int fileType = -1;
    if (! midiFile.readFrom (stream, true, &fileType) || midiFile.getNumTracks() == 0)
        throw RenderError (path + " is not a standard MIDI file");

    if (fileType != 0 && fileType != 1)
        throw RenderError (path + " is a MIDI file of type " + juce::String (fileType) + "; only types 0 and 1 are supported");

    midiFile.convertTimestampTicksToSeconds();

    MidiSource source;
    for (int track = 0; track < midiFile.getNumTracks(); ++track)
        source.events.addSequence (*midiFile.getTrack (track), 0.0);

    source.events.sort();
    source.lengthSeconds = juce::jmax (0.0, source.events.getEndTime());
    return source;
}
