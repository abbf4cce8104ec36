#include "PluginEditor.h"
#include "ZoomSetting.h"
#include "app/AppContent.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
    // Points HOME at a folder of the test's own while it lives, so that the
    // editor's settings file is the test's.
    class TemporaryHome
    {
    public:
        TemporaryHome()
        {
            if (const char* home = std::getenv ("HOME"))
                previous = home;
            folder.getFile().createDirectory();
            setenv ("HOME", folder.getFile().getFullPathName().toRawUTF8(), 1);
        }

        ~TemporaryHome()
        {
            if (previous.isNotEmpty())
                setenv ("HOME", previous.toRawUTF8(), 1);
            else
                unsetenv ("HOME");
        }

    private:
        juce::TemporaryFile folder;
        juce::String previous;
    };

    std::unique_ptr<ZabroEditor> openEditor (ZabroProcessor& processor)
    {
        return std::unique_ptr<ZabroEditor> (dynamic_cast<ZabroEditor*> (processor.createEditor()));
    }

    juce::PopupMenu zoomMenu (ZabroEditor& editor)
    {
        juce::PopupMenu menu;
        editor.getPresetBox().addWindowEntries (menu);
        for (juce::PopupMenu::MenuItemIterator items (menu); items.next();)
            if (items.getItem().text == "Zoom" && items.getItem().subMenu != nullptr)
                return *items.getItem().subMenu;
        return {};
    }
}

TEST (ZoomSetting, DefaultKeptInTheEditorsSettingsFileBesideTheApps)
{
    const TemporaryHome home;
    const auto file = ZoomSetting::defaultFile();
    EXPECT_EQ (file.getFullPathName(), juce::File ("~/.config/OSK ZABRO Editor.settings").getFullPathName());
    EXPECT_EQ (ZoomSetting::readDefault(), 100);

    for (int level : ZoomSetting::levels)
    {
        ASSERT_TRUE (ZoomSetting::writeDefault (level));
        EXPECT_EQ (ZoomSetting::readDefault(), level);
    }
}

// A file that holds no level, however damaged, gives 100 %.
TEST (ZoomSetting, DamagedFilesGiveTheUnzoomedWindow)
{
    const juce::TemporaryFile temporary (".settings");
    const auto& file = temporary.getFile();
    const char* contents[] {
        "",
        "\x01\x02not a settings file at all\xff",
        "<?xml version=\"1.0\"?><PROPERTIES><VALUE name=\"zoom\" val=\"15",
        "<?xml version=\"1.0\"?><PROPERTIES><VALUE name=\"zoom\" val=\"137\"/></PROPERTIES>",
        "<?xml version=\"1.0\"?><PROPERTIES><VALUE name=\"zoom\" val=\"150 %\"/></PROPERTIES>",
        "<?xml version=\"1.0\"?><PROPERTIES><VALUE name=\"zoom\" val=\"-150\"/></PROPERTIES>",
        "<?xml version=\"1.0\"?><PROPERTIES><VALUE name=\"zoom\" val=\"1e300\"/></PROPERTIES>",
        "<?xml version=\"1.0\"?><PROPERTIES><VALUE name=\"zoom\"/></PROPERTIES>",
        "<?xml version=\"1.0\"?><OTHER><VALUE name=\"zoom\" val=\"150\"/></OTHER>",
    };
    for (const char* text : contents)
    {
        SCOPED_TRACE (text);
        ASSERT_TRUE (file.replaceWithText (text));
        EXPECT_EQ (ZoomSetting::readDefault (file), 100);
    }

    ASSERT_TRUE (file.replaceWithText ("<?xml version=\"1.0\"?><PROPERTIES><VALUE name=\"zoom\" val=\"175\"/></PROPERTIES>"));
    EXPECT_EQ (ZoomSetting::readDefault (file), 175);
    EXPECT_EQ (ZoomSetting::readDefault (file.getSiblingFile ("missing.settings")), 100);
}

TEST (ZoomSetting, LevelsReadFromText)
{
    const std::pair<const char*, int> cases[] { { "100", 100 }, { "125", 125 }, { "150", 150 }, { "175", 175 }, { "200", 200 },
                                                { "", 0 }, { "0", 0 }, { "120", 0 }, { "1500", 0 }, { "+150", 0 }, { "150%", 0 },
                                                { "0150", 0 }, { "-100", 0 }, { "abc", 0 } };
    for (const auto& [text, level] : cases)
        EXPECT_EQ (ZoomSetting::parseLevel (text).value_or (0), level) << text;

    EXPECT_EQ (ZoomSetting::describeLevels(), "100, 125, 150, 175 or 200");
}

