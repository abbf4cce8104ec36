#include "HostedPlugin.h"
#include "HostPlatform.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

namespace
{
    // A host's audio thread: renders blocks one after another, striking a key
    // now and then, and keeps count of what came out.
    class AudioThread
    {
    public:
        explicit AudioThread (juce::AudioPluginInstance& pluginIn)
            : plugin (pluginIn),
              thread ([this] { run(); })
        {
        }

        ~AudioThread() { stop(); }

        void stop()
        {
            running = false;
            if (thread.joinable())
                thread.join();
        }

        std::atomic<int> blocks { 0 };
        std::atomic<int> nonFiniteSamples { 0 };
        std::atomic<float> peak { 0.0f };

    private:
        void run()
        {
            constexpr int keys[] { 36, 38, 42, 39, 45, 46, 37 };
            juce::AudioBuffer<float> buffer (plugin.getTotalNumOutputChannels(), host::blockSize);
            juce::MidiBuffer midi;

            for (int index = 0; running; ++index)
            {
                midi.clear();
                if (index % 8 == 0)
                    midi.addEvent (juce::MidiMessage::noteOn (1, keys[(index / 8) % 7], static_cast<juce::uint8> (100)), 0);

                buffer.clear();
                plugin.processBlock (buffer, midi);
                inspect (buffer);
                ++blocks;

                std::this_thread::sleep_for (std::chrono::milliseconds (5));
            }
        }

        void inspect (const juce::AudioBuffer<float>& buffer)
        {
            for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
                for (int i = 0; i < buffer.getNumSamples(); ++i)
                {
                    const float sample = buffer.getSample (ch, i);
                    if (! std::isfinite (sample))
                        ++nonFiniteSamples;
                    else if (std::abs (sample) > peak)
                        peak = std::abs (sample);
                }
        }

        juce::AudioPluginInstance& plugin;
        std::atomic<bool> running { true };
        std::thread thread;
    };
}

TEST (HostEditor, OpensInAWindowAndClosesWhileAudioRuns)
{
    const auto plugin = host::createPreparedInstance();
    ASSERT_NE (plugin, nullptr);
    AudioThread audio (*plugin);

    // Opened and closed twice: each time the plug-in builds its editor afresh.
    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE (round);
        std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        EXPECT_EQ (editor->getWidth(), 700);
        EXPECT_EQ (editor->getHeight(), 720);

        {
            const host::EditorWindow window (*editor);
            ASSERT_NE (window.getPeer(), nullptr);
            EXPECT_TRUE (window.waitUntilDrawn());

            // The editor's timers run while the rendering thread plays a few
            // dozen more blocks.
            const int blocksBefore = audio.blocks.load();
            EXPECT_TRUE (host::pumpUntil ([&] { return audio.blocks.load() >= blocksBefore + 30; }, std::chrono::seconds (60)));
            EXPECT_EQ (editor->getWidth(), 700);
            EXPECT_EQ (editor->getHeight(), 720);
        }

        editor.reset();
        EXPECT_EQ (plugin->getActiveEditor(), nullptr);
        host::pumpMessages (150);
    }

    audio.stop();

    EXPECT_EQ (audio.nonFiniteSamples.load(), 0);
    EXPECT_GT (audio.peak.load(), 0.01f);
    EXPECT_EQ (unexpectedDisplayErrorCount(), 0);
}

// The plug-in draws into an X window of its own inside the host's, so a click
// reaches its buttons only through the X server. An audition request sounds
// the voice from the start of the next block at velocity 100: exactly what a
// note-on at the block's first sample gives, up to the rounding of 100/127.
TEST (HostEditor, AuditionButtonsSoundTheirVoices)
{
    constexpr int numSamples = 4 * host::blockSize;
    constexpr int maximumWaitingBlocks = 1000;

    for (int voice = 0; voice < host::numVoices; ++voice)
    {
        SCOPED_TRACE (voice);
        const auto clicked = host::createPreparedInstance();
        const auto played = host::createPreparedInstance();
        ASSERT_NE (clicked, nullptr);
        ASSERT_NE (played, nullptr);

        // The first block of a fresh instance is not quite silent (the drive
        // stage starts from rest); both play it before the click.
        host::render (*clicked, host::blockSize);
        host::render (*played, host::blockSize);

        // Silent blocks go by in both, with the message loop running between
        // them, until the block in which the click's audition starts.
        int silentBlocks = 0;
        juce::AudioBuffer<float> firstBlock;
        {
            std::unique_ptr<juce::AudioProcessorEditor> editor (clicked->createEditorIfNeeded());
            ASSERT_NE (editor, nullptr);
            const host::EditorWindow window (*editor);
            ASSERT_TRUE (window.waitUntilDrawn());
            ASSERT_TRUE (window.clickAuditionButton (voice));

            for (; silentBlocks < maximumWaitingBlocks; ++silentBlocks)
            {
                host::pumpMessages (10);
                firstBlock = host::render (*clicked, host::blockSize);
                if (firstBlock.getMagnitude (0, host::blockSize) > 0.0f)
                    break;
                host::render (*played, host::blockSize);
            }
        }
        ASSERT_LT (silentBlocks, maximumWaitingBlocks) << "the click never sounded";

        const auto rest = host::render (*clicked, numSamples - host::blockSize);
        juce::AudioBuffer<float> fromClick (rest.getNumChannels(), numSamples);
        for (int channel = 0; channel < fromClick.getNumChannels(); ++channel)
        {
            fromClick.copyFrom (channel, 0, firstBlock, channel, 0, host::blockSize);
            fromClick.copyFrom (channel, host::blockSize, rest, channel, 0, rest.getNumSamples());
        }

        const auto fromNote = host::render (*played, numSamples, host::voiceKeys[voice]);

        const float peak = fromNote.getMagnitude (0, numSamples);
        ASSERT_GT (peak, 0.01f);

        float largestDifference = 0.0f;
        for (int channel = 0; channel < fromNote.getNumChannels(); ++channel)
            for (int i = 0; i < numSamples; ++i)
                largestDifference = std::max (largestDifference, std::abs (fromClick.getSample (channel, i) - fromNote.getSample (channel, i)));

        EXPECT_LT (largestDifference, 1.0e-4f * peak);
    }

    EXPECT_EQ (unexpectedDisplayErrorCount(), 0);
}

// The user's zoom, the default every new window takes: the hosted editor of
// either plug-in asks its host for the zoomed size and draws all of it (also
// under Wine).
TEST (HostEditor, OpensAtTheUsersZoomAndDrawsAllOfIt)
{
    const host::ScopedUserZoom userZoom (150);
    ASSERT_TRUE (userZoom.written);

    for (const auto& bundle : { host::bundle(), host::multiBundle() })
    {
        SCOPED_TRACE (bundle.getFileName());
        const auto plugin = host::createPreparedInstance (bundle);
        ASSERT_NE (plugin, nullptr);
        std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        EXPECT_EQ (editor->getWidth(), 1050);
        EXPECT_EQ (editor->getHeight(), 1080);

        const host::EditorWindow window (*editor);
        ASSERT_TRUE (window.waitUntilDrawn());
        EXPECT_EQ (window.getWidth(), 1050);
        EXPECT_EQ (window.getHeight(), 1080);

        // The bottom right corner, beyond the unzoomed window, is drawn by
        // the editor, not left in the host's black.
        EXPECT_GT (countDistinctColours (window.nativeWindow(), 700, 720, 350, 360), 1);
    }
    EXPECT_EQ (unexpectedDisplayErrorCount(), 0);
}
