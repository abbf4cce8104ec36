/*
 * Loads a built plug-in through JUCE's VST3 hosting and gives the tests what they need to drive it
 * and look inside it. Creation runs from a bundle to its description, an instance, a bus layout
 * and finally prepareToPlay, and any step that fails ends in a null pointer. The value checks take
 * the plug-in's own numbers out of its saved state and compare them with the host's normalised
 * values, converted by plainValue. The editor helpers put an editor into a bare desktop window,
 * then read pixels or send clicks through its native handle, with the message loop pumped in
 * between.
 */
#include "HostedPlugin.h"

#include "HostGroove.h"
#include "HostPlatform.h"
#include "ui/ZoomSetting.h"
#include "ui/EditorLayout.h"

#include <cmath>

namespace host
{
    // The built bundle, or the one the environment variable names (an
    // installed copy, say).
    juce::File bundleNamed (const char* environmentVariable, const char* built)
    {
        return juce::File (juce::SystemStats::getEnvironmentVariable (environmentVariable, built));
    }

    juce::File bundle()
    {
        return bundleNamed ("ZABRO_VST3_BUNDLE", ZABRO_VST3_BUNDLE);
    }

    juce::File multiBundle()
    {
        return bundleNamed ("ZABRO_MULTI_VST3_BUNDLE", ZABRO_MULTI_VST3_BUNDLE);
    }

    // What a host hands the VST3 hosting code: the bundle, but on Windows the
    // module inside it (JUCE's Windows hosting takes no bundle folder).
    juce::File loadableFile (const juce::File& bundleFile)
    {
       #if JUCE_WINDOWS
        // The module has the same file name as its bundle: Foo.vst3 gives
        // Foo.vst3/Contents/x86_64-win/Foo.vst3.
        return bundleFile.getChildFile ("Contents/x86_64-win").getChildFile (bundleFile.getFileName());
       #else
        return bundleFile;
       #endif
    }

    std::optional<juce::PluginDescription> describePlugin (const juce::File& bundleFile)
    {
        juce::VST3PluginFormat format;
        juce::OwnedArray<juce::PluginDescription> types;
        format.findAllTypesForFile (types, loadableFile (bundleFile).getFullPathName());

        // Exactly one plug-in type is expected, so a bundle that fails to load and one that offers
        // several both give nullopt.
        if (types.size() != 1)
            return std::nullopt;

        // Returned as a copy, because the array deletes its descriptions when it goes out of
        // scope.
        return *types.getFirst();
    }

    // The rate and block size given here are only starting values; the createPrepared functions
    // call prepareToPlay with the ones they want. A failure shows only as null, as the error text
    // is not passed on.
    std::unique_ptr<juce::AudioPluginInstance> createInstance (const juce::File& bundleFile)
    {
        const auto description = describePlugin (bundleFile);
        if (! description.has_value())
            return nullptr;

        juce::VST3PluginFormat format;
        juce::String error;
        return format.createInstanceFromDescription (*description, sampleRate, blockSize, error);
    }

    std::unique_ptr<juce::AudioPluginInstance> createPreparedInstance (const juce::File& bundleFile, const juce::AudioChannelSet& output,
                                                                       double rate, int maximumBlockSize)
    {
        auto plugin = createInstance (bundleFile);
        if (plugin == nullptr)
            return nullptr;

        // Starts from the plug-in's own layout and replaces just the first output bus, so further
        // buses stay as the plug-in reports them. The emptiness check has to come first, since
        // getReference (0) needs an element to refer to.
        auto layout = plugin->getBusesLayout();
        if (layout.outputBuses.isEmpty())
            return nullptr;

        layout.outputBuses.getReference (0) = output;
        if (! plugin->setBusesLayout (layout))
            return nullptr;

        // Comes after the layout is settled, so that the plug-in prepares for the channels it will
        // really render.
        plugin->prepareToPlay (rate, maximumBlockSize);
        return plugin;
    }

    std::unique_ptr<juce::AudioPluginInstance> createPreparedInstance (const juce::AudioChannelSet& output, double rate, int maximumBlockSize)
    {
        return createPreparedInstance (bundle(), output, rate, maximumBlockSize);
    }

