#include "../support/KitTestSupport.h"
#include "MouseGestures.h"
#include "Params.h"
#include "PluginProcessor.h"
#include "model/EditHistory.h"
#include "ui/SequencerPanel.h"

#include <gtest/gtest.h>

// Undo and redo of the panel's edits, of kit loads and of the app's knobs.
namespace
{
    PatternSet patternsOf (ZabroProcessor& processor)
    {
        return processor.getModel().drumMachine().snapshot();
    }

    juce::RangedAudioParameter& parameter (ZabroProcessor& processor, const juce::String& id)
    {
        return *processor.apvts.getParameter (id);
    }

    void turn (juce::RangedAudioParameter& knob, float value)
    {
        knob.beginChangeGesture();
        knob.setValueNotifyingHost (value);
        knob.endChangeGesture();
    }
}

// Every edit steps back and forth, SONG switched with it; a new edit forgets
// what could be redone; the parameters stay with the host unless the step
// set them.
TEST (EditHistory, EditsStepBackAndForthAndLeaveTheKnobsToTheHost)
{
    ZabroProcessor processor;
    auto& machine = processor.getModel().drumMachine();
    auto& history = processor.getModel().editHistory();
    auto& bank = machine.patterns();
    const auto fresh = patternsOf (processor);

    bank.setStep (0, Drum::kick, 0, Step::accent());
    history.recordEdit();
    const auto oneStep = patternsOf (processor);
    bank.setRowLength (0, Drum::rim, 5);
    machine.live().setMuted (Drum::snare, true);
    history.recordEdit();
    const auto twoEdits = patternsOf (processor);
    history.recordEdit();   // nothing changed: no step
    machine.sequencer().setSongOn (true);
    history.recordEdit();

    auto& drive = parameter (processor, Params::drive);
    turn (drive, 0.9f);     // a knob: the host's to undo

    ASSERT_TRUE (history.undo());
    EXPECT_FALSE (machine.sequencer().isSongOn());
    EXPECT_TRUE (machine.live().isMuted (Drum::snare));
    ASSERT_TRUE (history.undo());
    EXPECT_TRUE (patternsOf (processor) == oneStep);
    EXPECT_FALSE (machine.live().isMuted (Drum::snare));
    ASSERT_TRUE (history.undo());
    EXPECT_TRUE (patternsOf (processor) == fresh);
    EXPECT_FALSE (history.undo());
    EXPECT_FLOAT_EQ (drive.getValue(), 0.9f);

    ASSERT_TRUE (history.redo());
    ASSERT_TRUE (history.redo());
    EXPECT_TRUE (patternsOf (processor) == twoEdits);
    EXPECT_TRUE (machine.live().isMuted (Drum::snare));
    EXPECT_FALSE (machine.sequencer().isSongOn());
    ASSERT_TRUE (history.redo());
    EXPECT_TRUE (machine.sequencer().isSongOn());
    EXPECT_FALSE (history.redo());

    ASSERT_TRUE (history.undo());
    bank.clear (0);
    history.recordEdit();
    EXPECT_FALSE (history.canRedo());
}

// A kit load is one step of its parameters and patterns together.
TEST (EditHistory, AKitLoadIsOneStepOfItsValuesAndPatterns)
{
    ZabroProcessor processor;
    auto& model = processor.getModel();
    const auto before = patternsOf (processor);
    auto& kickLevel = parameter (processor, Params::levelID (Drum::kick));
    const float levelBefore = kickLevel.getValue();

    const auto kit = kits::exampleKit();
    model.loadKit (kit, true);
    const float levelAfter = kickLevel.getValue();
    ASSERT_NE (levelAfter, levelBefore);
    ASSERT_TRUE (patternsOf (processor) == *kit.patterns);

    ASSERT_TRUE (model.editHistory().undo());
    EXPECT_TRUE (patternsOf (processor) == before);
    EXPECT_FLOAT_EQ (kickLevel.getValue(), levelBefore);

    ASSERT_TRUE (model.editHistory().redo());
    EXPECT_TRUE (patternsOf (processor) == *kit.patterns);
    EXPECT_FLOAT_EQ (kickLevel.getValue(), levelAfter);
}

