#include "HostedPlugin.h"
#include "HostPlatform.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

// Everything a host does to one instance at once: an audio thread rendering
// blocks of every size with notes for all keys, a thread automating every
// parameter, a thread saving and restoring state and switching programs, and
// the message thread opening and closing the editor and clicking its audition
// buttons. ZABRO_STRESS_SECONDS sets how long (20 s by default).
namespace
{
    using Clock = std::chrono::steady_clock;

    constexpr int maximumBlockSize = 1024;
    // A thread whose count stands still this long is taken to be stuck.
    constexpr auto stallLimit = std::chrono::seconds (60);

    double stressSeconds()
    {
        const auto text = juce::SystemStats::getEnvironmentVariable ("ZABRO_STRESS_SECONDS", "20");
        return juce::jlimit (1.0, 3600.0, text.getDoubleValue());
    }

    struct Progress
    {
        const char* what;
        std::atomic<long> count { 0 };
    };

    struct Counts
    {
        Progress blocks { "audio blocks" };
        Progress parameterChanges { "parameter changes" };
        Progress stateRestores { "state restores" };
        Progress editorCycles { "editor cycles" };
        std::atomic<long> samples { 0 };
        std::atomic<long> programChanges { 0 };
        std::atomic<long> auditionClicks { 0 };
        std::atomic<long> nonFiniteSamples { 0 };
        std::atomic<float> peak { 0.0f };

        void print (const char* heading) const
        {
            std::printf ("%s: %ld audio blocks (%ld samples), %ld parameter changes, "
                         "%ld state restores, %ld program changes, %ld editor cycles, %ld audition clicks\n",
                         heading, blocks.count.load(), samples.load(), parameterChanges.count.load(),
                         stateRestores.count.load(), programChanges.load(), editorCycles.count.load(), auditionClicks.load());
            std::fflush (stdout);
        }
    };

    // Ends the process when a thread stops making progress while the run
    // lasts, or when the threads do not all finish once told to stop: a
    // deadlock cannot be reported any other way.
    enum class Phase { running, stopping, stopped };

    class Watchdog
    {
    public:
        Watchdog (Counts& countsIn, std::initializer_list<Progress*> watched)
            : counts (countsIn), progress (watched), thread ([this] { run(); })
        {
        }

        ~Watchdog()
        {
            phase = Phase::stopped;
            thread.join();
        }

        void runEnded() { phase = Phase::stopping; }
        void threadsFinished() { phase = Phase::stopped; }

    private:
        void run()
        {
            std::vector<long> lastCounts (progress.size(), -1);
            std::vector<Clock::time_point> lastMoves (progress.size(), Clock::now());
            Clock::time_point stopRequested {};

            while (phase != Phase::stopped)
            {
                std::this_thread::sleep_for (std::chrono::milliseconds (100));
                const auto now = Clock::now();

                if (phase == Phase::stopping)
                {
                    if (stopRequested == Clock::time_point {})
                        stopRequested = now;
                    else if (now - stopRequested > stallLimit)
                        fail ("the threads did not finish after being told to stop");
                    continue;
                }

                for (size_t i = 0; i < progress.size(); ++i)
                {
                    const long count = progress[i]->count.load();
                    if (count != lastCounts[i])
                    {
                        lastCounts[i] = count;
                        lastMoves[i] = now;
                    }
                    else if (now - lastMoves[i] > stallLimit)
                    {
                        fail (progress[i]->what);
                    }
                }
            }
        }

        [[noreturn]] void fail (const char* what) const
        {
            std::fprintf (stderr, "watchdog: no progress in %s for %lld s; a thread is stuck\n",
                          what, static_cast<long long> (stallLimit.count()));
            counts.print ("so far");
            std::abort();
        }

        Counts& counts;
        std::vector<Progress*> progress;
        std::atomic<Phase> phase { Phase::running };
        std::thread thread;
    };

    // The three non-message threads; stopped and joined when leaving scope, so
    // that a failed assertion on the message thread leaves none running.
    class HostThreads
    {
    public:
        HostThreads (juce::AudioPluginInstance& pluginIn, Counts& countsIn)
            : plugin (pluginIn), counts (countsIn)
        {
            start ([this] { renderAudio(); });
            start ([this] { automateParameters(); });
            start ([this] { saveRestoreAndSwitchPrograms(); });
        }

        ~HostThreads() { stop(); }

        // The state calls wait for the message thread, so it keeps handling
        // messages until every thread has left its loop.
        void stop()
        {
            running = false;
            while (finished < static_cast<int> (threads.size()))
                host::pumpMessages (10);

            for (auto& thread : threads)
                if (thread.joinable())
                    thread.join();
        }

