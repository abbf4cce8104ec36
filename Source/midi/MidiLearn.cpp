#include "midi/MidiLearn.h"

#include "Params.h"

#include <algorithm>

namespace
{
    constexpr int timerMilliseconds = 20;
    constexpr int controlChange = 0xb0;
    constexpr int switchThreshold = 64;
    constexpr float maximumValue = 127.0f;

    // A control change of a number that can be bound (0 to 119).
    bool isLearnableControlChange (const juce::MidiMessageMetadata& event) noexcept
    {
        return event.numBytes == 3 && (event.data[0] & 0xf0) == controlChange && event.data[1] < MidiBinding::numControllers;
    }
}

MidiLearn::MidiLearn (juce::AudioProcessorValueTreeState& state, LiveControls& liveControls, std::function<void()> bindingsChanged)
    : parameters (state), live (liveControls), onBindingsChanged (std::move (bindingsChanged))
{
    for (int target = 0; target < MidiTargets::numParameters; ++target)
    {
        auto& slot = slots[static_cast<size_t> (target)];
        const auto& id = Params::ids()[target];
        slot.parameter = dynamic_cast<juce::AudioParameterFloat*> (parameters.getParameter (id));
        slot.heard = parameters.getRawParameterValue (id);
        jassert (slot.parameter != nullptr && slot.heard != nullptr);
        for (int value = 0; value < numValues; ++value)
        {
            const auto v = static_cast<size_t> (value);
            slot.plainOf[v] = slot.parameter->convertFrom0to1 (static_cast<float> (value) / maximumValue);
            slot.normalisedOf[v] = slot.parameter->convertTo0to1 (slot.plainOf[v]);
            slot.keptOf[v] = slot.parameter->convertFrom0to1 (slot.normalisedOf[v]);
        }
    }
}

MidiLearn::~MidiLearn()
{
    stopTimer();
    for (auto& slot : slots)
        if (slot.inGesture)
            slot.parameter->endChangeGesture();
}

// The timer runs while it has something to watch: bindings, learning, a
// value to tell the host or a gesture to end.
void MidiLearn::updateTimer()
{
    const bool needed = ! table.empty() || waitingTarget.has_value()
                     || std::any_of (slots.begin(), slots.end(), [] (const auto& slot) { return slot.inGesture || slot.pending.load(); });
    if (! needed)
        stopTimer();
    else if (! isTimerRunning())
        startTimer (timerMilliseconds);
}

void MidiLearn::edited()
{
    updateTimer();
    sendChangeMessage();
    onBindingsChanged();
}

void MidiLearn::bind (const MidiBinding& binding)
{
    table.bind (binding);
    edited();
}

void MidiLearn::forget (int target)
{
    table.forget (target);
    edited();
}

void MidiLearn::bindToAnyChannel (int target)
{
    if (auto binding = table.bindingOf (target))
    {
        binding->channel = MidiBinding::anyChannel;
        bind (*binding);
    }
}

void MidiLearn::clear()
{
    table.clear();
    edited();
}

void MidiLearn::replace (const MidiBindings::List& list)
{
    table.replace (list);
    updateTimer();
    sendChangeMessage();
}

void MidiLearn::startLearning (int target)
{
    if (waitingTarget.has_value())
    {
        cancelLearning();
        return;
    }

    learnedSource.store (-1);
    waitingTarget = target;
    listening.store (true);
    updateTimer();
    sendChangeMessage();
}

void MidiLearn::cancelLearning()
{
    listening.store (false);
    waitingTarget.reset();
    updateTimer();
    sendChangeMessage();
}

int MidiLearn::takeControlChange (const juce::MidiMessageMetadata& controlChange) noexcept
{
    const int channel = (controlChange.data[0] & 0x0f) + 1;
    const int number = controlChange.data[1];
    if (listening.load (std::memory_order_relaxed))
        learnedSource.store (channel * 128 + number);
    return table.targetFor (channel, number);
}

