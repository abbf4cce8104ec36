/*
 * Opens the plug-in's editor without a host and checks what a user would see and touch: positions,
 * texts, knobs tied to parameters, presets, painted pixels and the sequencer panel. The layout
 * test is pure arithmetic on a rectangle; the others build a processor first and an editor on it,
 * then drive the controls directly and read the result from the processor or the component tree.
 * State that has to survive the window, such as the open panel, lives in the processor's model, so
 * some tests close the editor and open another on the same processor.
 */
#include "PluginEditor.h"
#include "ui/SequencerPanel.h"
#include "ProcessorTestSupport.h"
#include "ui/EditorLayout.h"
#include "Params.h"
#include "ui/Theme.h"

#include <gtest/gtest.h>

namespace
{
    // The caller owns the editor. Each test declares its processor first, so that the editor,
    // destroyed in reverse order, goes before the processor it refers to. The cast gives null if
    // createEditor returns another type.
    std::unique_ptr<ZabroEditor> openEditor (ZabroProcessor& processor)
    {
        return std::unique_ptr<ZabroEditor> (dynamic_cast<ZabroEditor*> (processor.createEditor()));
    }
}

TEST (EditorLayout, BoundsAtTheFixedSize)
{
    // The numbers fit together: the three knob columns are 182 wide with gaps of 8, from 114 to
    // 676. The last of seven rows ends at 83 + 75 * 6 + 69 = 602, ten pixels above the bottom
    // knobs at 612.
    const auto layout = EditorLayout::compute ({ 0, 0, 700, 720 });

    EXPECT_EQ (layout.presetBox, juce::Rectangle<int> (526, 32, 152, 28));
    EXPECT_EQ (layout.outputMeter, juce::Rectangle<int> (466, 24, 52, 44));
    EXPECT_EQ (layout.driveKnob, juce::Rectangle<int> (24, 612, 88, 84));
    EXPECT_EQ (layout.volumeKnob, juce::Rectangle<int> (124, 612, 88, 84));
    EXPECT_EQ (layout.sequencerSwitch, juce::Rectangle<int> (346, 32, 112, 28));

    for (int i = 0; i < Drum::numVoices; ++i)
    {
        const auto& row = layout.rows[static_cast<size_t> (i)];
        // Adds the row's index to a failure, since the four checks below read the same for each
        // row.
        SCOPED_TRACE (i);
        EXPECT_EQ (row.trigger, juce::Rectangle<int> (22, 93 + 75 * i, 84, 49));
        EXPECT_EQ (row.level, juce::Rectangle<int> (114, 83 + 75 * i, 182, 69));
        EXPECT_EQ (row.tune, juce::Rectangle<int> (304, 83 + 75 * i, 182, 69));
        EXPECT_EQ (row.decay, juce::Rectangle<int> (494, 83 + 75 * i, 182, 69));
    }
}

TEST (Editor, ChildrenTextsAndParametersInOrder)
{
    ZabroProcessor processor;
    auto editor = openEditor (processor);
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getWidth(), 700);
    EXPECT_EQ (editor->getHeight(), 720);
    EXPECT_FALSE (editor->isResizable());

    // Child order is also painting order in JUCE: a later child is drawn over an earlier one. The
    // learn outlines come last and so lie above the controls.
    std::vector<juce::Component*> expectedOrder;
    const char* names[] { "KICK", "SNARE", "CLAP", "C.HAT", "O.HAT", "TOM", "RIM" };
    for (int v = 0; v < Drum::numVoices; ++v)
    {
        auto& row = editor->getRow (v);
        EXPECT_EQ (row.trigger.getButtonText(), names[v]);
        expectedOrder.insert (expectedOrder.end(), { &row.trigger, row.level.get(), row.tune.get(), row.decay.get() });

        // A knob shows its own parameter: moving the parameter moves the knob.
        const std::pair<osk::ui::LabeledKnob*, juce::String> knobs[] { { row.level.get(), Params::levelID (v) },
                                                                       { row.tune.get(), Params::tuneID (v) },
                                                                       { row.decay.get(), Params::decayID (v) } };
        for (const auto& [knob, id] : knobs)
        {
            setPlainValue (processor, id, 0.123f);
            // The slider holds a double and the parameter a float, hence a tolerance instead of
            // equality.
            EXPECT_NEAR (knob->getSlider().getValue(), 0.123, 1.0e-6) << id;
        }
    }
    expectedOrder.insert (expectedOrder.end(), { &editor->getDriveKnob(), &editor->getVolumeKnob(), &editor->getPresetBox(),
                                                 &editor->getKitBrowser().getPreviousButton(), &editor->getKitBrowser().getNextButton(), &editor->getOutputMeter(),
                                                 &editor->getSequencerSwitch(), &editor->getLearnOutlines() });

    // The controls sit on the backdrop, which the editor zooms as a whole.
    ASSERT_EQ (editor->getNumChildComponents(), 1);
    auto& backdrop = editor->getBackdrop();
    EXPECT_EQ (editor->getChildComponent (0), &backdrop);
    // Seven rows of four controls and eight more make 36. The assertion stops the test on a
    // different count, so the loop below compares two lists of equal length.
    ASSERT_EQ (backdrop.getNumChildComponents(), static_cast<int> (expectedOrder.size()));
    for (size_t i = 0; i < expectedOrder.size(); ++i)
        EXPECT_EQ (backdrop.getChildComponent (static_cast<int> (i)), expectedOrder[i]) << "child " << i;

    EXPECT_EQ (editor->getRow (3).level->getLabel().getText(), "LEVEL");
    EXPECT_EQ (editor->getRow (3).decay->getLabel().getText(), "DECAY");
    EXPECT_EQ (editor->getDriveKnob().getLabel().getText(), "DRIVE");
    // Formats a value passed in, so the check doesn't depend on where the knob stands.
    EXPECT_EQ (editor->getVolumeKnob().getSlider().getTextFromValue (-6.0), "-6.0 dB");
    EXPECT_EQ (editor->getRow (0).trigger.getBounds(), juce::Rectangle<int> (22, 93, 84, 49));
}