    std::unique_ptr<juce::AudioPluginInstance> createPreparedInstanceWithAllOutputs (const juce::File& bundleFile)
    {
        auto plugin = createInstance (bundleFile);
        if (plugin == nullptr)
            return nullptr;

        auto layout = plugin->getBusesLayout();
        for (auto& bus : layout.outputBuses)
            bus = juce::AudioChannelSet::stereo();
        if (! plugin->setBusesLayout (layout))
            return nullptr;

        plugin->prepareToPlay (sampleRate, blockSize);
        return plugin;
    }

    // Must be called on the message thread, which handles timers, window events and asynchronous
    // updates during this time.
    void pumpMessages (int milliseconds)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
    }

    // Null for an index out of range. The callers here dereference the result directly, so they
    // keep to 0 up to numPluginParameters - 1.
    juce::HostedAudioProcessorParameter* parameter (juce::AudioPluginInstance& plugin, int index)
    {
        return dynamic_cast<juce::HostedAudioProcessorParameter*> (plugin.getParameters()[index]);
    }

    // A negative note renders without any note-on; otherwise the key is struck once, at sample 0
    // with velocity 100.
    juce::AudioBuffer<float> render (juce::AudioPluginInstance& plugin, int numSamples, int note)
    {
        std::vector<Note> notes;
        if (note >= 0)
            notes.push_back ({ 0, note, 100 });
        return play (plugin, numSamples, notes);
    }

    void settle (juce::AudioPluginInstance& plugin)
    {
        render (plugin, 4 * blockSize);
    }

    // The host's side is looked up by index and the plug-in's by string ID, so parameterStringID
    // must follow the plug-in's parameter order. The tolerance is a hundredth of a step (0.00001,
    // or 0.001 dB for volume): it absorbs rounding but not a neighbouring step. An ID missing from
    // the state counts as a mismatch.
    bool hostShowsPluginValues (juce::AudioPluginInstance& plugin)
    {
        const auto values = pluginSideValues (plugin);

        for (int index = 0; index < numPluginParameters; ++index)
        {
            const auto found = values.find (parameterStringID (index));
            if (found == values.end()
                || std::abs (plainValue (index, parameter (plugin, index)->getValue()) - found->second) > 0.01 * plainStep (index))
                return false;
        }

        return true;
    }

    // A hosted VST3 receives parameter changes along with a process call, so one block without
    // notes is enough to hand them over.
    void letPluginCatchUp (juce::AudioPluginInstance& plugin)
    {
        render (plugin, blockSize);
    }

    bool waitUntilHostShowsPluginValues (juce::AudioPluginInstance& plugin)
    {
        return pumpUntil ([&plugin] { return hostShowsPluginValues (plugin); }, std::chrono::seconds (30));
    }

    // JUCE's host wraps a VST3 state in binary XML, with the component's own bytes as base64 text
    // in the IComponent element. If the XML or that element is absent, the result is an empty
    // block.
    juce::MemoryBlock componentState (const juce::MemoryBlock& hostState)
    {
        juce::MemoryBlock bytes;
        if (const auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), static_cast<int> (hostState.getSize())))
            if (const auto* component = xml->getChildByName ("IComponent"))
                bytes.fromBase64Encoding (component->getAllSubText());
        return bytes;
    }

    juce::MemoryBlock componentState (juce::AudioPluginInstance& plugin)
    {
        juce::MemoryBlock hostState;
        plugin.getStateInformation (hostState);
        return componentState (hostState);
    }

    // Bytes that hold no value tree give an invalid tree without children, hence an empty map,
    // which the comparisons report as missing values.
    std::map<juce::String, double> pluginSideValues (juce::AudioPluginInstance& plugin)
    {
        const auto bytes = componentState (plugin);
        const auto tree = juce::ValueTree::readFromData (bytes.getData(), bytes.getSize());

        std::map<juce::String, double> values;
        for (const auto& child : tree)
            values[child["id"].toString()] = child["value"];
        return values;
    }

    juce::String parameterStringID (int index)
    {
        constexpr const char* stems[] { "kick", "snare", "clap", "chat", "ohat", "tom", "rim" };
        constexpr const char* kinds[] { "_level", "_tune", "_decay" };

        // Drive and volume are dealt with first because they lie past the voices' triples: index
        // 21 would give stem 7, one beyond the table. For the others, index 10 gives stem 3 and
        // kind 1, "chat_tune".
        if (index == numPluginParameters - 2)
            return "drive";
        if (index == numPluginParameters - 1)
            return "volume";
        return juce::String (stems[index / 3]) + kinds[index % 3];
    }

    // Level, tune, decay and drive run from 0 to 1 in steps of 0.001; volume
    // from -60 to 6 dB in steps of 0.1 dB, with skew 2.5. The arithmetic is
    // the framework's, in single precision.
    double plainValue (int index, float normalised)
    {
        const bool isVolume = index == numPluginParameters - 1;
        const float start = isVolume ? -60.0f : 0.0f;
        const float end = isVolume ? 6.0f : 1.0f;
        const auto interval = static_cast<float> (plainStep (index));

        auto proportion = juce::jlimit (0.0f, 1.0f, normalised);
        // Zero is left out because its logarithm is not finite; it stays at the bottom, -60 dB.
        // For 0.5 the skew gives about 0.758, so -60 + 66 * 0.758 is about -9.98, which snaps to
        // -10 dB.
        if (isVolume && proportion > 0.0f)
            proportion = std::exp (std::log (proportion) / 2.5f);

        const float plain = start + (end - start) * proportion;
        // Rounds to the nearest step counted from the start of the range. Double precision could
        // send a value close to a half step to the other side, a whole step away from the
        // plug-in's.
        const float snapped = start + interval * std::floor ((plain - start) / interval + 0.5f);
        return juce::jlimit (start, end, snapped);
    }

    double plainStep (int index)
    {
        return index == numPluginParameters - 1 ? 0.1 : 0.001;
    }

    ::testing::AssertionResult savedStateHoldsNewValues (juce::AudioPluginInstance& plugin)
    {
        // Whatever program change or restore is still on its way lands first:
        // the plug-in's values have to stay the same for a few rounds.
        auto previous = pluginSideValues (plugin);
        // Any change sets the count back to zero, so three equal rounds in a row are needed. After
        // 50 rounds the check goes ahead regardless.
        for (int round = 0, quietRounds = 0; round < 50 && quietRounds < 3; ++round)
        {
            // Both are needed in each round: the block carries changes to the processor, and the
            // message loop runs whatever was posted to the message thread.
            letPluginCatchUp (plugin);
            pumpMessages (20);
            auto current = pluginSideValues (plugin);
            quietRounds = current == previous ? quietRounds + 1 : 0;
            previous = std::move (current);
        }

        // 0.04, 0.08, ... 0.88 for the 0..1 parameters; volume at the middle
        // of its travel, -10 dB.
        std::vector<float> values;
        for (int index = 0; index < numPluginParameters; ++index)
            values.push_back (index < numPluginParameters - 1 ? 0.04f * static_cast<float> (index + 1) : 0.5f);

        for (int index = 0; index < numPluginParameters; ++index)
            parameter (plugin, index)->setValueNotifyingHost (values[static_cast<size_t> (index)]);

        // The new values have to pass through a block before the state is read, or the save could
        // still hold the old ones.
        render (plugin, blockSize);
        auto saved = pluginSideValues (plugin);

        auto result = ::testing::AssertionSuccess();
        bool allHeld = true;

        for (int index = 0; index < numPluginParameters; ++index)
        {
            const auto id = parameterStringID (index);
            const double expected = plainValue (index, values[static_cast<size_t> (index)]);
            const auto found = saved.find (id);

            if (found == saved.end() || std::abs (found->second - expected) > 0.01 * plainStep (index))
            {
                // Only the first mismatch replaces the result; doing so again would throw away the
                // text gathered for earlier parameters.
                if (allHeld)
                    result = ::testing::AssertionFailure();
                allHeld = false;
                result << id << ": saved " << (found == saved.end() ? juce::String ("nothing") : juce::String (found->second))
                       << ", last written " << expected << "; ";
            }
        }

        return result;
    }

    // Adds to the counts already held, so one object can sum up many buffers. Subnormal samples
    // are finite and are counted apart from NaN and infinity.
    void SampleFaults::inspect (const juce::AudioBuffer<float>& buffer)
    {
        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        {
            const float* samples = buffer.getReadPointer (channel);
            for (int i = 0; i < buffer.getNumSamples(); ++i)
            {
                const auto kind = std::fpclassify (samples[i]);
                if (kind == FP_NAN || kind == FP_INFINITE)
                    ++nonFinite;
                else if (kind == FP_SUBNORMAL)
                    ++subnormal;
            }
        }
    }

    // The window takes the editor's size before it goes on the desktop. Style flags of 0 ask for
    // no title bar or border, so a point in the component is the same point in the native window,
    // which the click helpers rely on.
    EditorWindow::EditorWindow (juce::AudioProcessorEditor& editor)
    {
        addAndMakeVisible (editor);
        setSize (editor.getWidth(), editor.getHeight());
        addToDesktop (0);
        setVisible (true);
    }

    EditorWindow::~EditorWindow()
    {
        // Detaches the editor without deleting it; the caller owns it and destroys it after this
        // window.
        removeAllChildren();
    }

    void EditorWindow::childBoundsChanged (juce::Component* child)
    {
        // Follows an editor that resizes itself. JUCE allows the child to be null here.
        if (child != nullptr)
            setSize (child->getWidth(), child->getHeight());
    }

    std::uintptr_t EditorWindow::nativeWindow() const
    {
        auto* peer = getPeer();
        return peer != nullptr ? reinterpret_cast<std::uintptr_t> (peer->getNativeHandle()) : 0;
    }

    ScopedUserZoom::ScopedUserZoom (int percent)
        : written (ZoomSetting::writeDefault (percent))
    {
    }

    ScopedUserZoom::~ScopedUserZoom()
    {
        // The file is deleted, not put back as it was, so the settings must already be kept apart
        // from the user's by keepUserSettingsApart.
        ZoomSetting::defaultFile().deleteFile();
    }

    bool EditorWindow::waitUntilDrawn() const
    {
        // The host's side of the window is plain black; the embedded editor
        // draws its panel, texts and knobs into it.
        constexpr int minimumColours = 50;

        // Gives up after 50 rounds of 100 ms, about five seconds. A window that cannot be read
        // gives -1 and so counts as not yet drawn.
        for (int attempt = 0; attempt < 50; ++attempt)
        {
            pumpMessages (100);
            if (countDistinctColours (nativeWindow(), 0, 0, getWidth(), getHeight()) > minimumColours)
                return true;
        }

        return false;
    }

    bool EditorWindow::waitForEmbeddedWindow() const
    {
        // Looks before it pumps, so a window already embedded costs no wait; otherwise it tries
        // for about five seconds. It does not ask whether anything has been drawn.
        for (int attempt = 0; attempt < 500; ++attempt)
        {
            if (hasViewableChild (nativeWindow()))
                return true;
            pumpMessages (10);
        }

        return false;
    }

    // The voice must be a valid row index. True means that the click went to a child window; the
    // caller still has to pump messages before the plug-in can be expected to react.
    bool EditorWindow::clickAuditionButton (int voice) const
    {
        const auto layout = EditorLayout::compute (getLocalBounds());
        const auto centre = layout.rows[static_cast<size_t> (voice)].trigger.getCentre();
        return clickAt (nativeWindow(), centre.x, centre.y);
    }

    bool EditorWindow::clickSequencerSwitch() const
    {
        // The layout is computed for a width of 700 whatever the window's width, while the height
        // stays the window's own.
        const auto centre = EditorLayout::compute (getLocalBounds().withWidth (700)).sequencerSwitch.getCentre();
        return clickAt (nativeWindow(), centre.x, centre.y);
    }

    // The multiply-by-31 string hash, wrapping at 32 bits: "tom" gives (116 * 31 + 111) * 31 + 109
    // = 115026. The top bit is cleared because VST3 reserves IDs from 0x80000000 upwards for the
    // host.
    juce::uint32 vst3ParameterID (const juce::String& stringID)
    {
        juce::uint32 hash = 0;
        for (const auto character : stringID)
            hash = hash * 31u + static_cast<juce::uint32> (character);

        return hash & 0x7fffffffu;
    }
}