// The window is the unzoomed one scaled: its controls keep their places on
// the backdrop, and the sequencer panel is zoomed with it.
TEST (EditorZoom, WindowSizeFollowsTheZoomWithAndWithoutThePanel)
{
    const TemporaryHome home;
    ZabroProcessor processor;
    auto editor = openEditor (processor);
    ASSERT_EQ (editor->getZoom(), 100);

    const std::tuple<int, int, int> sizes[] { { 125, 875, 900 }, { 150, 1050, 1080 }, { 175, 1225, 1260 }, { 200, 1400, 1440 }, { 100, 700, 720 } };
    for (const auto& [zoom, width, height] : sizes)
    {
        SCOPED_TRACE (zoom);
        editor->setZoom (zoom);
        EXPECT_EQ (editor->getZoom(), zoom);
        EXPECT_EQ (editor->getWidth(), width);
        EXPECT_EQ (editor->getHeight(), height);
        EXPECT_EQ (editor->getBackdrop().getBoundsInParent(), juce::Rectangle<int> (0, 0, width, height));
        EXPECT_EQ (editor->getPresetBox().getBounds(), juce::Rectangle<int> (526, 32, 152, 28));
    }

    editor->setZoom (150);
    editor->getSequencerSwitch().setToggleState (true, juce::sendNotificationSync);
    EXPECT_EQ (editor->getWidth(), 1890);
    EXPECT_EQ (editor->getHeight(), 1080);
    ASSERT_NE (editor->getSequencerPanel(), nullptr);
    EXPECT_EQ (editor->getBackdrop().getLocalArea (editor->getSequencerPanel(), editor->getSequencerPanel()->getLocalBounds()),
               juce::Rectangle<int> (700, 0, 560, 720));

    editor->getSequencerSwitch().setToggleState (false, juce::sendNotificationSync);
    EXPECT_EQ (editor->getWidth(), 1050);
    EXPECT_EQ (ZoomSetting::readDefault(), 100) << "a window's own zoom is not the default";
}

// The zoom chosen from the program box's list becomes the default that the
// next window opens with.
TEST (EditorZoom, ChosenFromTheProgramListAndKeptForTheNextWindow)
{
    const TemporaryHome home;
    ZabroProcessor processor;
    auto editor = openEditor (processor);

    const auto menu = zoomMenu (*editor);
    std::vector<juce::String> texts;
    std::function<void()> choose175;
    for (juce::PopupMenu::MenuItemIterator items (menu); items.next();)
    {
        const auto& item = items.getItem();
        texts.push_back (item.text);
        EXPECT_EQ (item.isTicked, item.text == "100 %") << item.text;
        if (item.text == "175 %")
            choose175 = item.action;
    }
    EXPECT_EQ (texts, (std::vector<juce::String> { "100 %", "125 %", "150 %", "175 %", "200 %" }));
    ASSERT_NE (choose175, nullptr);

    choose175();
    EXPECT_EQ (editor->getZoom(), 175);
    EXPECT_EQ (editor->getWidth(), 1225);
    EXPECT_EQ (ZoomSetting::readDefault(), 175);
    EXPECT_EQ (processor.getCurrentProgram(), 0) << "choosing a zoom chooses no program";
    EXPECT_EQ (editor->getPresetBox().getSelectedId(), 1);

    editor.reset();
    editor = openEditor (processor);
    EXPECT_EQ (editor->getZoom(), 175);
    EXPECT_EQ (editor->getWidth(), 1225);
    EXPECT_EQ (editor->getHeight(), 1260);
}

TEST (EditorZoom, LevelsThatDoNotFitTheWorkAreaAreOfferedDisabled)
{
    const juce::Rectangle<int> workArea (0, 24, 1280, 1000);
    const std::tuple<juce::Rectangle<int>, int, int, bool> cases[] {
        { { 700, 720 }, 100, 125, true },     // 875 x 900
        { { 700, 720 }, 100, 150, false },    // 1080 high
        { { 1050, 1080 }, 150, 125, true },   // shrinks back
        { { 1260, 720 }, 100, 125, false },   // 1575 wide with the panel
        { { 1400, 1440 }, 200, 100, true },
    };
    for (const auto& [window, from, to, fits] : cases)
        EXPECT_EQ (ZabroEditor::fitsWorkArea (window, from, to, workArea), fits) << window.toString() << " " << from << " -> " << to;
}

// The app's panel is zoomed with its editor and sits at its right edge.
TEST (EditorZoom, TheAppsPanelZoomsWithTheEditor)
{
    const TemporaryHome home;
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Standalone);
    ZabroProcessor processor;
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);

    AppContent content (processor, processor.getDrumMachine(), {});
    EXPECT_EQ (content.getWidth(), 1260);
    EXPECT_EQ (content.getHeight(), 720);

    content.getEditor().setZoom (200);
    EXPECT_EQ (content.getWidth(), 2520);
    EXPECT_EQ (content.getHeight(), 1440);
    EXPECT_EQ (content.getLocalArea (&content.getPanel(), content.getPanel().getLocalBounds()), juce::Rectangle<int> (1400, 0, 1120, 1440));
}
