/*
 * Drives a whole ZabroProcessor with blocks of MIDI and checks how its MidiLearn turns control
 * changes into parameter moves, mutes and fill. The fixture's tests set bindings through `learn`,
 * send control changes with `process`, and read the outcome from the parameters, the drum machine,
 * the saved state or a HostRecord. Parameter values can be read as soon as the block returns, but
 * learning and host gestures finish on the message thread, so those tests pump messages until the
 * outcome shows. The last test compares rendered audio instead.
 */
#include "../support/MessagePump.h"
#include "../support/TemporaryHome.h"
#include "Params.h"
#include "ProcessorTestSupport.h"
#include "RealtimeCallCounter.h"
#include "state/BindingDefaults.h"
#include "midi/MidiTargets.h"
#include "state/MidiMapState.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace
{
    constexpr int blockSize = 256;

    // The optional is dereferenced unchecked, so the name has to be one that MidiTargets knows.
    int target (const char* name) { return *MidiTargets::fromName (name); }

    void process (ZabroProcessor& processor, const juce::MidiBuffer& midi)
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        // processBlock takes the MIDI by non-const reference and may change it; with a copy, a
        // caller can send the same buffer twice.
        auto copy = midi;
        processor.processBlock (buffer, copy);
    }

    // Each triple reads channel, controller, value, whereas a MidiBinding reads controller,
    // channel, target. The events sit at samples 0, 1, 2 and so on, so they keep their order
    // within one block.
    juce::MidiBuffer controlChanges (std::initializer_list<std::array<int, 3>> changes)
    {
        juce::MidiBuffer midi;
        int sample = 0;
        for (const auto& [channel, cc, value] : changes)
            midi.addEvent (juce::MidiMessage::controllerEvent (channel, cc, value), sample++);
        return midi;
    }

    float normalised (ZabroProcessor& processor, const char* id) { return processor.apvts.getParameter (id)->getValue(); }

    // The value a parameter takes for a CC's value: v / 127 of its range,
    // snapped as the parameter snaps.
    float expectedFor (ZabroProcessor& processor, const char* id, int value)
    {
        auto* parameter = processor.apvts.getParameter (id);
        // For a stepped parameter the way there and back lands on a legal step, so the result can
        // differ from value / 127. A value of 64 asks for 0.504, not for the exact middle.
        return parameter->convertTo0to1 (parameter->convertFrom0to1 (static_cast<float> (value) / 127.0f));
    }

    struct PreparedProcessor : public ::testing::Test
    {
        PreparedProcessor() { processor.prepareToPlay (48000.0, blockSize); }
        ZabroProcessor processor;
        MidiLearn& learn = processor.getModel().midiLearn();
    };

    // What the host hears from the processor: values and gestures, in order.
    struct HostRecord : public juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
        {
            EXPECT_TRUE (juce::MessageManager::getInstance()->isThisTheMessageThread());
            events.add ("value " + juce::String (index) + " " + juce::String (value));
        }
        void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override { events.add ("begin " + juce::String (index)); }
        void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override { events.add ("end " + juce::String (index)); }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

        juce::StringArray events;
    };

    float savedValue (ZabroProcessor& processor, const char* id)
    {
        const auto state = savedState (processor);
        const auto tree = juce::ValueTree::readFromData (state.getData(), state.getSize());
        return tree.getChildWithProperty ("id", id)["value"];
    }

    using MidiLearnProcessor = PreparedProcessor;
}

