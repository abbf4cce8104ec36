#pragma once

#include "Params.h"
#include "seq/DrumMachine.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <functional>
#include <optional>
#include <vector>

// Undo and redo of what the user edits: the patterns (with tempo and swing
// and their song), the rows' mutes and solos, the SONG switch, and where a
// step changes them too, the parameters (a kit loaded; in the app, a knob
// moved). A plain edit leaves the parameters to the host's own undo.
//
// Edits are recorded after they happen: the history keeps the state it last
// saw, and an edit that changed it makes that state the one an undo returns
// to. Message thread only.
class EditHistory : private juce::AudioProcessorParameter::Listener
{
public:
    static constexpr int depth = 100;

    EditHistory (juce::AudioProcessorValueTreeState& parameters, DrumMachine& machine);
    ~EditHistory() override;

    // The patterns, the mutes and solos or SONG were just edited.
    void recordEdit();

    // Makes one undoable step of a change that sets parameters as well.
    void recordWithParameters (const std::function<void()>& change);

    // In the app: every knob's gesture is one undoable step.
    void followParameterGestures();

    bool canUndo() const noexcept { return ! replaced.load() && ! undoable.empty(); }
    bool canRedo() const noexcept { return ! replaced.load() && ! redoable.empty(); }
    // False when there was nothing to undo or redo.
    bool undo();
    bool redo();

    // Any thread: the state was replaced from outside (a project restored by
    // the host), and every step is forgotten: at once on the message thread,
    // from another thread when the history is next used.
    void stateReplaced();

    // Called after an undo or redo has changed the drum machine.
    std::function<void()> onRestored;

private:
    using Values = std::array<float, Params::numParameters>;     // normalised

    struct Snapshot
    {
        juce::String patterns;      // as a pattern file holds them
        int mutes = 0, solos = 0;
        bool songOn = false;
        std::optional<Values> parameters;

        bool sameEdits (const Snapshot& other) const
        {
            return patterns == other.patterns && mutes == other.mutes && solos == other.solos && songOn == other.songOn;
        }
    };

    void forgetIfReplaced();
    Snapshot capture (bool withParameters) const;
    void apply (const Snapshot& snapshot);
    void push (std::vector<Snapshot>& stack, Snapshot snapshot);
    void addStep (Snapshot before);
    bool step (std::vector<Snapshot>& from, std::vector<Snapshot>& to);
    juce::RangedAudioParameter& parameter (size_t index) const;

    void parameterValueChanged (int, float) override {}
    void parameterGestureChanged (int parameterIndex, bool gestureIsStarting) override;

    juce::AudioProcessorValueTreeState& parameters;
    DrumMachine& machine;
    std::vector<Snapshot> undoable, redoable;
    Snapshot current;
    std::optional<Values> beforeGesture;
    bool followingGestures = false, ignoringGestures = false;
    std::atomic<bool> replaced { false };
};
