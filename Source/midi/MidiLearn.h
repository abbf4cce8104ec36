#pragma once

#include "midi/MidiBindings.h"
#include "midi/MidiTargets.h"
#include "seq/LiveControls.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <functional>
#include <optional>

// Bound control changes driving the parameters, FILL and the rows' mutes, and
// learning a binding from the next control change that arrives.
//
// The audio thread hears a bound CC's value at once: a parameter's value is
// set where the engine reads it, a mute or fill switched. The host is told of
// a parameter's change on the message thread, as a knob's move tells it: a
// gesture begins at the first value and ends when none has come for 250 ms.
//
// Listeners hear when the bindings or the learning change (message thread).
class MidiLearn : public juce::ChangeBroadcaster,
                  private juce::Timer
{
public:
    static constexpr int gestureEndMilliseconds = 250;

    // onBindingsChanged tells the host that the state to save has changed.
    MidiLearn (juce::AudioProcessorValueTreeState& parameters, LiveControls& live, std::function<void()> onBindingsChanged);
    ~MidiLearn() override;

    // Message thread.
    const MidiBindings& bindings() const noexcept { return table; }
    void bind (const MidiBinding& binding);
    void forget (int target);
    void bindToAnyChannel (int target);
    void clear();
    // A restored or default set of bindings; no host notification.
    void replace (const MidiBindings::List& list);

    // The next control change (0 to 119) binds its number and channel to the
    // target. Learning again, for any target, or cancelling stops waiting.
    void startLearning (int target);
    void cancelLearning();
    std::optional<int> learningTarget() const noexcept { return waitingTarget; }

    // Audio thread: acts on the block's bound control changes, at its start,
    // and gives the block's MIDI without them: the input itself when it holds
    // none, or else `rest`, which must have room for the input's events so
    // that filling it allocates nothing.
    const juce::MidiBuffer& handle (const juce::MidiBuffer& midi, juce::MidiBuffer& rest) noexcept;

private:
    static constexpr int numValues = 128;

    struct ParameterSlot
    {
        juce::AudioParameterFloat* parameter = nullptr;
        // What each CC value sets: v / 127 of the range, snapped as the
        // parameter snaps, as a plain and as a normalised value, and the
        // plain value that the parameter keeps once given the normalised one.
        std::array<float, numValues> plainOf {}, normalisedOf {}, keptOf {};
        std::atomic<float>* heard = nullptr;  // the plain value the engine reads
        std::atomic<float> pendingValue { 0.0f };
        std::atomic<bool> pending { false };
        bool inGesture = false;
        juce::uint32 lastValueAt = 0;
    };

    // The control that a learnable control change drives, or -1; while
    // learning, the change is also the source to learn.
    int takeControlChange (const juce::MidiMessageMetadata& controlChange) noexcept;
    static void copyEvents (juce::MidiBufferIterator first, juce::MidiBufferIterator last, juce::MidiBuffer& destination) noexcept;
    void apply (int target, int value) noexcept;
    static void setParameter (ParameterSlot& slot, int value) noexcept;
    void timerCallback() override;
    void updateTimer();
    void takeLearnedSource();
    void tellHost (int target, juce::uint32 now);
    void edited();

    juce::AudioProcessorValueTreeState& parameters;
    LiveControls& live;
    std::function<void()> onBindingsChanged;
    MidiBindings table;
    std::array<ParameterSlot, MidiTargets::numParameters> slots;

    std::optional<int> waitingTarget;
    std::atomic<bool> listening { false };
    std::atomic<int> learnedSource { -1 };  // channel × 128 + cc

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiLearn)
};