TEST_F (MidiLearnProcessor, BoundControlChangesDriveExactlyTheirControls)
{
    learn.bind ({ 74, 10, target ("volume") });
    learn.bind ({ 74, 0, target ("snare_tune") });
    learn.bind ({ 20, 0, MidiTargets::mute (2) });
    learn.bind ({ 21, 1, MidiTargets::fill });
    const auto before = allPlainValues (processor);

    // Channel 10's CC 74 goes to the volume and channel 3's to the snare tune. CC 20 at 64 mutes
    // voice 2 and CC 21 at 127 holds fill. CC 75 has no binding, and the closing CC 21 comes from
    // channel 2 while fill listens to channel 1, so its 0 doesn't release fill.
    process (processor, controlChanges ({ { 10, 74, 100 }, { 3, 74, 31 }, { 5, 20, 64 }, { 1, 21, 127 }, { 1, 75, 10 }, { 2, 21, 0 } }));

    EXPECT_FLOAT_EQ (normalised (processor, "volume"), expectedFor (processor, "volume", 100));
    EXPECT_FLOAT_EQ (normalised (processor, "snare_tune"), expectedFor (processor, "snare_tune", 31));
    EXPECT_FLOAT_EQ (processor.apvts.getRawParameterValue ("volume")->load(),
                     processor.apvts.getParameter ("volume")->convertFrom0to1 (expectedFor (processor, "volume", 100)));
    auto& live = processor.getModel().drumMachine().live();
    // The mutes are one bit per voice, so voice 2 alone reads as 4.
    EXPECT_EQ (live.mutes(), 1 << 2);
    EXPECT_TRUE (processor.getModel().drumMachine().isFillOn());

    const auto after = allPlainValues (processor);
    for (size_t i = 0; i < after.size(); ++i)
    {
        const auto& id = Params::ids()[static_cast<int> (i)];
        if (id != "volume" && id != "snare_tune")
        {
            EXPECT_EQ (after[i], before[i]) << id;
        }
    }

    // 63 is the highest value that counts as off, against 64 above. Channel 16's CC 21 is ignored,
    // as channel 2's was; channel 1's releases fill.
    process (processor, controlChanges ({ { 5, 20, 63 }, { 16, 21, 63 }, { 1, 21, 63 } }));
    EXPECT_EQ (live.mutes(), 0);
    EXPECT_FALSE (processor.getModel().drumMachine().isFillOn());
    EXPECT_FALSE (live.isFillLatched());
}

TEST_F (MidiLearnProcessor, AChannelsOwnBindingWinsOverAnAnyChannelOneWhicheverCameFirst)
{
    const int volume = target ("volume"), drive = target ("drive");
    const MidiBinding anyChannel { 74, MidiBinding::anyChannel, volume }, channel10 { 74, 10, drive };
    const auto& bindings = learn.bindings();

    // Both orders must give the same lookups, so the exact channel wins by rule and not by its
    // place in the list.
    for (const auto& list : { MidiBindings::List { anyChannel, channel10 }, MidiBindings::List { channel10, anyChannel } })
    {
        learn.replace (list);
        EXPECT_EQ (bindings.targetFor (10, 74), drive);
        for (const int channel : { 1, 9, 11, 16 })
            EXPECT_EQ (bindings.targetFor (channel, 74), volume) << channel;
        EXPECT_EQ (bindings.targetFor (10, 75), -1);

        // Without channel 10's own binding, its lookup falls back to the any-channel one, which
        // was in the table throughout.
        learn.forget (drive);
        EXPECT_EQ (bindings.targetFor (10, 74), volume);
        learn.forget (volume);
        EXPECT_EQ (bindings.targetFor (10, 74), -1);
        EXPECT_EQ (bindings.targetFor (1, 74), -1);
    }

    // The far corners of the table: controller 119 on channel 16 and controller 0 on channel 1,
    // with the neighbouring channels unbound.
    learn.replace ({ { 119, 16, MidiTargets::fill }, { 0, 1, MidiTargets::mute (0) } });
    EXPECT_EQ (bindings.targetFor (16, 119), MidiTargets::fill);
    EXPECT_EQ (bindings.targetFor (15, 119), -1);
    EXPECT_EQ (bindings.targetFor (1, 0), MidiTargets::mute (0));
    EXPECT_EQ (bindings.targetFor (2, 0), -1);
}