// The block's last value of each control is what it ends with, so only that
// one is applied. The events are read once: a block without bound control
// changes is given on as it is, and `rest` is filled from the first bound one
// on, beginning with the events before it.
const juce::MidiBuffer& MidiLearn::handle (const juce::MidiBuffer& midi, juce::MidiBuffer& rest) noexcept
{
    std::array<int, MidiTargets::count> values;
    values.fill (-1);
    bool anyBound = false;

    for (auto it = midi.begin(); it != midi.end(); ++it)
    {
        const auto event = *it;
        const int target = isLearnableControlChange (event) ? takeControlChange (event) : -1;
        if (target >= 0)
        {
            if (! anyBound)
                copyEvents (midi.begin(), it, rest);
            anyBound = true;
            values[static_cast<size_t> (target)] = event.data[2];
        }
        else if (anyBound)
        {
            rest.addEvent (event.data, event.numBytes, event.samplePosition);
        }
    }

    if (! anyBound)
        return midi;

    for (int target = 0; target < MidiTargets::count; ++target)
        if (const int value = values[static_cast<size_t> (target)]; value >= 0)
            apply (target, value);
    return rest;
}

void MidiLearn::copyEvents (juce::MidiBufferIterator first, juce::MidiBufferIterator last, juce::MidiBuffer& destination) noexcept
{
    destination.clear();
    for (; first != last; ++first)
    {
        const auto event = *first;
        destination.addEvent (event.data, event.numBytes, event.samplePosition);
    }
}

void MidiLearn::apply (int target, int value) noexcept
{
    if (MidiTargets::isParameter (target))
    {
        setParameter (slots[static_cast<size_t> (target)], value);
    }
    else if (target == MidiTargets::fill)
    {
        live.setFillHeldByControl (value >= switchThreshold);
    }
    else if (MidiTargets::isMute (target))
    {
        live.setMuted (target - MidiTargets::firstMute, value >= switchThreshold);
    }
}

// A value that the parameter and the engine already hold is not set again
// (a controller often sends the same value over and over); the host still
// hears it, so that its gesture lasts while the values come.
void MidiLearn::setParameter (ParameterSlot& slot, int value) noexcept
{
    const auto v = static_cast<size_t> (value);
    if (slot.parameter->get() != slot.keptOf[v] || slot.heard->load (std::memory_order_relaxed) != slot.plainOf[v])
    {
        juce::AudioProcessorParameter& parameter = *slot.parameter;  // where setValue is public
        parameter.setValue (slot.normalisedOf[v]);
        slot.heard->store (slot.plainOf[v], std::memory_order_relaxed);
    }
    slot.pendingValue.store (slot.normalisedOf[v], std::memory_order_relaxed);
    slot.pending.store (true, std::memory_order_release);
}

void MidiLearn::timerCallback()
{
    takeLearnedSource();

    const auto now = juce::Time::getMillisecondCounter();
    for (int target = 0; target < MidiTargets::numParameters; ++target)
        tellHost (target, now);
    updateTimer();
}

void MidiLearn::takeLearnedSource()
{
    const int source = learnedSource.exchange (-1);
    if (source < 0 || ! waitingTarget.has_value())
        return;

    const int target = *waitingTarget;
    listening.store (false);
    waitingTarget.reset();
    bind ({ source % 128, source / 128, target });
}

// The host hears the value as it would hear a knob's move, and the parameter
// tree takes it: the engine's copy already holds it, so the tree's own update
// on the change would see nothing new.
void MidiLearn::tellHost (int target, juce::uint32 now)
{
    auto& slot = slots[static_cast<size_t> (target)];
    if (slot.pending.exchange (false, std::memory_order_acquire))
    {
        const float normalised = slot.pendingValue.load (std::memory_order_relaxed);
        if (! slot.inGesture)
            slot.parameter->beginChangeGesture();
        slot.inGesture = true;
        slot.lastValueAt = now;
        slot.parameter->setValueNotifyingHost (normalised);
        parameters.getParameterAsValue (slot.parameter->paramID) = slot.parameter->convertFrom0to1 (normalised);
    }
    else if (slot.inGesture && now - slot.lastValueAt >= static_cast<juce::uint32> (gestureEndMilliseconds))
    {
        slot.parameter->endChangeGesture();
        slot.inGesture = false;
    }
}
