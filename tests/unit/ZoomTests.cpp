#include "../support/TemporaryHome.h"
#include "PluginEditor.h"
#include "PluginProcessor.h"
#include "ui/ZoomSetting.h"
#include "app/AppContent.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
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

    // Menus and text boxes opened from the window take its scale from there.
    editor->setZoom (150);
    EXPECT_FLOAT_EQ (juce::Component::getApproximateScaleFactorForComponent (&editor->getPresetBox()), 1.5f);
    EXPECT_FLOAT_EQ (juce::Component::getApproximateScaleFactorForComponent (&editor->getVolumeKnob().getSlider()), 1.5f);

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

    AppContent content (processor, processor.getModel(), {});
    EXPECT_EQ (content.getWidth(), 1260);
    EXPECT_EQ (content.getHeight(), 720);

    content.getEditor().setZoom (200);
    EXPECT_EQ (content.getWidth(), 2520);
    EXPECT_EQ (content.getHeight(), 1440);
    EXPECT_EQ (content.getLocalArea (&content.getPanel(), content.getPanel().getLocalBounds()), juce::Rectangle<int> (1400, 0, 1120, 1440));
}

namespace
{
    juce::Image snapshot (juce::Component& component)
    {
        return component.createComponentSnapshot (component.getLocalBounds(), true, 1.0f);
    }

    // The picture at twice the size, each 2 x 2 block averaged to one pixel.
    juce::Image halved (const juce::Image& image)
    {
        juce::Image result (juce::Image::RGB, image.getWidth() / 2, image.getHeight() / 2, false);
        for (int y = 0; y < result.getHeight(); ++y)
            for (int x = 0; x < result.getWidth(); ++x)
            {
                int sums[3] {};
                for (int dy = 0; dy < 2; ++dy)
                    for (int dx = 0; dx < 2; ++dx)
                    {
                        const auto pixel = image.getPixelAt (2 * x + dx, 2 * y + dy);
                        sums[0] += pixel.getRed();
                        sums[1] += pixel.getGreen();
                        sums[2] += pixel.getBlue();
                    }
                result.setPixelAt (x, y, juce::Colour (static_cast<juce::uint8> (sums[0] / 4), static_cast<juce::uint8> (sums[1] / 4),
                                                       static_cast<juce::uint8> (sums[2] / 4)));
            }
        return result;
    }

    // The mean difference of two pictures of one size, in levels per channel,
    // over the square of the given size where they differ most: a part
    // missing or moved shows however small it is beside the whole window.
    double worstMeanDifference (const juce::Image& a, const juce::Image& b, int square = 24)
    {
        double worst = 0.0;
        for (int top = 0; top + square <= a.getHeight(); top += square / 2)
            for (int left = 0; left + square <= a.getWidth(); left += square / 2)
            {
                double total = 0.0;
                for (int y = top; y < top + square; ++y)
                    for (int x = left; x < left + square; ++x)
                    {
                        const auto p = a.getPixelAt (x, y);
                        const auto q = b.getPixelAt (x, y);
                        total += std::abs (p.getRed() - q.getRed()) + std::abs (p.getGreen() - q.getGreen())
                               + std::abs (p.getBlue() - q.getBlue());
                    }
                worst = std::max (worst, total / (3.0 * square * square));
            }
        return worst;
    }
}

// At 200 % the window is drawn anew at twice the size: brought back down to
// 100 % it is close to the picture drawn at 100 %, everywhere. A control
// left out, moved or blurred costs far more than the bound.
TEST (EditorZoom, TwiceTheSizeBroughtBackDownMatchesTheUnzoomedPicture)
{
    const TemporaryHome home;
    ZabroProcessor processor;
    auto editor = openEditor (processor);

    const auto unzoomed = snapshot (*editor);
    editor->setZoom (200);
    const auto zoomed = snapshot (*editor);
    ASSERT_EQ (zoomed.getWidth(), 1400);
    ASSERT_EQ (zoomed.getHeight(), 1440);

    // Text is hinted anew at each size: drawn at 200 % and halved, the
    // worst square of 24 pixels differs by about 13 levels; a knob left
    // out, moved by 12 pixels, or the picture blurred, by 27 to 41.
    constexpr double bound = 20.0;
    const double difference = worstMeanDifference (halved (zoomed), unzoomed);
    std::cout << "largest mean difference of the 200 % picture halved: " << difference << " levels\n";
    EXPECT_LT (difference, bound);

    // The same comparison, with one knob missing, moved, or the picture blurred.
    editor->getRow (6).decay->setVisible (false);
    EXPECT_GT (worstMeanDifference (halved (snapshot (*editor)), unzoomed), bound);
    editor->getRow (6).decay->setVisible (true);

    editor->getDriveKnob().setTopLeftPosition (editor->getDriveKnob().getPosition() + juce::Point<int> (12, 0));
    EXPECT_GT (worstMeanDifference (halved (snapshot (*editor)), unzoomed), bound);

    editor->setZoom (100);
    const auto blurred = unzoomed.rescaled (350, 360).rescaled (700, 720);
    EXPECT_GT (worstMeanDifference (blurred, unzoomed), bound);
}

TEST (EditorZoom, PicturesAtEveryLevelHaveTheZoomedSize)
{
    const TemporaryHome home;
    ZabroProcessor processor;
    processor.getModel().drumMachine().setPanelOpen (true);
    auto editor = openEditor (processor);

    for (int level : ZoomSetting::levels)
    {
        editor->setZoom (level);
        const auto picture = snapshot (*editor);
        EXPECT_EQ (picture.getWidth(), (700 + 560) * level / 100) << level;
        EXPECT_EQ (picture.getHeight(), 720 * level / 100) << level;
        // The panel's far corner is painted, not left empty.
        EXPECT_NE (picture.getPixelAt (picture.getWidth() - 2, picture.getHeight() - 2).getARGB(), 0u) << level;
    }
}