// The engine and the drum machine get every event but the bound control
// changes, in order, wherever in the block those fall.
TEST_F (MidiLearnProcessor, TheBlocksMidiGoesOnWithoutItsBoundControlChanges)
{
    learn.bind ({ 74, MidiBinding::anyChannel, target ("volume") });
    const auto note = [] (int key) { return juce::MidiMessage::noteOn (10, key, (juce::uint8) 100); };
    const auto bound = juce::MidiMessage::controllerEvent (3, 74, 20);
    const auto unbound = juce::MidiMessage::controllerEvent (3, 75, 20);
    const juce::uint8 sysexData[] { 0x7e, 0x01, 0x02 };
    const auto sysex = juce::MidiMessage::createSysExMessage (sysexData, 3);

    using Events = std::vector<std::pair<juce::MidiMessage, int>>;
    struct Case { const char* name; Events block, expected; };
    const Case cases[] {
        { "none bound", { { note (36), 0 }, { unbound, 5 }, { note (38), 9 } }, { { note (36), 0 }, { unbound, 5 }, { note (38), 9 } } },
        { "bound between", { { note (36), 0 }, { bound, 10 }, { note (38), 20 }, { unbound, 30 }, { sysex, 35 }, { bound, 40 }, { note (42), 50 } },
                           { { note (36), 0 }, { note (38), 20 }, { unbound, 30 }, { sysex, 35 }, { note (42), 50 } } },
        { "bound first", { { bound, 0 }, { note (36), 0 }, { note (38), 3 } }, { { note (36), 0 }, { note (38), 3 } } },
        { "bound last", { { note (36), 0 }, { note (38), 5 }, { bound, 5 } }, { { note (36), 0 }, { note (38), 5 } } },
        { "bound only", { { bound, 1 }, { bound, 2 } }, {} },
    };

    const auto eventsOf = [] (const juce::MidiBuffer& midi)
    {
        std::vector<std::pair<std::vector<juce::uint8>, int>> events;
        for (const auto event : midi)
            events.emplace_back (std::vector<juce::uint8> (event.data, event.data + event.numBytes), event.samplePosition);
        return events;
    };
    const auto bufferOf = [] (const Events& events)
    {
        juce::MidiBuffer midi;
        for (const auto& [message, sample] : events)
            midi.addEvent (message, sample);
        return midi;
    };

    for (const auto& c : cases)
    {
        const auto midi = bufferOf (c.block);
        juce::MidiBuffer rest;
        rest.ensureSize (1024);
        rest.addEvent (note (60), 0);  // left from an earlier block
        // `handle` answers with a reference: to the block itself when nothing in it is bound,
        // otherwise to another buffer, with `rest` there to hold what remains. The note 60 already
        // in `rest` must not show up in either case.
        const auto& played = learn.handle (midi, rest);
        EXPECT_EQ (eventsOf (played), eventsOf (bufferOf (c.expected))) << c.name;
        // Comparing addresses shows that a block with no bound control change is passed on
        // uncopied. The std::string makes the names compare by text and not by pointer.
        EXPECT_EQ (&played == &midi, c.name == std::string ("none bound")) << c.name;
    }
}