TEST (Editor, ClickingATriggerRequestsOneAudition)
{
    // A click only leaves a number in the voice's pending slot, 100 here, and 0 means no request.
    // The next processBlock takes it up and sets the slot back to 0.
    ZabroProcessor processor;
    auto editor = openEditor (processor);

    editor->getRow (1).trigger.onClick();
    EXPECT_EQ (processor.pendingTrigger (1).load(), 100);
    EXPECT_EQ (processor.pendingTrigger (0).load(), 0);

    // The second click arrives while the first is still pending. Both have to be gone after a
    // single block.
    editor->getRow (1).trigger.onClick();

    juce::AudioBuffer<float> buffer (2, 64);
    juce::MidiBuffer midi;
    processor.prepareToPlay (48000.0, 64);
    // The MIDI buffer is empty, so the sound expected below comes from the clicks. They were made
    // before prepareToPlay and have to survive it.
    processor.processBlock (buffer, midi);
    EXPECT_EQ (processor.pendingTrigger (1).load(), 0);
    EXPECT_GT (buffer.getMagnitude (0, 64), 0.0f);
}

TEST (Editor, PresetSelectorShowsTheCurrentProgramWithoutChangingIt)
{
    ZabroProcessor processor;
    processor.setCurrentProgram (3);
    // Moves one value away from the program. If opening the editor selected the program again,
    // this 0.9 would be overwritten and the check below would show it.
    setPlainValue (processor, "kick_tune", 0.9f);

    auto editor = openEditor (processor);
    auto& box = editor->getPresetBox();

    EXPECT_EQ (box.getNumItems(), 4);
    EXPECT_EQ (box.getItemText (0), "808 Kit");
    // Item ids are one above program numbers, because a JUCE combo box uses id 0 for no selection:
    // program 3 has id 4, and id 2 chosen below gives program 1.
    EXPECT_EQ (box.getSelectedId(), 4);
    EXPECT_EQ (box.getText(), "Tight & Dry");
    EXPECT_EQ (processor.getCurrentProgram(), 3);
    EXPECT_FLOAT_EQ (plainValue (processor, "kick_tune"), 0.9f) << "opening the window chose the program again";

    box.setSelectedId (2, juce::sendNotificationSync);
    EXPECT_EQ (processor.getCurrentProgram(), 1);
    EXPECT_NE (plainValue (processor, "kick_tune"), 0.9f) << "the program's values were not set";
}

