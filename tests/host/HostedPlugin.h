#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <memory>
#include <optional>

// Loading and driving the built bundle through JUCE's VST3 hosting, the way a
// host does: scan the bundle, create an instance, prepare it and call
// processBlock on it. Everything here runs on the message thread unless said.
namespace host
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;
    constexpr int numPluginParameters = 23;

    // The General MIDI keys of the seven voices, in voice order.
    constexpr int numVoices = 7;
    constexpr int voiceKeys[numVoices] { 36, 38, 39, 42, 46, 45, 37 };

    // OSK ZABRO's bundle, which the functions below load unless given another.
    juce::File bundle();
    juce::File multiBundle();

    // The bundle's one plug-in type, as a host's scan reports it.
    std::optional<juce::PluginDescription> describePlugin (const juce::File& bundleFile = bundle());

    // A new instance, not yet prepared; null when loading failed.
    std::unique_ptr<juce::AudioPluginInstance> createInstance (const juce::File& bundleFile = bundle());

    // A new instance with the given main output (its other buses as they
    // come), prepared at the given rate for blocks of up to the given size.
    std::unique_ptr<juce::AudioPluginInstance> createPreparedInstance (const juce::File& bundleFile,
                                                                       const juce::AudioChannelSet& output = juce::AudioChannelSet::stereo(),
                                                                       double rate = sampleRate,
                                                                       int maximumBlockSize = blockSize);
    std::unique_ptr<juce::AudioPluginInstance> createPreparedInstance (const juce::AudioChannelSet& output = juce::AudioChannelSet::stereo(),
                                                                       double rate = sampleRate,
                                                                       int maximumBlockSize = blockSize);

    // A new instance with every output stereo (all eight of OSK ZABRO
    // Multi's), prepared at 48 kHz for 512-sample blocks; null when loading failed.
    std::unique_ptr<juce::AudioPluginInstance> createPreparedInstanceWithAllOutputs (const juce::File& bundleFile);

    // Runs the message loop for a while, so the plug-in's and the host's
    // timers and asynchronous updates are handled.
    void pumpMessages (int milliseconds);

    // Runs the message loop until the condition holds; false when it still
    // does not after the limit, a generous bound for what never happens.
    template <typename Condition>
    bool pumpUntil (Condition&& condition, std::chrono::seconds limit)
    {
        const auto giveUpAt = std::chrono::steady_clock::now() + limit;
        while (! condition())
        {
            if (std::chrono::steady_clock::now() > giveUpAt)
                return false;
            pumpMessages (10);
        }
        return true;
    }

    juce::HostedAudioProcessorParameter* parameter (juce::AudioPluginInstance& plugin, int index);

    // Renders numSamples samples in 512-sample blocks. A note (velocity 100,
    // MIDI channel 1) starts at the first sample when note is not negative.
    juce::AudioBuffer<float> render (juce::AudioPluginInstance& plugin, int numSamples, int note = -1);

    // Renders and discards a few blocks of silence, so that parameter changes
    // reach the plug-in and its gain ramps settle.
    void settle (juce::AudioPluginInstance& plugin);

    // The plug-in side of a VST3 instance hears host changes (values and
    // programs) in its next process call: renders one silent block.
    void letPluginCatchUp (juce::AudioPluginInstance& plugin);

    // Whether the host shows every plug-in parameter at the value the plug-in
    // itself holds (to a hundredth of the parameter's step).
    bool hostShowsPluginValues (juce::AudioPluginInstance& plugin);

    // The plug-in reports its own changes (a restored state, a program while
    // its editor is open) to the host, which handles them on its message
    // thread: runs the message loop until the host shows the plug-in's
    // values; false when it does not within a generous bound.
    bool waitUntilHostShowsPluginValues (juce::AudioPluginInstance& plugin);

    // The "IComponent" part of a host's saved state: the bytes the plug-in's
    // component wrote.
    juce::MemoryBlock componentState (const juce::MemoryBlock& hostState);
    juce::MemoryBlock componentState (juce::AudioPluginInstance& plugin);

    // The plain parameter values the plug-in itself holds, by string ID, read
    // from its component state.
    std::map<juce::String, double> pluginSideValues (juce::AudioPluginInstance& plugin);

    // The string ID of the plug-in parameter at this index.
    juce::String parameterStringID (int index);

    // The plain value the plug-in makes of a normalised value sent to the
    // parameter at this index: mapped to its range and snapped to its step.
    double plainValue (int index, float normalised);

    // The size of one step of the parameter at this index, in plain units.
    double plainStep (int index);

    // Sets every plug-in parameter from the message thread to a value of its
    // own, lets the plug-in hear them in one block, saves, and checks that the
    // saved state holds exactly those values (to the parameter's step).
    ::testing::AssertionResult savedStateHoldsNewValues (juce::AudioPluginInstance& plugin);

    // What a validator refuses in rendered audio.
    struct SampleFaults
    {
        long nonFinite = 0;
        long subnormal = 0;

        void inspect (const juce::AudioBuffer<float>& buffer);
        bool any() const { return nonFinite > 0 || subnormal > 0; }
    };

    // A bare top-level window holding a plug-in editor, as a host shows one;
    // it takes the editor's size when the plug-in asks for another.
    struct EditorWindow : public juce::Component
    {
        explicit EditorWindow (juce::AudioProcessorEditor& editor);
        ~EditorWindow() override;

        void childBoundsChanged (juce::Component* child) override;

        // The X window the host made; the plug-in's own window lies inside it.
        std::uintptr_t nativeWindow() const;

        // Runs the message loop until the embedded editor has drawn its panel
        // (or a few seconds have passed); true once it has.
        bool waitUntilDrawn() const;

        // Runs the message loop until the plug-in's own window is shown inside
        // the host's (or a few seconds have passed); true once it is.
        bool waitForEmbeddedWindow() const;

        // Clicks the plug-in's audition button for this voice, where its
        // layout puts it, as a user's click reaches the embedded window; false
        // when no embedded window lies there.
        bool clickAuditionButton (int voice) const;

        // Clicks the header's switch that opens and closes the sequencer panel.
        bool clickSequencerSwitch() const;
    };

    // The user's default zoom, kept where the plug-in reads it, for as long
    // as this lives (in the process's own settings: see keepUserSettingsApart).
    class ScopedUserZoom
    {
    public:
        explicit ScopedUserZoom (int percent);
        ~ScopedUserZoom();

        const bool written;
    };

    // The VST3 numeric parameter ID the framework derives from a string ID:
    // a 31-multiplier hash with the top bit cleared.
    juce::uint32 vst3ParameterID (const juce::String& stringID);
}