// A controller that sends the value a parameter already has is still a move
// the host hears, and sets the parameter again once something else moved it.
TEST_F (MidiLearnProcessor, AValueSentAgainReachesTheHostAndUndoesAnotherMove)
{
    learn.bind ({ 1, 0, target ("drive") });
    HostRecord host;
    processor.addListener (&host);
    const auto index = juce::String (processor.apvts.getParameter ("drive")->getParameterIndex());
    const auto gestures = [&host, &index]
    {
        int ended = 0;
        for (const auto& event : host.events)
            ended += event == "end " + index ? 1 : 0;
        return ended;
    };
    const auto sent = controlChanges ({ { 1, 1, 90 } });
    const auto heldValue = expectedFor (processor, "drive", 90);

    for (int gesture = 1; gesture <= 2; ++gesture)
    {
        process (processor, sent);
        // Waits for the gesture's end before sending again, so that the second send opens a
        // gesture of its own and doesn't join the first.
        ASSERT_TRUE (messages::handleUntil ([&] { return gestures() == gesture; })) << gesture;
    }
    const juce::StringArray oneGesture { "begin " + index, "value " + index + " " + juce::String (heldValue), "end " + index };
    juce::StringArray twoGestures (oneGesture);
    twoGestures.addArray (oneGesture);
    EXPECT_EQ (host.events, twoGestures);
    // `host` is a local that dies before the fixture's processor, so it has to leave the listener
    // list first.
    processor.removeListener (&host);

    // Moves the parameter away without the controller. The same 90 must then set it again, so an
    // unchanged controller value is no reason to skip it.
    setPlainValue (processor, "drive", 0.25f);
    process (processor, sent);
    EXPECT_FLOAT_EQ (normalised (processor, "drive"), heldValue);
    // Read straight after the block with no messages pumped, so both the normalised and the raw
    // value are already set when processBlock returns.
    EXPECT_FLOAT_EQ (processor.apvts.getRawParameterValue ("drive")->load(), processor.apvts.getParameter ("drive")->convertFrom0to1 (heldValue));
}

TEST_F (MidiLearnProcessor, AFreshInstanceIgnoresControlChangesAndSavesNothingOfThem)
{
    const auto stateBefore = savedState (processor);
    juce::MidiBuffer midi;
    // One event for each controller number, the channels cycling through 1 to 16: CC 20 comes on
    // channel 5 with value 20, at sample 20.
    for (int cc = 0; cc < 128; ++cc)
        midi.addEvent (juce::MidiMessage::controllerEvent (1 + cc % 16, cc, cc), cc);
    process (processor, midi);

    EXPECT_EQ (savedState (processor), stateBefore);
    EXPECT_FALSE (juce::ValueTree::readFromData (stateBefore.getData(), stateBefore.getSize())
                      .getChildWithName (MidiMapState::type).isValid());
}

TEST_F (MidiLearnProcessor, ABindingMovesRatherThanDrivingTwoControls)
{
    learn.bind ({ 74, 10, target ("volume") });
    learn.bind ({ 74, 10, target ("drive") });
    learn.bind ({ 30, 0, target ("drive") });
    // The second bind takes CC 74 on channel 10 from the volume, and the third moves drive to CC
    // 30, which frees CC 74. One binding of three is left.
    EXPECT_EQ (learn.bindings().all(), (MidiBindings::List { { 30, 0, target ("drive") } }));

    learn.bind ({ 30, 4, target ("volume") });
    // Volume sits on CC 30 for channel 4 and drive on CC 30 for any channel. Widening the volume's
    // binding makes it collide with drive's, and drive loses its own.
    learn.bindToAnyChannel (target ("volume"));
    EXPECT_EQ (learn.bindings().all(), (MidiBindings::List { { 30, 0, target ("volume") } }));

    learn.forget (target ("volume"));
    EXPECT_TRUE (learn.bindings().empty());
}

TEST_F (MidiLearnProcessor, TheHostHearsAGestureThatEndsAfterTheValuesStop)
{
    learn.bind ({ 1, 0, target ("drive") });
    HostRecord host;
    processor.addListener (&host);
    const int index = processor.apvts.getParameter ("drive")->getParameterIndex();

    // Both values arrive in one block, before any message is handled; the first value the host
    // hears is the later one, 90.
    process (processor, controlChanges ({ { 1, 1, 10 }, { 1, 1, 90 } }));
    ASSERT_TRUE (messages::handleUntil ([&] { return host.events.contains ("end " + juce::String (index)); }));
    processor.removeListener (&host);

    // Guards the indexing below, and leaves room for further value events before the gesture ends.
    ASSERT_GE (host.events.size(), 3);
    EXPECT_EQ (host.events[0], "begin " + juce::String (index));
    EXPECT_EQ (host.events[1], "value " + juce::String (index) + " " + juce::String (expectedFor (processor, "drive", 90)));
    EXPECT_EQ (host.events.strings.getLast(), "end " + juce::String (index));
    EXPECT_FLOAT_EQ (savedValue (processor, "drive"), plainValue (processor, "drive"));
}

