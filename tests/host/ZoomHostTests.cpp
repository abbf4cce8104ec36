#include "HostedPlugin.h"
#include "HostPlatform.h"

#include "ui/EditorLayout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

// The hosted editor's size and drawing under the host's display scale and the
// user's own zoom. A host tells a VST3 editor its display scale through
// IPlugViewContentScaleSupport (JUCE's host does so from setScaleFactor); the
// plug-in answers with IPlugFrame::resizeView, and JUCE's host sizes its
// editor component to that size divided by the display's own scale, which is
// 1 here: the host's component, the host's window and the plug-in's own X
// window inside it are then all round (700 x zoom x scale) by
// round (720 x zoom x scale) pixels, and the plug-in draws all of it.
namespace
{
    constexpr int unzoomedWidth = 700, unzoomedHeight = 720;
    constexpr std::uint32_t background = 0xFF0C0C0Eu;
    // Generous bounds for what never happens, kept short enough together for
    // a failing run to report all it saw before the test's time runs out.
    constexpr auto sizePatience = std::chrono::seconds (20);
    constexpr auto drawingPatience = std::chrono::seconds (15);

    enum class Plugin { zabro, multi };

    // When the host tells the editor its scale: before showing it, while it is
    // shown, or while it is shown after first telling it another scale.
    enum class Scaling { beforeShown, whileShown, changedWhileShown };

    struct ZoomCase
    {
        double scale;
        int zoom;
        Scaling scaling;
    };

    const ZoomCase cases[] {
        { 1.0, 150, Scaling::beforeShown },
        { 1.0, 200, Scaling::beforeShown },
        { 1.5, 100, Scaling::beforeShown },
        { 1.5, 125, Scaling::beforeShown },
        { 2.0, 100, Scaling::beforeShown },
        { 2.0, 150, Scaling::beforeShown },
        { 1.5, 125, Scaling::whileShown },
        { 2.0, 100, Scaling::whileShown },
        { 1.5, 100, Scaling::changedWhileShown },
    };

    // The scale the host first gives when it changes it while the editor is shown.
    constexpr double firstScale = 2.0;

    using Param = std::tuple<Plugin, ZoomCase>;

    std::string caseName (const ::testing::TestParamInfo<Param>& info)
    {
        const auto& [plugin, zoomCase] = info.param;
        const char* scalings[] { "ScaledBeforeShown", "ScaledWhileShown", "RescaledWhileShown" };
        std::ostringstream name;
        name << (plugin == Plugin::zabro ? "Zabro" : "ZabroMulti")
             << "_Scale" << std::lround (zoomCase.scale * 100.0)
             << "_Zoom" << zoomCase.zoom;
        if (std::lround (zoomCase.scale * 100.0) != 100)
            name << "_" << scalings[static_cast<int> (zoomCase.scaling)];
        return name.str();
    }

    int expectedLength (int unzoomed, const ZoomCase& zoomCase)
    {
        return static_cast<int> (std::lround (unzoomed * zoomCase.zoom / 100.0 * zoomCase.scale));
    }

    juce::Rectangle<int> scaled (juce::Rectangle<int> unzoomed, double factor)
    {
        return unzoomed.toDouble().transformedBy (juce::AffineTransform::scale (static_cast<float> (factor)))
                   .getSmallestIntegerContainer();
    }

    // The plug-in's own window: the one inside the window the host embeds it
    // in, two levels below the host's top-level window.
    std::optional<NativeWindowArea> pluginWindow (const std::vector<NativeWindowArea>& tree)
    {
        for (const auto& area : tree)
            if (area.depth == 2 && area.viewable)
                return area;
        return std::nullopt;
    }

    std::string describe (const std::vector<NativeWindowArea>& tree)
    {
        std::ostringstream text;
        for (const auto& area : tree)
            text << " [depth " << area.depth << " at " << area.x << "," << area.y << ": "
                 << area.width << " x " << area.height << (area.viewable ? "" : ", unmapped") << "]";
        return text.str();
    }

