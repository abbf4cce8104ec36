/*
 * Keeps whole snapshots of the edited state on two stacks, together with a copy of the state last
 * seen. A recorded edit is found by comparing a fresh capture with that copy, which then becomes
 * the undo step. Undo and redo share one routine that takes a snapshot from one stack, saves the
 * present on the other and writes the snapshot back to the drum machine. Recording and stepping
 * first act on a replacement flagged by stateReplaced, so no step leads back across it.
 */
#include "model/EditHistory.h"

#include "state/PatternFile.h"

EditHistory::EditHistory (juce::AudioProcessorValueTreeState& parameterState, DrumMachine& drumMachine)
    : parameters (parameterState), machine (drumMachine), current (capture (false))
{
}

EditHistory::~EditHistory()
{
    if (followingGestures)
        for (size_t index = 0; index < Params::numParameters; ++index)
            parameter (index).removeListener (this);
}

juce::RangedAudioParameter& EditHistory::parameter (size_t index) const
{
    // The result is dereferenced unchecked, so every id in Params::ids() must exist in the
    // parameter tree.
    return *parameters.getParameter (Params::ids()[static_cast<int> (index)]);
}

EditHistory::Snapshot EditHistory::capture (bool withParameters) const
{
    Snapshot snapshot;
    snapshot.patterns = PatternFile::toText (machine.snapshot());
    snapshot.mutes = machine.live().mutes();
    snapshot.solos = machine.live().solos();
    snapshot.songOn = machine.sequencer().isSongOn();
    // Without parameters the optional stays empty, which tells apply to leave them alone.
    if (withParameters)
    {
        Values values {};
        for (size_t index = 0; index < values.size(); ++index)
            values[index] = parameter (index).getValue();
        snapshot.parameters = values;
    }
    return snapshot;
}

void EditHistory::recordEdit()
{
    forgetIfReplaced();
    auto now = capture (false);
    if (now.sameEdits (current))
        return;

    addStep (current);
    current = std::move (now);
}

void EditHistory::recordWithParameters (const std::function<void()>& change)
{
    forgetIfReplaced();
    // Captured afresh because current never holds parameters. The step is added even if the change
    // turns out to alter nothing.
    auto before = capture (true);
    {
        // The change may open and close gestures on the parameters; once these are followed, they
        // would otherwise add steps of their own.
        const juce::ScopedValueSetter<bool> ignoring (ignoringGestures, true);
        change();
    }
    addStep (std::move (before));
    current = capture (false);
}

void EditHistory::push (std::vector<Snapshot>& stack, Snapshot snapshot)
{
    stack.push_back (std::move (snapshot));
    // The 101st step drops the oldest.
    if (stack.size() > static_cast<size_t> (depth))
        stack.erase (stack.begin());
}

// A new step makes what was undone unreachable.
void EditHistory::addStep (Snapshot before)
{
    push (undoable, std::move (before));
    redoable.clear();
}

bool EditHistory::undo() { return step (undoable, redoable); }
bool EditHistory::redo() { return step (redoable, undoable); }

// The state the step returns to replaces the current one, which the other
// stack keeps, with the parameters when the step sets them.
bool EditHistory::step (std::vector<Snapshot>& from, std::vector<Snapshot>& to)
{
    forgetIfReplaced();
    if (from.empty())
        return false;

    auto target = std::move (from.back());
    from.pop_back();
    // No depth check is needed: a step only moves one entry across, and addStep empties redoable,
    // so the two stacks together never hold more than 100.
    to.push_back (capture (target.parameters.has_value()));
    apply (target);
    current = capture (false);
    if (onRestored)
        onRestored();
    return true;
}

void EditHistory::apply (const Snapshot& snapshot)
{
    const juce::ScopedValueSetter<bool> ignoring (ignoringGestures, true);

    // Loading a set without a song turns SONG off, so the switch is restored after it. Text that
    // cannot be read leaves the patterns as they are, and the rest is still applied.
    if (const auto read = PatternFile::fromText (snapshot.patterns); read.set.has_value())
        machine.load (*read.set);
    machine.live().setMutes (snapshot.mutes);
    machine.live().setSolos (snapshot.solos);
    machine.sequencer().setSongOn (snapshot.songOn);

    if (snapshot.parameters.has_value())
        for (size_t index = 0; index < Params::numParameters; ++index)
        {
            auto& each = parameter (index);
            // Parameters already at their value are skipped, so the host sees gestures only for
            // those that move.
            if (each.getValue() == (*snapshot.parameters)[index])
                continue;
            each.beginChangeGesture();
            each.setValueNotifyingHost ((*snapshot.parameters)[index]);
            each.endChangeGesture();
        }
}

void EditHistory::stateReplaced()
{
    replaced.store (true);
    if (juce::MessageManager::existsAndIsCurrentThread())
        forgetIfReplaced();
}

void EditHistory::forgetIfReplaced()
{
    // Reads and clears the flag in one operation, so a replacement flagged while the stacks are
    // being cleared is kept for the next call.
    if (! replaced.exchange (false))
        return;
    undoable.clear();
    redoable.clear();
    current = capture (false);
}

void EditHistory::followParameterGestures()
{
    if (followingGestures)
        return;
    followingGestures = true;
    for (size_t index = 0; index < Params::numParameters; ++index)
        parameter (index).addListener (this);
}

// A gesture's start keeps the values; its end makes one step of the change,
// unless nothing changed or a step of the history's own is setting them.
void EditHistory::parameterGestureChanged (int, bool gestureIsStarting)
{
    if (ignoringGestures)
        return;

    if (gestureIsStarting)
    {
        // When gestures overlap, the values from the first start stand.
        if (! beforeGesture.has_value())
            beforeGesture = capture (true).parameters;
        return;
    }

    if (! beforeGesture.has_value())
        return;

    forgetIfReplaced();
    // Joins the edits last seen with the parameter values from the gesture's start. Since current
    // holds no parameters, it needs no update afterwards.
    auto before = current;
    before.parameters = std::exchange (beforeGesture, std::nullopt);
    if (before.parameters == capture (true).parameters)
        return;

    addStep (std::move (before));
}
