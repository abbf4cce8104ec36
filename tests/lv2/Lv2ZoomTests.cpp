// The plug-ins' own LV2 UIs at the host's scale (ui:scaleFactor) and the
// user's zoom, in a host that speaks the UI protocol itself: it loads the UI
// binary the bundle names, embeds it in an X window of its own (ui:parent),
// hands it the instance (instance-access) and the scale (options), records
// the sizes the UI asks for (ui:resize) and pumps it through its idle
// interface. The size asked for, the size of the UI's window and the editor's
// size times zoom times scale must agree, and the window must be drawn to its
// far corner.
//
// The host's window is redirected off screen (Composite), so that windows
// larger than the display can still be read back whole.

#include "LilvHost.h"

// Before Xlib's headers, whose macros (None, Bool) clash with it.
#include <gtest/gtest.h>

#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/instance-access/instance-access.h>
#include <lv2/options/options.h>
#include <lv2/ui/ui.h>
#include <lv2/urid/urid.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xcomposite.h>

#include <dlfcn.h>
#include <stdlib.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace
{
    namespace fs = std::filesystem;

    // The editor's size at 100 % zoom and scale 1, and the places of two of
    // its controls there: the VOLUME knob, and the last row's DECAY knob.
    constexpr int editorWidth = 700, editorHeight = 720;

    struct Area
    {
        int x, y, width, height;
    };

    constexpr Area volumeKnob { 124, 612, 88, 84 };
    constexpr Area lastDecayKnob { 494, 533, 182, 69 };
    constexpr unsigned long background = 0x0C0C0E;  // the editor's, 0xFF0C0C0E without alpha

    // Large enough for the largest UI of the cases (200 % zoom at scale 2).
    constexpr int hostWindowSize = 3000;

    // A limit for a UI that never gets drawn; the checks do not depend on it.
    constexpr auto giveUpAfter = std::chrono::seconds (60);

    int scaled (int length, double factor)
    {
        return static_cast<int> (std::lround (length * factor));
    }

    struct Plugin
    {
        const char* name;
        const char* bundle;
        const char* uri;
    };

    const Plugin plugins[] {
        { "Zabro", ZABRO_LV2_BUNDLE, ZABRO_LV2_URI },
        { "ZabroMulti", ZABRO_MULTI_LV2_BUNDLE, ZABRO_MULTI_LV2_URI },
    };

    struct Scaling
    {
        float scale;
        std::optional<int> zoom;  // the user's default zoom in percent; none: no settings file

        double factor() const { return scale * zoom.value_or (100) / 100.0; }
    };

    void PrintTo (const Plugin& plugin, std::ostream* out) { *out << plugin.name; }

    void PrintTo (const Scaling& scaling, std::ostream* out)
    {
        *out << "scale " << scaling.scale << ", zoom " << (scaling.zoom.has_value() ? std::to_string (*scaling.zoom) : "none");
    }

    const Scaling scalings[] {
        { 1.5f, std::nullopt },
        { 1.5f, 125 },
        { 2.0f, std::nullopt },
        { 2.0f, 150 },
        { 1.0f, 150 },
        { 1.0f, 200 },
    };

    // A home of the test's own for the editor's settings, with the user's
    // zoom in it if given, in place of $HOME for as long as this lives: the
    // program's home is shared by tests running at the same time.
    class PrivateHome
    {
    public:
        explicit PrivateHome (std::optional<int> zoom)
        {
            std::string pattern = (fs::temp_directory_path() / "zabro-lv2-zoom-XXXXXX").string();
            if (mkdtemp (pattern.data()) == nullptr)
                return;

            folder = pattern;
            if (zoom.has_value())
            {
                fs::create_directories (folder / ".config");
                std::ofstream (folder / ".config" / "OSK ZABRO Editor.settings")
                    << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                    << "<PROPERTIES>\n"
                    << "  <VALUE name=\"zoom\" val=\"" << *zoom << "\"/>\n"
                    << "</PROPERTIES>\n";
            }

            if (const char* home = getenv ("HOME"))
                previous = home;
            setenv ("HOME", folder.c_str(), 1);
        }

        ~PrivateHome()
        {
            if (folder.empty())
                return;

            if (previous.has_value())
                setenv ("HOME", previous->c_str(), 1);
            else
                unsetenv ("HOME");

            std::error_code ignored;
            fs::remove_all (folder, ignored);
        }

        bool isReady() const { return ! folder.empty(); }

        PrivateHome (const PrivateHome&) = delete;
        PrivateHome& operator= (const PrivateHome&) = delete;

    private:
        fs::path folder;
        std::optional<std::string> previous;
    };

    // The X11 UI the bundle publishes for the plug-in: its URI and the path
    // of its binary.
    struct UiBinary
    {
        std::string uri, path;
    };

    std::optional<UiBinary> findX11Ui (const std::string& bundlePath, const std::string& pluginUri)
    {
        using World = std::unique_ptr<LilvWorld, void (*) (LilvWorld*)>;
        using Node = std::unique_ptr<LilvNode, void (*) (LilvNode*)>;

        const World world (lilv_world_new(), lilv_world_free);
        const Node bundle (lilv_new_file_uri (world.get(), nullptr, (bundlePath + "/").c_str()), lilv_node_free);
        lilv_world_load_bundle (world.get(), bundle.get());

        const Node uri (lilv_new_uri (world.get(), pluginUri.c_str()), lilv_node_free);
        const auto* plugin = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world.get()), uri.get());
        if (plugin == nullptr)
            return std::nullopt;

        const Node x11Ui (lilv_new_uri (world.get(), LV2_UI__X11UI), lilv_node_free);
        std::optional<UiBinary> result;
        auto* uis = lilv_plugin_get_uis (plugin);
        LILV_FOREACH (uis, it, uis)
        {
            const auto* ui = lilv_uis_get (uis, it);
            if (result.has_value() || ! lilv_ui_is_a (ui, x11Ui.get()))
                continue;

            char* path = lilv_file_uri_parse (lilv_node_as_uri (lilv_ui_get_binary_uri (ui)), nullptr);
            if (path != nullptr)
                result = UiBinary { lilv_node_as_uri (lilv_ui_get_uri (ui)), path };
            lilv_free (path);
        }
        lilv_uis_free (uis);
        return result;
    }

    // A top-level window of the host's, mapped, with its contents kept off
    // screen so that all of it can be read back, and what the host reads of
    // the UI's window inside it.
    class HostWindow
    {
    public:
        HostWindow()
            : display (XOpenDisplay (nullptr))
        {
            if (display == nullptr)
                return;

            int eventBase = 0, errorBase = 0;
            if (! XCompositeQueryExtension (display, &eventBase, &errorBase))
                return;

            const auto screen = DefaultScreen (display);
            window = XCreateSimpleWindow (display, RootWindow (display, screen), 0, 0,
                                          hostWindowSize, hostWindowSize, 0,
                                          BlackPixel (display, screen), BlackPixel (display, screen));
            XCompositeRedirectWindow (display, window, CompositeRedirectAutomatic);
            XMapWindow (display, window);
            XSync (display, False);
        }

        ~HostWindow()
        {
            if (display == nullptr)
                return;

            if (window != 0)
                XDestroyWindow (display, window);
            XCloseDisplay (display);
        }

        bool isOpen() const { return window != 0; }
        Window id() const { return window; }

        // The size of the UI's own window: the one viewable child of the host's.
        struct Size
        {
            int width = 0, height = 0;
            bool operator== (const Size& other) const { return width == other.width && height == other.height; }
        };

        std::optional<Size> childSize() const
        {
            const auto child = viewableChild();
            if (! child.has_value())
                return std::nullopt;

            XWindowAttributes attributes {};
            XGetWindowAttributes (display, *child, &attributes);
            return Size { attributes.width, attributes.height };
        }

        // The colours of an area of the host's window (the UI's window drawn
        // into it included), row by row as 0xRRGGBB; empty if it cannot be read.
        std::vector<unsigned long> pixels (const Area& area) const
        {
            XSync (display, False);
            std::vector<unsigned long> result;
            if (area.x < 0 || area.y < 0 || area.x + area.width > hostWindowSize || area.y + area.height > hostWindowSize)
                return result;

            auto* image = XGetImage (display, window, area.x, area.y,
                                     static_cast<unsigned int> (area.width), static_cast<unsigned int> (area.height),
                                     AllPlanes, ZPixmap);
            if (image == nullptr)
                return result;

            for (int row = 0; row < area.height; ++row)
                for (int column = 0; column < area.width; ++column)
                    result.push_back (XGetPixel (image, column, row) & 0xFFFFFF);

            XDestroyImage (image);
            return result;
        }

        HostWindow (const HostWindow&) = delete;
        HostWindow& operator= (const HostWindow&) = delete;

    private:
        std::optional<Window> viewableChild() const
        {
            Window root = 0, parent = 0;
            Window* children = nullptr;
            unsigned int count = 0;
            if (! XQueryTree (display, window, &root, &parent, &children, &count))
                return std::nullopt;

            std::optional<Window> found;
            for (unsigned int i = 0; i < count; ++i)
            {
                XWindowAttributes attributes {};
                if (XGetWindowAttributes (display, children[i], &attributes) && attributes.map_state == IsViewable)
                    found = children[i];
            }

            if (children != nullptr)
                XFree (children);
            return found;
        }

        Display* display;
        Window window = 0;
    };

    // The plug-in's UI in the host's window, at the host's scale, open for as
    // long as this lives. It records every size the UI asks for.
    class ScaledUi
    {
    public:
        ScaledUi (LilvHost& host, const std::string& bundle, const std::string& pluginUri,
                  const UiBinary& binary, const HostWindow& parent, float scaleIn)
            : library (dlopen (binary.path.c_str(), RTLD_NOW | RTLD_LOCAL)), scale (scaleIn)
        {
            if (library == nullptr)
                return;

            const auto entry = reinterpret_cast<LV2UI_DescriptorFunction> (dlsym (library, "lv2ui_descriptor"));
            for (std::uint32_t index = 0; entry != nullptr && descriptor == nullptr; ++index)
            {
                const auto* candidate = entry (index);
                if (candidate == nullptr)
                    break;
                if (binary.uri == candidate->URI)
                    descriptor = candidate;
            }
            if (descriptor == nullptr)
                return;

            auto* map = host.uridMap();
            const LV2_Options_Option options[] {
                { LV2_OPTIONS_INSTANCE, 0, map->map (map->handle, LV2_UI__scaleFactor), sizeof (float),
                  map->map (map->handle, LV2_ATOM__Float), &scale },
                { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr },
            };

            const LV2_Feature instanceAccess { LV2_INSTANCE_ACCESS_URI, host.handle() };
            const LV2_Feature parentWindow { LV2_UI__parent, reinterpret_cast<void*> (parent.id()) };
            const LV2_Feature uridMap { LV2_URID__map, map };
            const LV2_Feature resizeFeature { LV2_UI__resize, &resize };
            const LV2_Feature optionsFeature { LV2_OPTIONS__options, const_cast<LV2_Options_Option*> (options) };
            const LV2_Feature idleFeature { LV2_UI__idleInterface, nullptr };
            const LV2_Feature* features[] { &instanceAccess, &parentWindow, &uridMap, &resizeFeature,
                                            &optionsFeature, &idleFeature, nullptr };

            LV2UI_Widget widget = nullptr;
            handle = descriptor->instantiate (descriptor, pluginUri.c_str(), bundle.c_str(), ignoreWrite, this, &widget, features);
            if (handle != nullptr && descriptor->extension_data != nullptr)
                idleInterface = static_cast<const LV2UI_Idle_Interface*> (descriptor->extension_data (LV2_UI__idleInterface));
        }

        ~ScaledUi()
        {
            if (handle != nullptr)
                descriptor->cleanup (handle);
            if (library != nullptr)
                dlclose (library);
        }

        bool isOpen() const { return handle != nullptr && idleInterface != nullptr; }
        void idle() { idleInterface->idle (handle); }
        const std::vector<HostWindow::Size>& requestedSizes() const { return requests; }

        ScaledUi (const ScaledUi&) = delete;
        ScaledUi& operator= (const ScaledUi&) = delete;

    private:
        static void ignoreWrite (LV2UI_Controller, std::uint32_t, std::uint32_t, std::uint32_t, const void*) {}

        static int recordSize (LV2UI_Feature_Handle self, int width, int height)
        {
            static_cast<ScaledUi*> (self)->requests.push_back ({ width, height });
            return 0;
        }

        void* library;
        float scale;
        const LV2UI_Descriptor* descriptor = nullptr;
        LV2UI_Handle handle = nullptr;
        const LV2UI_Idle_Interface* idleInterface = nullptr;
        LV2UI_Resize resize { this, recordSize };
        std::vector<HostWindow::Size> requests;
    };

    // Text and pointers are near white; the background, the knobs' bodies
    // and their orange arcs are not.
    bool isBright (unsigned long pixel)
    {
        const auto red = (pixel >> 16) & 0xFF, green = (pixel >> 8) & 0xFF, blue = pixel & 0xFF;
        return red >= 0xA0 && green >= 0xA0 && blue >= 0xA0;
    }

    int countBright (const std::vector<unsigned long>& pixels)
    {
        int count = 0;
        for (auto pixel : pixels)
            count += isBright (pixel) ? 1 : 0;
        return count;
    }

    Area scaledArea (const Area& area, double factor)
    {
        return { scaled (area.x, factor), scaled (area.y, factor), scaled (area.width, factor), scaled (area.height, factor) };
    }

    // What the host reads of the UI at one moment.
    struct Reading
    {
        std::optional<HostWindow::Size> window;
        unsigned long farCorner = 0;
        int brightInVolume = 0, brightInDecay = 0;

        bool isDrawn() const { return window.has_value() && farCorner == background && brightInVolume > 0 && brightInDecay > 0; }
    };

    Reading read (const HostWindow& window, const HostWindow::Size& expected, double factor)
    {
        Reading reading;
        reading.window = window.childSize();

        // The pixel just inside the far corner of the expected area.
        const auto corner = window.pixels ({ expected.width - 2, expected.height - 2, 1, 1 });
        reading.farCorner = corner.empty() ? 0 : corner.front();
        reading.brightInVolume = countBright (window.pixels (scaledArea (volumeKnob, factor)));
        reading.brightInDecay = countBright (window.pixels (scaledArea (lastDecayKnob, factor)));
        return reading;
    }

    std::string describe (const std::optional<HostWindow::Size>& size)
    {
        return size.has_value() ? std::to_string (size->width) + " x " + std::to_string (size->height) : "none";
    }

    using Case = std::tuple<Plugin, Scaling>;

    std::string caseName (const testing::TestParamInfo<Case>& info)
    {
        const auto& plugin = std::get<Plugin> (info.param);
        const auto& scaling = std::get<Scaling> (info.param);
        return std::string (plugin.name) + "_Scale" + std::to_string (std::lround (scaling.scale * 100))
             + (scaling.zoom.has_value() ? "_Zoom" + std::to_string (*scaling.zoom) : std::string ("_NoZoom"));
    }

    class Lv2Zoom : public testing::TestWithParam<Case>
    {
    protected:
        static void SetUpTestSuite()
        {
            // The host's connection and the plug-in's toolkit share Xlib,
            // which the plug-in may use from threads of its own.
            XInitThreads();
            XSetErrorHandler (ignoreError);
        }

        // Without a window manager the plug-in's toolkit asks for atoms that
        // were never made; Xlib's own handler would end the program.
        static int ignoreError (Display*, XErrorEvent*) { return 0; }
    };
}