    // The editor's accent, in the knobs' value arcs and pointers: bright
    // orange, well apart from the texts' near white and the dark faces.
    bool isArcPixel (std::uint32_t argb)
    {
        const auto red = (argb >> 16) & 0xFFu, green = (argb >> 8) & 0xFFu, blue = argb & 0xFFu;
        return red >= 0xC0u && green >= 0x80u && blue + 0x50u <= red;
    }

    // What one area of the window must show once the editor has drawn it: all
    // of it the editor's background, or at least this share of it the arc and
    // pointer of a knob at its default value (half what the editor draws at
    // any zoom: a fortieth of the VOLUME knob's box, a two-hundred-and-
    // twentieth of a DECAY knob's, whose box is mostly its caption and value).
    // Unpainted window or other controls in the box hold none or a few.
    struct Probe
    {
        const char* what;
        juce::Rectangle<int> area;
        long arcShareDivisor;   // 0: all background
    };

    struct ProbeResult
    {
        bool read = false;
        long arcPixels = 0, backgroundPixels = 0, blackPixels = 0, total = 0;
    };

    ProbeResult inspect (const std::vector<std::uint32_t>& pixels)
    {
        ProbeResult result;
        result.read = ! pixels.empty();
        result.total = static_cast<long> (pixels.size());
        for (const auto pixel : pixels)
        {
            result.arcPixels += isArcPixel (pixel) ? 1 : 0;
            result.backgroundPixels += pixel == background ? 1 : 0;
            result.blackPixels += pixel == 0xFF000000u ? 1 : 0;
        }
        return result;
    }

    bool holdsWhatItShould (const Probe& probe, const ProbeResult& result)
    {
        if (! result.read)
            return false;
        return probe.arcShareDivisor > 0 ? result.arcPixels * probe.arcShareDivisor >= result.total
                                         : result.backgroundPixels == result.total;
    }

    bool hasSize (const juce::Component& component, int width, int height)
    {
        return component.getWidth() == width && component.getHeight() == height;
    }
}

class HostZoom : public ::testing::TestWithParam<Param>
{
};

