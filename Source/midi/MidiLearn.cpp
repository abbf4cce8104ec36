#include "midi/MidiLearn.h"

#include "Params.h"

namespace
{
    constexpr int timerMilliseconds = 20;
    constexpr int controlChange = 0xb0;
    constexpr int switchThreshold = 64;
    constexpr float maximumValue = 127.0f;
}

MidiLearn::MidiLearn (juce::AudioProcessorValueTreeState& state, LiveControls& liveControls, std::function<void()> bindingsChanged)
    : parameters (state), live (liveControls), onBindingsChanged (std::move (bindingsChanged))
{
    for (int target = 0; target < MidiTargets::numParameters; ++target)
    {
        auto& slot = slots[static_cast<size_t> (target)];
        const auto& id = Params::ids()[target];
        slot.parameter = parameters.getParameter (id);
        slot.heard = parameters.getRawParameterValue (id);
        jassert (slot.parameter != nullptr && slot.heard != nullptr);
    }
    startTimer (timerMilliseconds);
}

MidiLearn::~MidiLearn()
{
    stopTimer();
    for (auto& slot : slots)
        if (slot.inGesture)
            slot.parameter->endChangeGesture();
}

void MidiLearn::edited()
{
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
    sendChangeMessage();
}

void MidiLearn::cancelLearning()
{
    listening.store (false);
    waitingTarget.reset();
    sendChangeMessage();
}

void MidiLearn::handle (const juce::MidiBuffer& midi) noexcept
{
    for (const auto event : midi)
    {
        if (event.numBytes < 3 || (event.data[0] & 0xf0) != controlChange || event.data[1] >= MidiBinding::numControllers)
            continue;

        const int channel = (event.data[0] & 0x0f) + 1;
        const int cc = event.data[1];
        if (listening.load (std::memory_order_relaxed))
            learnedSource.store (channel * 128 + cc);

        if (const int target = table.targetFor (channel, cc); target >= 0)
            apply (target, event.data[2]);
    }
}

void MidiLearn::apply (int target, int value) noexcept
{
    if (MidiTargets::isParameter (target))
    {
        auto& slot = slots[static_cast<size_t> (target)];
        const float plain = slot.parameter->convertFrom0to1 (static_cast<float> (value) / maximumValue);
        const float normalised = slot.parameter->convertTo0to1 (plain);
        slot.parameter->setValue (normalised);
        slot.heard->store (plain);
        slot.pendingValue.store (normalised);
        slot.pending.store (true);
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

void MidiLearn::timerCallback()
{
    takeLearnedSource();

    const auto now = juce::Time::getMillisecondCounter();
    for (int target = 0; target < MidiTargets::numParameters; ++target)
        tellHost (target, now);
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
    if (slot.pending.exchange (false))
    {
        const float normalised = slot.pendingValue.load();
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