TEST_P (Lv2Zoom, UiAsksForWindowOfScaledZoomedSizeAndDrawsAllOfIt)
{
    const auto& [plugin, scaling] = GetParam();
    const PrivateHome home (scaling.zoom);
    ASSERT_TRUE (home.isReady());

    const auto factor = scaling.factor();
    const HostWindow::Size expected { scaled (editorWidth, factor), scaled (editorHeight, factor) };

    const auto binary = findX11Ui (plugin.bundle, plugin.uri);
    ASSERT_TRUE (binary.has_value()) << "the bundle names no X11 UI for " << plugin.uri;

    const HostWindow window;
    ASSERT_TRUE (window.isOpen()) << "no X display with the Composite extension";

    LilvHost host (plugin.bundle, plugin.uri);
    ASSERT_TRUE (host.isLoaded());

    ScaledUi ui (host, plugin.bundle, plugin.uri, *binary, window, scaling.scale);
    ASSERT_TRUE (ui.isOpen());

    // The UI is drawn while the host serves it; it is read until all of it is.
    Reading reading;
    for (const auto start = std::chrono::steady_clock::now();
         ! reading.isDrawn() && std::chrono::steady_clock::now() - start < giveUpAfter;)
    {
        ui.idle();
        reading = read (window, expected, factor);
        if (! reading.isDrawn())
            std::this_thread::sleep_for (std::chrono::milliseconds (5));  // leaves the machine to the UI's threads
    }
    // Served a little longer, the UI has nothing more to ask for.
    for (int round = 0; round < 10; ++round)
        ui.idle();
    reading = read (window, expected, factor);

    std::string requests;
    for (const auto& size : ui.requestedSizes())
        requests += " " + describe (size);
    std::printf ("%s scale %.2f zoom %d: expected %s, asked for%s, window %s\n",
                 plugin.name, static_cast<double> (scaling.scale), scaling.zoom.value_or (100),
                 describe (expected).c_str(), requests.empty() ? " nothing" : requests.c_str(),
                 describe (reading.window).c_str());

    ASSERT_FALSE (ui.requestedSizes().empty()) << "the UI never told the host its size";
    EXPECT_EQ (describe (ui.requestedSizes().back()), describe (expected)) << "size asked for through ui:resize";
    EXPECT_EQ (describe (reading.window), describe (expected)) << "size of the UI's window";
    EXPECT_EQ (reading.farCorner, background) << std::hex << "pixel at the far corner: 0x" << reading.farCorner;
    EXPECT_GT (reading.brightInVolume, 0) << "the VOLUME knob's area shows nothing bright";
    EXPECT_GT (reading.brightInDecay, 0) << "the last row's DECAY knob's area shows nothing bright";
}

INSTANTIATE_TEST_SUITE_P (BothPlugins, Lv2Zoom,
                          testing::Combine (testing::ValuesIn (plugins), testing::ValuesIn (scalings)),
                          caseName);