TEST_P (HostZoom, HostedEditorTakesTheScaledSizeAndDrawsAllOfIt)
{
    const auto whichPlugin = std::get<Plugin> (GetParam());
    const auto zoomCase = std::get<ZoomCase> (GetParam());
    const int width = expectedLength (unzoomedWidth, zoomCase);
    const int height = expectedLength (unzoomedHeight, zoomCase);
    const double factor = zoomCase.zoom / 100.0 * zoomCase.scale;

    const host::ScopedUserZoom userZoom (zoomCase.zoom);
    ASSERT_TRUE (userZoom.written);

    const auto plugin = host::createPreparedInstance (whichPlugin == Plugin::zabro ? host::bundle() : host::multiBundle());
    ASSERT_NE (plugin, nullptr);
    std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);

    // The host's sizes are in physical pixels only on an unscaled display.
    ASSERT_FLOAT_EQ (juce::Desktop::getInstance().getGlobalScaleFactor(), 1.0f);

    if (zoomCase.scaling == Scaling::beforeShown && std::lround (zoomCase.scale * 100.0) != 100)
        editor->setScaleFactor (static_cast<float> (zoomCase.scale));

    {
        host::EditorWindow window (*editor);
        ASSERT_NE (window.getPeer(), nullptr);
        ASSERT_DOUBLE_EQ (window.getPeer()->getPlatformScaleFactor(), 1.0);
        ASSERT_TRUE (window.waitForEmbeddedWindow());

        if (zoomCase.scaling == Scaling::changedWhileShown)
        {
            editor->setScaleFactor (static_cast<float> (firstScale));
            const int firstWidth = static_cast<int> (std::lround (unzoomedWidth * zoomCase.zoom / 100.0 * firstScale));
            const int firstHeight = static_cast<int> (std::lround (unzoomedHeight * zoomCase.zoom / 100.0 * firstScale));
            EXPECT_TRUE (host::pumpUntil ([&] { return hasSize (*editor, firstWidth, firstHeight); }, sizePatience))
                << "at the first scale the host holds " << editor->getWidth() << " x " << editor->getHeight();
        }

        if (zoomCase.scaling != Scaling::beforeShown)
            editor->setScaleFactor (static_cast<float> (zoomCase.scale));

        // The plug-in's request, as the host's component holds it; the host's
        // window following it; the plug-in's own X window.
        const auto allAgree = [&]
        {
            const auto own = pluginWindow (windowTree (window.nativeWindow()));
            return hasSize (*editor, width, height) && hasSize (window, width, height)
                && own.has_value() && own->width == width && own->height == height;
        };
        const bool agreed = host::pumpUntil (allAgree, sizePatience);

        const auto tree = windowTree (window.nativeWindow());
        const auto own = pluginWindow (tree);
        EXPECT_TRUE (agreed) << "expected " << width << " x " << height;
        EXPECT_EQ (editor->getWidth(), width) << "host's editor component (the plug-in's resizeView)";
        EXPECT_EQ (editor->getHeight(), height) << "host's editor component (the plug-in's resizeView)";
        EXPECT_EQ (window.getWidth(), width) << "host's window";
        EXPECT_EQ (window.getHeight(), height) << "host's window";
        ASSERT_TRUE (own.has_value()) << "no plug-in window; X windows:" << describe (tree);
        EXPECT_EQ (own->width, width) << "plug-in's X window; X windows:" << describe (tree);
        EXPECT_EQ (own->height, height) << "plug-in's X window; X windows:" << describe (tree);
        EXPECT_EQ (own->x, 0) << describe (tree);
        EXPECT_EQ (own->y, 0) << describe (tree);

        // Read back where the editor draws, each area brought onto the screen
        // (which may be smaller than the window) by moving the host's window.
        const auto layout = EditorLayout::compute ({ 0, 0, unzoomedWidth, unzoomedHeight });
        const auto lastRow = static_cast<size_t> (host::numVoices - 1);
        const Probe probes[] {
            { "bottom-right corner", { width - 8, height - 8, 6, 6 }, 0 },
            { "VOLUME knob", scaled (layout.volumeKnob, factor), 80 },
            { "last row's DECAY knob", scaled (layout.rows[lastRow].decay, factor), 440 },
        };

        const auto screen = screenArea();
        ASSERT_GT (screen.width, 0);

        for (const auto& probe : probes)
        {
            SCOPED_TRACE (probe.what);
            ASSERT_LE (probe.area.getWidth(), screen.width);
            ASSERT_LE (probe.area.getHeight(), screen.height);
            window.setTopLeftPosition (std::min (0, screen.width - probe.area.getRight()),
                                       std::min (0, screen.height - probe.area.getBottom()));

            ProbeResult result;
            const bool shown = host::pumpUntil ([&]
            {
                result = inspect (readPixels (window.nativeWindow(), probe.area.getX(), probe.area.getY(),
                                              probe.area.getWidth(), probe.area.getHeight()));
                return holdsWhatItShould (probe, result);
            }, drawingPatience);

            EXPECT_TRUE (shown) << "area " << probe.area.toString() << " of the window at "
                                << window.getPosition().toString() << (result.read ? "" : ": not readable")
                                << "; of " << result.total << " pixels " << result.arcPixels << " arc, "
                                << result.backgroundPixels << " background, " << result.blackPixels << " black";
        }
    }

    editor.reset();
    EXPECT_EQ (unexpectedDisplayErrorCount(), 0);
}

INSTANTIATE_TEST_SUITE_P (, HostZoom,
                          ::testing::Combine (::testing::Values (Plugin::zabro, Plugin::multi), ::testing::ValuesIn (cases)),
                          caseName);
