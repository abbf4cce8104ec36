/*
 * Runs two sequencers over one pattern bank and one set of live controls: one keeps its own time,
 * the other is locked to the host's position. Each block first applies the notes that select
 * patterns, then opens the fill switch on the input, lets the sequencers add their notes and
 * closes the switch again. Queries about what plays are answered by the host-locked sequencer
 * while it runs, otherwise by the step sequencer.
 */
#include "DrumMachine.h"

bool DrumMachine::isPlaying() const noexcept
{
    return stepSequencer.isPlaying() || hostSequencer.isRunning();
}

int DrumMachine::playingPattern() const noexcept
{
    return hostSequencer.isRunning() ? hostSequencer.playingPattern() : stepSequencer.playingPattern();
}

int DrumMachine::playingStep() const noexcept
{
    return hostSequencer.isRunning() ? hostSequencer.playingStep() : stepSequencer.playingStep();
}

std::int64_t DrumMachine::playingSixteenth() const noexcept
{
    return hostSequencer.isRunning() ? hostSequencer.playingSixteenth() : stepSequencer.playingSixteenth();
}

int DrumMachine::playingEntry() const noexcept
{
    return hostSequencer.isRunning() ? hostSequencer.playingEntry() : stepSequencer.playingEntry();
}

int DrumMachine::playingRepeat() const noexcept
{
    return hostSequencer.isRunning() ? hostSequencer.playingRepeat() : stepSequencer.playingRepeat();
}

bool DrumMachine::isFillOn() const noexcept
{
    // The held note is the audio thread's state as of the end of its last block.
    return controls.isFillSwitchedOn() || fillNoteHeld.load();
}

PatternSet DrumMachine::snapshot() const
{
    return PatternSet::of (bank, stepSequencer.tempo(), stepSequencer.swing());
}

void DrumMachine::load (const PatternSet& set) noexcept
{
    set.copyTo (bank);
    stepSequencer.setTempo (set.tempo);
    stepSequencer.setSwing (set.swing);
    // SONG with no song would play nothing.
    if (set.song.empty())
        stepSequencer.setSongOn (false);
    // Counted last, so that a panel that sees the new number finds the new patterns in place.
    ++replaced;
}

bool DrumMachine::isFresh() const
{
    // The snapshot covers patterns, tempo and swing; the other tests cover what a PatternSet does
    // not hold. Whether the machine follows the host is neither tested here nor changed by reset.
    return snapshot() == PatternSet {}
        && stepSequencer.selectedPattern() == 0
        && ! stepSequencer.followsClock()
        && ! stepSequencer.isSongOn()
        && ! playsWithHost()
        && ! isPanelOpen()
        && controls.isAsNew();
}

void DrumMachine::reset() noexcept
{
    stepSequencer.setPlaying (false);
    stepSequencer.setClockSync (false);
    stepSequencer.setSongOn (false);
    stepSequencer.selectPattern (0);
    // Also puts tempo and swing back to their defaults and counts as a replacement.
    load (PatternSet {});
    setPlayWithHost (false);
    setPanelOpen (false);
    controls.reset();
}

void DrumMachine::prepare (double sampleRate) noexcept
{
    stepSequencer.prepare (sampleRate);
    hostSequencer.prepare (sampleRate);
    // A note held when playback was last prepared may never get its note-off, so fill starts
    // released.
    fill.reset();
    fillNoteHeld.store (false);
}

void DrumMachine::process (const HostTransport& transport, const juce::MidiBuffer& input, juce::MidiBuffer& notes, int numSamples) noexcept
{
    // Comes first so that a selecting note already counts in this block. It acts from the block's
    // start wherever it lies, and the last one wins.
    selectPatternsFromNotes (input);
    fill.beginBlock (input, controls.isFillSwitchedOn());

    if (followsHost())
        playWithTheHost (transport, input, notes, numSamples);
    else
        stepSequencer.process (input, fill, notes, numSamples);

    fill.endBlock();
    // Must follow endBlock, which works out the state that isNoteHeld returns.
    fillNoteHeld.store (fill.isNoteHeld());
}

void DrumMachine::selectPatternsFromNotes (const juce::MidiBuffer& input) noexcept
{
    if (stepSequencer.isSongOn())
        return;

    // Read from the bytes: a MidiMessage of a long system exclusive allocates.
    for (const auto event : input)
    {
        // The mask drops the channel, so 0x93 counts as 0x90 and any channel selects. A note-on at
        // velocity 0 is a note-off. Note 26 selects pattern 2, counted from 0.
        const bool isNoteOn = event.numBytes >= 3 && (event.data[0] & 0xf0) == 0x90 && event.data[2] != 0;
        if (isNoteOn && event.data[1] >= firstPatternNote && event.data[1] < firstPatternNote + PatternBank::numPatterns)
            stepSequencer.selectPattern (event.data[1] - firstPatternNote);
    }
}

// The host's transport ends a preview; the preview plays at the host's tempo.
void DrumMachine::playWithTheHost (const HostTransport& transport, const juce::MidiBuffer& input, juce::MidiBuffer& notes, int numSamples) noexcept
{
    if (transport.playing && stepSequencer.isPlaying())
        stepSequencer.setPlaying (false);

    stepSequencer.overrideTempo (transport.beatsPerMinute > 0.0 ? transport.beatsPerMinute : previewTempoWithoutHost);
    stepSequencer.process (input, fill, notes, numSamples);

    // Called even when the patterns do not play with the host, because the host sequencer stops
    // and clears what it shows only when processed. Selection, SONG and swing are kept in the step
    // sequencer for both.
    hostSequencer.process (playsWithHost() ? transport : HostTransport {}, stepSequencer.selectedPattern(), stepSequencer.isSongOn(),
                           stepSequencer.swing(), fill, notes, numSamples);
}
