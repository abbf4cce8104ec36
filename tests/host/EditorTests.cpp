#include "HostedPlugin.h"
#include "XDisplay.h"

#include <gtest/gtest.h>

#include <atomic>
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
    constexpr int minimumColours = 50;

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
            auto* peer = window.getPeer();
            ASSERT_NE (peer, nullptr);

            // The host's side of the window is plain black; the embedded
            // editor draws its panel, texts and knobs into it.
            const auto windowID = reinterpret_cast<std::uintptr_t> (peer->getNativeHandle());
            int colours = 0;
            for (int attempt = 0; attempt < 30 && colours <= minimumColours; ++attempt)
            {
                host::pumpMessages (100);
                colours = countDistinctColours (windowID, 0, 0, 700, 720);
            }

            EXPECT_GT (colours, minimumColours);

            // The editor's timers run for a while against the rendering thread.
            host::pumpMessages (300);
            EXPECT_EQ (editor->getWidth(), 700);
            EXPECT_EQ (editor->getHeight(), 720);
        }

        editor.reset();
        EXPECT_EQ (plugin->getActiveEditor(), nullptr);
        host::pumpMessages (150);
    }

    audio.stop();

    EXPECT_GT (audio.blocks.load(), 20);
    EXPECT_EQ (audio.nonFiniteSamples.load(), 0);
    EXPECT_GT (audio.peak.load(), 0.01f);
    EXPECT_EQ (unexpectedXErrorCount(), 0);
}
