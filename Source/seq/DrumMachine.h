#pragma once

#include "seq/FillSwitch.h"
#include "seq/HostLockedSequencer.h"
#include "seq/HostTransport.h"
#include "seq/LiveControls.h"
#include "seq/PatternSet.h"
#include "seq/StepSequencer.h"

#include <juce_core/juce_core.h>

#include <atomic>

// The drum machine inside the app and the plug-ins: the eight patterns and
// what plays them. In the app (own clock) the step sequencer plays at its own
// tempo or follows a MIDI clock. In the plug-ins (the default) the patterns
// follow the host: the selected pattern plays locked to the host's position
// whenever its transport plays and "play with host" is on, and the step
// sequencer previews it at the host's tempo while the transport is stopped.
// In both, notes 24 to 31 select the patterns A to H (ignored while SONG
// plays the patterns' song), and note 32 held is fill.
//
// The message thread edits and switches; the audio thread plays. Everything
// shared between them is atomic.
class DrumMachine
{
public:
    static constexpr int firstPatternNote = 24;
    static constexpr double previewTempoWithoutHost = 120.0;

    DrumMachine() = default;

    PatternBank& patterns() noexcept { return bank; }
    const PatternBank& patterns() const noexcept { return bank; }
    StepSequencer& sequencer() noexcept { return stepSequencer; }
    const StepSequencer& sequencer() const noexcept { return stepSequencer; }

    // The rows' mutes and solos and the FILL latch.
    LiveControls& live() noexcept { return controls; }
    const LiveControls& live() const noexcept { return controls; }

    // false in the app, whose sequencer keeps its own time.
    void setFollowsHost (bool shouldFollowHost) noexcept { followHost.store (shouldFollowHost); }
    bool followsHost() const noexcept { return followHost.load(); }

    void setPlayWithHost (bool shouldPlay) noexcept { playWithHost.store (shouldPlay); }
    bool playsWithHost() const noexcept { return playWithHost.load(); }

    // Whether the plug-in's editor shows the sequencer panel; kept with the state.
    void setPanelOpen (bool shouldBeOpen) noexcept { panelOpen.store (shouldBeOpen); }
    bool isPanelOpen() const noexcept { return panelOpen.load(); }

    // What plays: the step sequencer, or the patterns with the host.
    bool isPlaying() const noexcept;
    int playingPattern() const noexcept;
    int playingStep() const noexcept;   // -1 while nothing plays
    // The 16th playing, counted from the song's start (the host's) or from
    // PLAY (the app's); each row's step is this modulo its length. -1 while
    // nothing plays.
    std::int64_t playingSixteenth() const noexcept;
    // The song's entry playing and its repeat, from 0; -1 while no song plays.
    int playingEntry() const noexcept;
    int playingRepeat() const noexcept;
    // Whether fill is on: latched, held by a bound control change, or note 32 held.
    bool isFillOn() const noexcept;

    // The patterns with the tempo and swing, as a pattern file holds them.
    // Patterns loaded without a song turn SONG off.
    PatternSet snapshot() const;
    void load (const PatternSet& set) noexcept;

    // Counts the times the patterns were replaced whole (a file, a state, a
    // reset), so that a panel showing them knows to show them again.
    int replacements() const noexcept { return replaced.load(); }

    // True while the patterns, the live controls and every setting are those
    // of a new instance.
    bool isFresh() const;
    // Back to a new instance's: no patterns, nothing playing, the panel closed.
    void reset() noexcept;

    // The most note-ons a block adds, and the room they take in a MidiBuffer.
    static constexpr int maximumNotesPerBlock = HostLockedSequencer::maximumNotesPerBlock;
    static constexpr int notesBytes = maximumNotesPerBlock * 16;

    // Audio thread. `notes` must have room for the note-ons of the block's
    // hits (notesBytes), so that adding them allocates nothing.
    void prepare (double sampleRate) noexcept;
    void process (const HostTransport& transport, const juce::MidiBuffer& input, juce::MidiBuffer& notes, int numSamples) noexcept;

private:
    void selectPatternsFromNotes (const juce::MidiBuffer& input) noexcept;
    void playWithTheHost (const HostTransport& transport, const juce::MidiBuffer& input, juce::MidiBuffer& notes, int numSamples) noexcept;

    PatternBank bank;
    LiveControls controls;
    StepSequencer stepSequencer { bank, controls };
    HostLockedSequencer hostSequencer { bank, controls };
    FillSwitch fill;
    std::atomic<bool> fillNoteHeld { false };
    std::atomic<bool> followHost { true }, playWithHost { false }, panelOpen { false };
    std::atomic<int> replaced { 0 };
};