TEST (Editor, PaintsBackgroundGlowAndHeader)
{
    ZabroProcessor processor;
    auto editor = openEditor (processor);
    const auto& theme = osk::ui::mutableTheme();

    const auto image = editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);
    // An alpha of 0x1A is 26 of 255, so the glow's centre is about a tenth secondary colour over
    // the background.
    const auto glow = theme.background.overlaidWith (theme.secondary.withAlpha (static_cast<juce::uint8> (0x1A)));

    // The renderer's gradient table rounds premultiplied colours: allow a few levels.
    const auto atGlowCentre = image.getPixelAt (350, 120);
    EXPECT_NEAR (atGlowCentre.getRed(), glow.getRed(), 3);
    EXPECT_NEAR (atGlowCentre.getGreen(), glow.getGreen(), 3);
    EXPECT_NEAR (atGlowCentre.getBlue(), glow.getBlue(), 3);
    // Being near the expected colour would prove little if the glow were hardly visible, so green
    // must also stand clearly above the plain background.
    EXPECT_GT (atGlowCentre.getGreen(), theme.background.getGreen() + 10);
    // Both points lie outside the glow, where nothing is blended, so the colour has to match
    // exactly.
    EXPECT_EQ (image.getPixelAt (350, 560).getARGB(), 0xFF0C0C0Eu);
    EXPECT_EQ (image.getPixelAt (10, 700).getARGB(), 0xFF0C0C0Eu);

    // The title is drawn in the header's left part, in the text colour.
    int titlePixels = 0;
    for (int y = 28; y < 58; ++y)
        for (int x = 20; x < 120; ++x)
            if (image.getPixelAt (x, y).getBrightness() > 0.6f)
                ++titlePixels;
    // The area scanned has 30 * 100 = 3000 pixels. The background's brightness is about 0.05, far
    // below the 0.6 limit, so only drawn text can be counted.
    EXPECT_GT (titlePixels, 50);
}

// The header's switch opens the sequencer panel to the right: the window grows
// to hold it, the processor keeps it open for the next editor and the host
// learns that the state changed; closed, the window is 700 x 720 again.
TEST (Editor, SequencerSwitchOpensThePanelBesideTheWindow)
{
    ZabroProcessor processor;
    auto editor = openEditor (processor);
    auto& toggle = editor->getSequencerSwitch();
    EXPECT_EQ (toggle.getButtonText(), "SEQUENCER");
    EXPECT_EQ (editor->getSequencerPanel(), nullptr);

    // The synchronous notification runs the switch's handler before the call returns, so the panel
    // can be checked on the next line.
    toggle.setToggleState (true, juce::sendNotificationSync);
    ASSERT_NE (editor->getSequencerPanel(), nullptr);
    EXPECT_EQ (editor->getWidth(), 700 + SequencerPanel::width);
    EXPECT_EQ (editor->getHeight(), 720);
    EXPECT_EQ (editor->getSequencerPanel()->getBounds(), juce::Rectangle<int> (700, 0, SequencerPanel::width, 720));
    // The same bounds as in the layout test at 700 x 720: the controls must not spread into the
    // width added for the panel.
    EXPECT_EQ (editor->getPresetBox().getBounds(), juce::Rectangle<int> (526, 32, 152, 28));
    EXPECT_TRUE (processor.getModel().drumMachine().isPanelOpen());

    // Closes the old editor before the new one is made. A plain assignment would create the second
    // while the first was still open. From here on the reference toggle is dangling, so the switch
    // is fetched again from the new editor.
    editor.reset();
    editor = openEditor (processor);
    EXPECT_NE (editor->getSequencerPanel(), nullptr);
    EXPECT_TRUE (editor->getSequencerSwitch().getToggleState());
    EXPECT_EQ (editor->getWidth(), 700 + SequencerPanel::width);

    editor->getSequencerSwitch().setToggleState (false, juce::sendNotificationSync);
    EXPECT_EQ (editor->getSequencerPanel(), nullptr);
    EXPECT_EQ (editor->getWidth(), 700);
    EXPECT_EQ (editor->getHeight(), 720);
    EXPECT_FALSE (processor.getModel().drumMachine().isPanelOpen());
}

// The app shows its own panel beside the editor: its editor has no switch.
TEST (Editor, TheAppsEditorHasNoSequencerSwitch)
{
    // The type is read when a processor is constructed, so it must be set before that and put back
    // right after; otherwise processors made later would also take themselves for the app's.
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Standalone);
    ZabroProcessor processor;
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    auto editor = openEditor (processor);
    EXPECT_FALSE (editor->getSequencerSwitch().isVisible());
    // An index of -1 means that the switch was not added to the backdrop at all, rather than added
    // and hidden.
    EXPECT_EQ (editor->getBackdrop().getIndexOfChildComponent (&editor->getSequencerSwitch()), -1);
}

TEST (Editor, OpeningAndClosingRepeatedlyLeavesNoComponentsBehind)
{
    ZabroProcessor processor;
    // Counts top-level components on the desktop, such as windows and pop-ups, not the children
    // inside an editor. Compared with a count taken beforehand, the test doesn't depend on what is
    // already there.
    const int before = juce::Desktop::getInstance().getNumComponents();

    for (int i = 0; i < 100; ++i)
    {
        auto editor = openEditor (processor);
        editor->getRow (i % 7).trigger.onClick();
    }

    EXPECT_EQ (juce::Desktop::getInstance().getNumComponents(), before);
    EXPECT_EQ (processor.getActiveEditor(), nullptr);
}