TEST_F (MidiLearnProcessor, LearningTakesTheNextControlChangeOnly)
{
    process (processor, controlChanges ({ { 3, 12, 5 } }));
    learn.startLearning (MidiTargets::mute (0));
    // CC 120 is a channel mode message in the MIDI standard, not a free controller, so learning
    // passes over it and takes CC 74, together with its channel.
    process (processor, controlChanges ({ { 10, 120, 5 }, { 10, 74, 5 } }));
    // The binding is made once messages are handled; until then the target still counts as being
    // learned.
    ASSERT_TRUE (messages::handleUntil ([&] { return ! learn.learningTarget(); }));
    EXPECT_EQ (learn.bindings().all(), (MidiBindings::List { { 74, 10, MidiTargets::mute (0) } }));

    learn.startLearning (target ("volume"));
    // Asking again for the target that is already being learned switches learning off.
    learn.startLearning (target ("volume"));
    EXPECT_FALSE (learn.learningTarget());
    learn.startLearning (target ("volume"));
    learn.cancelLearning();
    process (processor, controlChanges ({ { 1, 2, 5 } }));

    learn.startLearning (target ("drive"));
    process (processor, controlChanges ({ { 1, 3, 5 } }));
    ASSERT_TRUE (messages::handleUntil ([&] { return ! learn.learningTarget(); }));
    EXPECT_EQ (learn.bindings().all(), (MidiBindings::List { { 74, 10, MidiTargets::mute (0) }, { 3, 1, target ("drive") } }));
}

TEST_F (MidiLearnProcessor, TheStateKeepsTheBindingsAndADamagedChildKeepsTheRest)
{
    learn.bind ({ 74, 10, target ("volume") });
    learn.bind ({ 7, 0, MidiTargets::fill });
    setPlainValue (processor, "kick_level", 0.25f);
    const auto state = savedState (processor);

    ZabroProcessor restored;
    restoreState (restored, state);
    EXPECT_EQ (restored.getModel().midiLearn().bindings().all(), learn.bindings().all());
    EXPECT_EQ (savedState (restored), state);

    auto tree = juce::ValueTree::readFromData (state.getData(), state.getSize());
    // Child 1 is the fill binding, and 120 is just past the highest controller allowed, 119. This
    // one bad entry discards the volume's good binding too, while the parameters outside the child
    // are still restored.
    tree.getChildWithName (MidiMapState::type).getChild (1).setProperty ("cc", 120, nullptr);
    restoreState (restored, serialised (tree));
    // `restored` still held both bindings from the first restore, so an empty table shows that a
    // damaged child clears them.
    EXPECT_TRUE (restored.getModel().midiLearn().bindings().empty());
    EXPECT_FLOAT_EQ (plainValue (restored, "kick_level"), 0.25f);
    EXPECT_FALSE (juce::ValueTree::readFromData (savedState (restored).getData(), savedState (restored).getSize())
                      .getChildWithName (MidiMapState::type).isValid());
}