// In the app every knob's gesture is a step, and a kit load stays one step.
TEST (EditHistory, TheAppsKnobGesturesAreSteps)
{
    ZabroProcessor processor;
    auto& history = processor.getModel().editHistory();
    history.followParameterGestures();
    auto& decay = parameter (processor, Params::decayID (Drum::tom));
    const float start = decay.getValue();

    turn (decay, 0.2f);
    turn (decay, 0.7f);
    processor.getModel().loadKit (kits::exampleKit ("Kit", false), false);
    ASSERT_TRUE (history.undo());
    EXPECT_FLOAT_EQ (decay.getValue(), 0.7f);
    ASSERT_TRUE (history.undo());
    EXPECT_FLOAT_EQ (decay.getValue(), 0.2f);
    ASSERT_TRUE (history.undo());
    EXPECT_FLOAT_EQ (decay.getValue(), start);
    EXPECT_FALSE (history.undo());
    ASSERT_TRUE (history.redo());
    EXPECT_FLOAT_EQ (decay.getValue(), 0.2f);
}

// At most the last 100 edits are kept; a state restored by the host forgets
// them all, and the edit after it goes back to it.
TEST (EditHistory, KeepsTheLastHundredEditsUntilTheStateIsReplaced)
{
    ZabroProcessor processor;
    auto& bank = processor.getModel().drumMachine().patterns();
    auto& history = processor.getModel().editHistory();
    for (int edit = 1; edit <= EditHistory::depth + 20; ++edit)
    {
        bank.setLength (0, 1 + edit % 64);
        bank.setSeed (0, edit);
        history.recordEdit();
    }

    int undone = 0;
    while (history.undo())
        ++undone;
    EXPECT_EQ (undone, EditHistory::depth);
    EXPECT_EQ (bank.seed (0), 20);

    juce::MemoryBlock state;
    processor.getStateInformation (state);
    history.redo();
    processor.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
    EXPECT_FALSE (history.canUndo());
    EXPECT_FALSE (history.canRedo());
    EXPECT_FALSE (history.undo());

    // The first edit after it goes back to the state restored.
    const auto restored = bank.seed (0);
    bank.setSeed (0, 999);
    history.recordEdit();
    ASSERT_TRUE (history.undo());
    EXPECT_EQ (bank.seed (0), restored);
}

// The panel's UNDO and REDO, and the keys in the plug-in's window, step
// through its edits, and each step reaches the state as an edit does.
TEST (SequencerPanel, UndoAndRedoByButtonAndKey)
{
    ZabroProcessor processor;
    auto& model = processor.getModel();
    SequencerPanel panel (model.drumMachine(), SequencerPanel::Options { true, {}, &model.editHistory() });
    int changes = 0;
    panel.onChange = [&] { ++changes; };

    auto& grid = panel.getGrid();
    gestures::click (grid, grid.cellBounds (Drum::clap, 3).getCentre());
    ASSERT_TRUE (model.drumMachine().patterns().step (0, Drum::clap, 3).isOn());

    ASSERT_TRUE (panel.getUndoButton().onClick != nullptr);
    panel.getUndoButton().onClick();
    EXPECT_FALSE (model.drumMachine().patterns().step (0, Drum::clap, 3).isOn());
    EXPECT_EQ (changes, 2);

    const juce::KeyPress redo ('z', juce::ModifierKeys::commandModifier | juce::ModifierKeys::shiftModifier, 0);
    const juce::KeyPress undo ('z', juce::ModifierKeys::commandModifier, 0);
    const juce::KeyPress redoToo ('y', juce::ModifierKeys::commandModifier, 0);
    EXPECT_TRUE (panel.perform (UndoKeys::of (redo)));
    EXPECT_TRUE (model.drumMachine().patterns().step (0, Drum::clap, 3).isOn());
    EXPECT_TRUE (panel.perform (UndoKeys::of (undo)));
    EXPECT_TRUE (panel.perform (UndoKeys::of (redoToo)));
    EXPECT_TRUE (model.drumMachine().patterns().step (0, Drum::clap, 3).isOn());
    EXPECT_FALSE (panel.perform (UndoKeys::of (redo)));
    EXPECT_FALSE (panel.perform (UndoKeys::of (juce::KeyPress ('z'))));
    EXPECT_EQ (UndoKeys::of (juce::KeyPress ('z', juce::ModifierKeys::commandModifier | juce::ModifierKeys::altModifier, 0)), UndoKeys::Action::none);
}
