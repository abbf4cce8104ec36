#include "HostedPlugin.h"
#include "HostPlatform.h"

#include <gtest/gtest.h>

// The sequencer panel in the hosted editor, clicked through the window system
// as a user clicks: the header's switch opens it and the host's window grows
// to hold it, a step clicked in it reaches the saved state, and the switch
// closes it again.
namespace
{
    constexpr int editorWidth = 700, panelWidth = 560, height = 720;

    // The first step of the kick's row: the panel lies right of the editor,
    // its grid 20 pixels in and 140 down, its cells after 64 pixels of labels.
    constexpr int firstKickStepX = editorWidth + 20 + 64 + 12, firstKickStepY = 140 + 20;

    // The kick's row of pattern A in the state the plug-in saves; empty
    // while the state has no patterns.
    juce::String savedKickRow (juce::AudioPluginInstance& plugin)
    {
        const auto bytes = host::componentState (plugin);
        const auto sequencer = juce::ValueTree::readFromData (bytes.getData(), bytes.getSize()).getChildWithName ("SEQUENCER");
        return juce::JSON::parse (sequencer["patterns"].toString())["patterns"][0]["kick"].toString();
    }

    bool hasSize (const juce::Component& component, int width)
    {
        return component.getWidth() == width && component.getHeight() == height;
    }
}

TEST (HostEditor, SequencerPanelOpensFromTheHeaderAndTheWindowFollows)
{
    const auto plugin = host::createPreparedInstance();
    ASSERT_NE (plugin, nullptr);
    std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);

    {
        const host::EditorWindow window (*editor);
        ASSERT_TRUE (window.waitUntilDrawn());
        EXPECT_TRUE (hasSize (window, editorWidth));

        ASSERT_TRUE (window.clickSequencerSwitch());
        ASSERT_TRUE (host::pumpUntil ([&] { return hasSize (*editor, editorWidth + panelWidth) && hasSize (window, editorWidth + panelWidth); },
                                      std::chrono::seconds (30)))
            << editor->getWidth() << " x " << editor->getHeight();

        // The whole window is drawn: the panel's grid as well as the editor.
        EXPECT_TRUE (host::pumpUntil ([&] { return countDistinctColours (window.nativeWindow(), editorWidth, 0, panelWidth, height) > 20; },
                                      std::chrono::seconds (30)));

        ASSERT_TRUE (clickAt (window.nativeWindow(), firstKickStepX, firstKickStepY));
        EXPECT_TRUE (host::pumpUntil ([&] { return savedKickRow (*plugin).startsWith ("x"); }, std::chrono::seconds (30)))
            << savedKickRow (*plugin);

        ASSERT_TRUE (window.clickSequencerSwitch());
        EXPECT_TRUE (host::pumpUntil ([&] { return hasSize (*editor, editorWidth) && hasSize (window, editorWidth); }, std::chrono::seconds (30)))
            << editor->getWidth() << " x " << editor->getHeight();
    }

    editor.reset();
    EXPECT_EQ (unexpectedDisplayErrorCount(), 0);
}