TEST_F (MidiLearnProcessor, DefaultsStartNewInstancesAndStatesWithoutBindings)
{
    const TemporaryHome home;
    const MidiBindings::List defaults { { 1, 0, target ("drive") } };
    ASSERT_TRUE (BindingDefaults::write (defaults));
    const auto plainState = savedState (processor);

    ZabroProcessor fresh;
    EXPECT_EQ (fresh.getModel().midiLearn().bindings().all(), defaults);
    EXPECT_TRUE (juce::ValueTree::readFromData (savedState (fresh).getData(), savedState (fresh).getSize())
                     .getChildWithName (MidiMapState::type).isValid());

    // Emptied first, so the defaults found below can only come from the restore.
    fresh.getModel().midiLearn().replace ({});
    restoreState (fresh, plainState);
    EXPECT_EQ (fresh.getModel().midiLearn().bindings().all(), defaults);

    learn.bind ({ 9, 3, MidiTargets::fill });
    // A state with bindings of its own wins over the defaults.
    restoreState (fresh, savedState (processor));
    EXPECT_EQ (fresh.getModel().midiLearn().bindings().all(), learn.bindings().all());

    ASSERT_TRUE (BindingDefaults::write ({}));
    EXPECT_TRUE (ZabroProcessor().getModel().midiLearn().bindings().empty());
}

TEST_F (MidiLearnProcessor, BoundControlChangesAllocateAndLockNothing)
{
    for (int cc = 0; cc < MidiTargets::count; ++cc)
        learn.bind ({ cc, 0, cc });
    // Learning is armed too, so its path through the block is measured along with the bound moves.
    learn.startLearning (target ("volume"));

    juce::MidiBuffer midi;
    for (int i = 0; i < 100; ++i)
        midi.addEvent (juce::MidiMessage::controllerEvent (1 + i % 16, i % 40, (i * 37) % 128), i);
    juce::AudioBuffer<float> buffer (2, blockSize);

    const ScopedRealtimeCallCount count;
    // Calls processBlock itself, because the `process` helper builds a buffer and copies the MIDI,
    // and those allocations would be counted. The buffer and events are ready before the counter
    // starts for the same reason.
    processor.processBlock (buffer, midi);
    EXPECT_EQ (count.allocations(), 0u);
    EXPECT_EQ (count.locks(), 0u);
}

// Fill held by a bound CC plays the steps that need fill exactly as the
// latched FILL button does.
TEST (MidiLearnFill, ABoundControlChangeHoldsFillAsTheLatchDoes)
{
    enum class Fill { off, latched, heldByControl };
    // Each call builds a new processor and sets it up the same way, with the CC bound even where
    // it isn't sent, so the renders differ only in what turns fill on.
    const auto play = [] (Fill fill)
    {
        ZabroProcessor processor;
        auto& machine = processor.getModel().drumMachine();
        auto step = PatternBank::Step::on();
        step.condition = StepCondition::fill();
        for (int index = 0; index < PatternBank::defaultLength; index += 4)
            machine.patterns().setStep (0, Drum::snare, index, step);
        machine.setFollowsHost (false);
        machine.sequencer().setPlaying (true);
        machine.live().setFillLatched (fill == Fill::latched);
        processor.getModel().midiLearn().bind ({ 64, 0, MidiTargets::fill });
        processor.prepareToPlay (48000.0, blockSize);

        juce::AudioBuffer<float> out (2, 200 * blockSize), block (2, blockSize);
        for (int b = 0; b < 200; ++b)
        {
            juce::MidiBuffer midi;
            // One control change at the very start must hold fill for the remaining 199 blocks. 64
            // is the lowest value that counts as on.
            if (fill == Fill::heldByControl && b == 0)
                midi.addEvent (juce::MidiMessage::controllerEvent (7, 64, 64), 0);
            processor.processBlock (block, midi);
            for (int ch = 0; ch < 2; ++ch)
                out.copyFrom (ch, b * blockSize, block, ch, 0, blockSize);
        }
        return out;
    };

    const auto same = [] (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
    {
        for (int ch = 0; ch < 2; ++ch)
            if (std::memcmp (a.getReadPointer (ch), b.getReadPointer (ch), sizeof (float) * static_cast<size_t> (a.getNumSamples())) != 0)
                return false;
        return true;
    };
    const auto latched = play (Fill::latched);
    // Shows first that fill changes the sound; if it did not, the next check would pass whatever
    // the control did.
    EXPECT_FALSE (same (play (Fill::off), latched));
    EXPECT_TRUE (same (play (Fill::heldByControl), latched));
}