    private:
        // Blocks of 1 to 1024 samples, each with up to three notes at random
        // places, the keys taken in turn so that every voice keeps sounding.
        void renderAudio()
        {
            juce::Random random (1);
            juce::AudioBuffer<float> buffer (plugin.getTotalNumOutputChannels(), maximumBlockSize);
            juce::MidiBuffer midi;
            int nextKey = 0;

            while (running)
            {
                const int numSamples = 1 + random.nextInt (maximumBlockSize);
                buffer.setSize (buffer.getNumChannels(), numSamples, false, false, true);
                buffer.clear();

                midi.clear();
                for (int note = random.nextInt (4); --note >= 0;)
                {
                    const int key = host::voiceKeys[nextKey++ % host::numVoices];
                    const auto velocity = static_cast<juce::uint8> (1 + random.nextInt (127));
                    midi.addEvent (juce::MidiMessage::noteOn (1 + random.nextInt (16), key, velocity), random.nextInt (numSamples));
                }

                plugin.processBlock (buffer, midi);

                host::SampleFaults faults;
                faults.inspect (buffer);
                counts.nonFiniteSamples += faults.nonFinite;
                counts.peak = std::max (counts.peak.load(), buffer.getMagnitude (0, numSamples));
                counts.samples += numSamples;
                ++counts.blocks.count;
                std::this_thread::yield();
            }
        }

        // All 23 parameters to random values, then a pause of a millisecond,
        // about as often as a host sends automation.
        void automateParameters()
        {
            juce::Random random (2);

            while (running)
            {
                for (int index = 0; index < host::numPluginParameters; ++index)
                {
                    host::parameter (plugin, index)->setValue (random.nextFloat());
                    ++counts.parameterChanges.count;
                }

                std::this_thread::sleep_for (std::chrono::milliseconds (1));
            }
        }

        // Saves, restores the state saved the round before, and now and then
        // switches to a random program.
        void saveRestoreAndSwitchPrograms()
        {
            juce::Random random (3);
            juce::MemoryBlock previous;
            plugin.getStateInformation (previous);

            while (running)
            {
                juce::MemoryBlock current;
                plugin.getStateInformation (current);
                plugin.setStateInformation (previous.getData(), static_cast<int> (previous.getSize()));
                previous = std::move (current);
                ++counts.stateRestores.count;

                if (random.nextInt (4) == 0)
                {
                    plugin.setCurrentProgram (random.nextInt (plugin.getNumPrograms()));
                    ++counts.programChanges;
                }

                std::this_thread::sleep_for (std::chrono::milliseconds (2));
            }
        }

        template <typename Loop>
        void start (Loop&& loop)
        {
            threads.emplace_back ([this, loop]
            {
                loop();
                ++finished;
            });
        }

        juce::AudioPluginInstance& plugin;
        Counts& counts;
        std::atomic<bool> running { true };
        std::atomic<int> finished { 0 };
        std::vector<std::thread> threads;
    };
}

TEST (HostConcurrency, AudioAutomationStateAndEditorThreadsAtOnce)
{
    const auto plugin = host::createPreparedInstance (juce::AudioChannelSet::stereo(), host::sampleRate, maximumBlockSize);
    ASSERT_NE (plugin, nullptr);

    const double seconds = stressSeconds();
    const auto end = Clock::now() + std::chrono::duration_cast<Clock::duration> (std::chrono::duration<double> (seconds));

    Counts counts;
    Watchdog watchdog (counts, { &counts.blocks, &counts.parameterChanges, &counts.stateRestores, &counts.editorCycles });

    {
        HostThreads threads (*plugin, counts);
        juce::Random random (4);

        // The message thread: the editor is opened, shown, clicked and closed
        // again and again.
        while (Clock::now() < end)
        {
            std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
            ASSERT_NE (editor, nullptr);

            {
                const host::EditorWindow window (*editor);
                ASSERT_TRUE (window.waitForEmbeddedWindow());
                host::pumpMessages (40);

                for (int click = 1 + random.nextInt (3); --click >= 0;)
                {
                    ASSERT_TRUE (window.clickAuditionButton (random.nextInt (host::numVoices)));
                    ++counts.auditionClicks;
                    host::pumpMessages (20);
                }
            }

            editor.reset();
            host::pumpMessages (20);
            ++counts.editorCycles.count;
        }

        watchdog.runEnded();
        threads.stop();
    }

    watchdog.threadsFinished();
    counts.print (juce::String::formatted ("stress run of %.1f s", seconds).toRawUTF8());

    EXPECT_EQ (counts.nonFiniteSamples.load(), 0);
    EXPECT_GT (counts.peak.load(), 0.01f);
    EXPECT_GT (counts.blocks.count.load(), 0);
    EXPECT_GT (counts.stateRestores.count.load(), 0);
    EXPECT_GT (counts.editorCycles.count.load(), 0);
    EXPECT_EQ (unexpectedDisplayErrorCount(), 0);

    EXPECT_TRUE (host::savedStateHoldsNewValues (*plugin));
}
