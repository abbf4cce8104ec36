// Instances of the built plug-ins made, worked and destroyed again and again
// by hosts that do not use JUCE, as most hosts do not. While one thread
// renders blocks with notes and parameter changes, the host's message thread
// changes parameters, saves the state, and in some rounds opens the editor
// and serves its run loop, then closes it. Then the instance goes, while the
// plug-in's own message thread may be running its timers. Under
// ThreadSanitizer this shows races between the wrappers' threads; elsewhere
// it checks that nothing crashes, hangs or goes non-finite.

#include "HostPlatform.h"
#include "LilvHost.h"
#include "MemoryBStream.h"
#include "ParentWindow.h"
#include "Vst3HostBlock.h"
#include "Vst3HostFrame.h"
#include "Vst3Module.h"

#include <lv2/instance-access/instance-access.h>
#include <lv2/ui/ui.h>

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <random>
#include <thread>
#include <vector>

namespace
{
    using namespace Steinberg;
    using Clock = std::chrono::steady_clock;

    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;
    // Two runs of each pairing of release order and editor in the VST3 test; in the LV2 test, four
    // cycles with an editor and four without.
    constexpr int cycles = 8;
    constexpr int messageRounds = 24;
    constexpr int editorWidth = 700, editorHeight = 720;
    constexpr std::uint8_t voiceKeys[] { 36, 38, 39, 42, 46, 45, 37 };
    // Longer than any block takes, even under a sanitizer on a busy machine.
    constexpr auto stallLimit = std::chrono::seconds (60);

    // The host's audio thread for one instance: renders block after block
    // until stopped, counting the blocks and those that came out wrong.
    class AudioThread
    {
    public:
        explicit AudioThread (std::function<bool (long)> renderBlock)
            : render (std::move (renderBlock)), thread ([this] { run(); })
        {
        }

        // A failed assertion leaves the test body early. Joining here keeps the thread from using
        // objects its callback refers to after they have gone, provided they are declared before
        // the AudioThread.
        ~AudioThread() { stop(); }

        // Lets the block under way finish. A second call, such as the destructor's after an
        // explicit stop, finds nothing to join.
        void stop()
        {
            running = false;
            if (thread.joinable())
                thread.join();
        }

        // Waits until the thread has rendered one more block than before.
        bool waitForNextBlock()
        {
            // The count rises when a block ends, so the block awaited may have begun before this
            // call. It proves that the audio thread moves on, not that a whole block ran after the
            // caller's last change.
            const auto before = blocks.load();
            const auto deadline = Clock::now() + stallLimit;
            while (blocks.load() == before)
            {
                if (Clock::now() > deadline)
                    return false;
                std::this_thread::yield();
            }
            return true;
        }

        long blocksRendered() const { return blocks.load(); }
        long faultyBlocks() const { return faults.load(); }

    private:
        void run()
        {
            for (long index = 0; running; ++index)
            {
                // A fault is counted before its block, so whoever sees the block count rise can
                // also see the fault.
                if (! render (index))
                    ++faults;
                ++blocks;
            }
        }

        std::function<bool (long)> render;
        std::atomic<bool> running { true };
        std::atomic<long> blocks { 0 }, faults { 0 };
        // Declared last because members are initialised in declaration order: run() uses the
        // callback, the flag and the counters as soon as the thread starts.
        std::thread thread;
    };

    //==========================================================================
    std::vector<Vst::ParamID> automatableParameters (Vst::IEditController& controller)
    {
        // Collects ids, not indices, since both the controller and the parameter queues are
        // addressed by id. A parameter whose info cannot be read is left out.
        std::vector<Vst::ParamID> ids;
        for (int32 i = 0; i < controller.getParameterCount(); ++i)
            if (Vst::ParameterInfo info {}; controller.getParameterInfo (i, info) == kResultOk
                                            && (info.flags & Vst::ParameterInfo::kCanAutomate) != 0)
                ids.push_back (info.id);
        return ids;
    }

    // The memory a VST3 host renders one instance's blocks in: every output
    // bus with its arrangement's channels, and each block a note and a
    // parameter change.
    class Vst3Blocks
    {
    public:
        Vst3Blocks (Vst::IAudioProcessor& processorToRun, std::vector<Vst::ParamID> parameterIds, int numBuses)
            : processor (processorToRun), ids (std::move (parameterIds)), buses (static_cast<std::size_t> (numBuses))
        {
            for (int bus = 0; bus < numBuses; ++bus)
            {
                // Starts empty, so a bus whose arrangement is not filled in gets no channels.
                Vst::SpeakerArrangement arrangement {};
                processor.getBusArrangement (Vst::kOutput, bus, arrangement);
                for (int channel = 0; channel < Vst::SpeakerArr::getChannelCount (arrangement); ++channel)
                    samples.emplace_back (static_cast<std::size_t> (blockSize), 0.0f);
                buses[static_cast<std::size_t> (bus)].numChannels = Vst::SpeakerArr::getChannelCount (arrangement);
            }

            for (auto& channel : samples)
                channels.push_back (channel.data());

            // Taken only once the pointer list has stopped growing, since push_back may move its
            // array. Each bus gets a consecutive slice: with two stereo buses, the first starts at
            // pointer 0 and the second at pointer 2.
            auto* next = channels.data();
            for (auto& bus : buses)
            {
                bus.channelBuffers32 = next;
                next += bus.numChannels;
            }
        }

        bool render (long index)
        {
            changes.clear();
            // Takes the parameters in turn: with 5 ids, block 7 changes the one at index 2, at
            // sample 7. The list must not be empty, or the modulo divides by zero; the test
            // asserts this before it builds the object.
            if (auto* queue = changes.addQueue (ids[static_cast<std::size_t> (index) % ids.size()]))
                queue->add (static_cast<int32> (index % blockSize), unit (random));

            events.clear();
            Vst::Event note {};
            note.type = Vst::Event::kNoteOnEvent;
            // 37 and 512 share no factor, so 512 successive blocks put the note on every sample
            // position once. Block 14, for example, starts it at 518 % 512 = 6.
            note.sampleOffset = static_cast<int32> ((index * 37) % blockSize);
            note.noteOn = { 0, voiceKeys[static_cast<std::size_t> (index) % std::size (voiceKeys)], 0.0f, 0.8f, 0, -1 };
            events.addEvent (note);

            Vst::ProcessData data;
            data.processMode = Vst::kRealtime;
            data.symbolicSampleSize = Vst::kSample32;
            data.numSamples = blockSize;
            data.numOutputs = static_cast<int32> (buses.size());
            data.outputs = buses.data();
            data.inputParameterChanges = &changes;
            data.inputEvents = &events;

            // A block passes only if the call succeeds and every sample of every output channel is
            // finite. After a failed call the samples are not looked at.
            return processor.process (data) == kResultOk && samplesAreFinite();
        }

    private:
        bool samplesAreFinite() const
        {
            for (const auto& channel : samples)
                for (const auto sample : channel)
                    if (! std::isfinite (sample))
                        return false;
            return true;
        }

        // Only a reference: the caller must keep the processor alive until the last render() has
        // returned.
        Vst::IAudioProcessor& processor;
        std::vector<Vst::ParamID> ids;
        std::vector<Vst::AudioBusBuffers> buses;
        std::vector<std::vector<float>> samples;
        std::vector<float*> channels;
        BlockParameterChanges changes;
        BlockEventList events;
        // The fixed seed gives each new instance the same sequence of parameter values, whatever
        // the thread timing.
        std::minstd_rand random { 1 };
        std::uniform_real_distribution<double> unit { 0.0, 1.0 };
    };

    // A VST3 editor in the host's window, open for as long as this lives.
    class Vst3Editor
    {
    public:
        Vst3Editor (Vst::IEditController& controller, Vst3HostFrame& frame, const ParentWindow& parent)
            : view (controller.createView (Vst::ViewType::kEditor))
        {
            // A view that exists but cannot embed in an X11 window stays unattached; the
            // destructor still releases it.
            if (view == nullptr || view->isPlatformTypeSupported (kPlatformTypeX11EmbedWindowID) != kResultTrue)
                return;

            // Set before attaching, so the view can already query the frame for the run loop while
            // it attaches. The window id then travels in the pointer's bits; it is not an address.
            view->setFrame (&frame);
            attached = view->attached (reinterpret_cast<void*> (parent.id()), kPlatformTypeX11EmbedWindowID) == kResultOk;
        }

        // Undoes the constructor in reverse: the view leaves the window if it was attached, lets
        // go of the frame, and only then loses the reference that createView() gave.
        ~Vst3Editor()
        {
            if (view == nullptr)
                return;

            if (attached)
                view->removed();
            view->setFrame (nullptr);
            view->release();
        }

        bool isOpen() const noexcept { return attached; }

        Vst3Editor (const Vst3Editor&) = delete;
        Vst3Editor& operator= (const Vst3Editor&) = delete;

    private:
        IPlugView* view;
        bool attached = false;
    };

    struct Vst3Plugin
    {
        const char* name;
        const char* binary;
    };

    class Vst3WrapperRaces : public testing::TestWithParam<Vst3Plugin>
    {
    };

    // What the host's message thread does in each round: every automatable
    // parameter to a new value through the controller, and the state saved.
    void changeParametersAndSaveState (const Vst3Module::Instance& instance, const std::vector<Vst::ParamID>& ids, int round)
    {
        // Steps through 0.0 to 1.0 in tenths, shifted by one for each parameter: in round 3 the
        // parameter at index 9 gets 12 % 11 = 1, so 0.1. A parameter's value therefore differs
        // from one round to the next.
        for (std::size_t i = 0; i < ids.size(); ++i)
            instance.controller->setParamNormalized (ids[i], static_cast<double> ((static_cast<std::size_t> (round) + i) % 11) / 10.0);

        // The saved bytes are dropped on return. What matters is that getState() runs while the
        // audio thread may be inside process().
        MemoryBStream saved ({}, MemoryBStream::Size::none);
        instance.component->getState (&saved);
    }
}

TEST_P (Vst3WrapperRaces, InstancesComeAndGoWhileTheyWork)
{
    // Declared first so that it is destroyed last, after the neighbour that was made from it.
    const Vst3Module module (GetParam().binary);
    ASSERT_TRUE (module.isLoaded());
    // One window serves all the cycles: each editor has left it before the next is attached.
    const ParentWindow window (editorWidth, editorHeight);
    ASSERT_TRUE (window.isOpen());
    // Another instance in the session keeps the plug-in's message thread
    // running while each instance of the cycles goes.
    const auto neighbour = module.createConnectedPair();
    ASSERT_TRUE (neighbour.isComplete());

    long blocks = 0;
    for (int cycle = 0; cycle < cycles; ++cycle)
    {
        SCOPED_TRACE (cycle);
        auto instance = module.createConnectedPair();
        ASSERT_TRUE (instance.isComplete());
        // Both orders of release, each with and without an editor.
        instance.componentEndsFirst = cycle % 2 == 0;
        // Changes every second cycle while the release order changes every cycle, so four cycles
        // cover all pairings: 0 and 1 have an editor, 2 and 3 have none, and the component ends
        // first in 0 and 2.
        const bool withEditor = cycle % 4 < 2;

        auto* processor = queryFrom<Vst::IAudioProcessor> (instance.component, Vst::IAudioProcessor_iid);
        ASSERT_NE (processor, nullptr);
        // The largest block announced here is the size every render() call uses. Setup has to come
        // before setActive(), and setActive() before setProcessing(); the end of the cycle undoes
        // the last two in reverse.
        Vst::ProcessSetup setup { Vst::kRealtime, Vst::kSample32, blockSize, sampleRate };
        ASSERT_EQ (processor->setupProcessing (setup), kResultOk);
        ASSERT_EQ (instance.component->setActive (true), kResultOk);
        processor->setProcessing (true);

        const auto ids = automatableParameters (*instance.controller);
        ASSERT_FALSE (ids.empty());
        {
            // These three live in a scope that ends before the processor is released. They go in
            // reverse order, so the audio thread is joined before the buffers it renders into are
            // freed.
            Vst3Blocks host (*processor, ids, instance.component->getBusCount (Vst::kAudio, Vst::kOutput));
            AudioThread audio ([&host] (long index) { return host.render (index); });
            Vst3HostFrame frame;

            {
                // The inner scope closes the editor while the audio thread still renders, and
                // before the frame that its view points to goes.
                std::unique_ptr<Vst3Editor> editor;
                if (withEditor)
                {
                    editor = std::make_unique<Vst3Editor> (*instance.controller, frame, window);
                    ASSERT_TRUE (editor->isOpen());
                }

                for (int round = 0; round < messageRounds; ++round)
                {
                    changeParametersAndSaveState (instance, ids, round);
                    // Without an editor nothing has registered with the frame, and this returns
                    // without calling anyone.
                    frame.dispatch();
                    // Ties the two threads together: the 24 rounds span at least 24 blocks,
                    // instead of being over before the audio thread has got going. False means
                    // that no block ended within the stall limit.
                    ASSERT_TRUE (audio.waitForNextBlock());
                }
            }

            // Joined before the counters are read, so that they include the last block.
            audio.stop();
            EXPECT_EQ (audio.faultyBlocks(), 0);
            blocks += audio.blocksRendered();
        }

        processor->setProcessing (false);
        instance.component->setActive (false);
        // Gives back the reference taken by the query, before the instance itself is destroyed at
        // the end of the loop body.
        processor->release();
    }

    // X errors do not end the process here, so without this check a bad window request would go
    // unnoticed.
    EXPECT_EQ (unexpectedDisplayErrorCount(), 0);
    std::printf ("%s: %d instances, %ld blocks\n", GetParam().name, cycles, blocks);
}

// The last argument puts the plug-in's name into the test's name, where GoogleTest accepts only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P (BothPlugins, Vst3WrapperRaces,
                          testing::Values (Vst3Plugin { "Zabro", ZABRO_VST3_BINARY },
                                           Vst3Plugin { "ZabroMulti", ZABRO_MULTI_VST3_BINARY }),
                          [] (const testing::TestParamInfo<Vst3Plugin>& test) { return std::string (test.param.name); });

//==============================================================================
namespace
{
    // An LV2 plug-in's own UI in the host's window, reaching into its
    // instance, open for as long as this lives; the host calls idle() from
    // its message thread.
    class Lv2Editor
    {
    public:
        Lv2Editor (LilvHost& host, const char* bundle, const char* uri, const ParentWindow& parent)
            : library (dlopen (host.libraryPath().c_str(), RTLD_NOW | RTLD_LOCAL))
        {
            // Each early return leaves the handle null. The test sees that through isOpen(), and
            // the destructor undoes only the steps that were taken.
            if (library == nullptr)
                return;

            const auto entry = reinterpret_cast<LV2UI_DescriptorFunction> (dlsym (library, "lv2ui_descriptor"));
            descriptor = entry != nullptr ? entry (0) : nullptr;
            if (descriptor == nullptr)
                return;

            const LV2_Feature instanceAccess { LV2_INSTANCE_ACCESS_URI, host.handle() };
            const LV2_Feature parentWindow { LV2_UI__parent, reinterpret_cast<void*> (parent.id()) };
            const LV2_Feature uridMap { LV2_URID__map, host.uridMap() };
            // The resize and options data are members, not locals, so the pointers the UI receives
            // stay valid for as long as the editor lives. The feature structs themselves last only
            // for the instantiate() call.
            const LV2_Feature resizeFeature { LV2_UI__resize, &resize };
            const LV2_Feature optionsFeature { LV2_OPTIONS__options, options };
            // LV2 passes features without a count; the null pointer ends the list.
            const LV2_Feature* features[] { &instanceAccess, &parentWindow, &uridMap, &resizeFeature, &optionsFeature, nullptr };

            LV2UI_Widget widget = nullptr;
            handle = descriptor->instantiate (descriptor, uri, bundle, ignoreWrite, this, &widget, features);
            if (handle != nullptr && descriptor->extension_data != nullptr)
                idleInterface = static_cast<const LV2UI_Idle_Interface*> (descriptor->extension_data (LV2_UI__idleInterface));
        }

        // The UI is cleaned up before the library closes, since the descriptor and the cleanup
        // code belong to that library. The host must outlive this object, because the UI was given
        // its instance handle.
        ~Lv2Editor()
        {
            if (handle != nullptr)
                descriptor->cleanup (handle);
            if (library != nullptr)
                dlclose (library);
        }

        // Both are required because idle() uses them unchecked; call it only while this is true.
        bool isOpen() const noexcept { return handle != nullptr && idleInterface != nullptr; }
        void idle() { idleInterface->idle (handle); }

        Lv2Editor (const Lv2Editor&) = delete;
        Lv2Editor& operator= (const Lv2Editor&) = delete;

    private:
        // Values the UI writes are dropped, so the audio thread remains the one sender of
        // parameter changes through the host.
        static void ignoreWrite (LV2UI_Controller, std::uint32_t, std::uint32_t, std::uint32_t, const void*) {}
        // Zero reports success to the UI, though the host's window keeps its size.
        static int acceptSize (LV2UI_Feature_Handle, int, int) { return 0; }

        void* library;
        const LV2UI_Descriptor* descriptor = nullptr;
        LV2UI_Handle handle = nullptr;
        const LV2UI_Idle_Interface* idleInterface = nullptr;
        LV2UI_Resize resize { this, acceptSize };
        // LV2 ends an options array with a zeroed entry, so this single entry makes an empty list.
        LV2_Options_Option options[1] { { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr } };
    };

    struct Lv2Plugin
    {
        const char* name;
        const char* bundle;
        const char* uri;
    };

    class Lv2WrapperRaces : public testing::TestWithParam<Lv2Plugin>
    {
    };
}

TEST_P (Lv2WrapperRaces, InstancesComeAndGoWhileTheyWork)
{
    const ParentWindow window (editorWidth, editorHeight);
    ASSERT_TRUE (window.isOpen());

    long blocks = 0;
    for (int cycle = 0; cycle < cycles; ++cycle)
    {
        SCOPED_TRACE (cycle);
        // Destroyed last in each cycle, after the audio thread and the editor that both use it.
        LilvHost host (GetParam().bundle, GetParam().uri);
        ASSERT_TRUE (host.isLoaded());
        // The audio callback holds this list by reference and takes a modulo by its size, so it
        // must outlive the thread and must not be empty.
        const auto properties = host.properties();
        ASSERT_FALSE (properties.empty());

        // An LV2 host's parameter changes travel with the block, in the
        // atom input, so they come from the audio thread.
        AudioThread audio ([&host, &properties] (long index)
        {
            const auto& property = properties[static_cast<std::size_t> (index) % properties.size()];
            const auto fraction = static_cast<float> (index % 11) / 10.0f;
            // Scales the fraction into the property's own range. With 4 properties, block 13 sets
            // the one at index 1 to 13 % 11 = 2 tenths of the way: in a range of -20 to 20 that is
            // -12. Both ends of the range are reached, at 0 and 10 tenths.
            host.sendPatchSet (property.uri, property.minimum + fraction * (property.maximum - property.minimum));
            host.sendNoteOn (voiceKeys[static_cast<std::size_t> (index) % std::size (voiceKeys)], 100);
            return host.run().wellFormed && host.audioIsFinite();
        });

        {
            // Ends before the audio thread is stopped, so the UI is also cleaned up while the
            // instance is still running.
            std::unique_ptr<Lv2Editor> editor;
            if (cycle % 2 == 0)
            {
                editor = std::make_unique<Lv2Editor> (host, GetParam().bundle, GetParam().uri, window);
                ASSERT_TRUE (editor->isOpen());
            }

            // The state may be saved while the plug-in runs.
            for (int round = 0; round < messageRounds; ++round)
            {
                EXPECT_TRUE (host.saveState() != nullptr);
                if (editor != nullptr)
                    editor->idle();
                ASSERT_TRUE (audio.waitForNextBlock());
            }
        }

        audio.stop();
        EXPECT_EQ (audio.faultyBlocks(), 0);
        blocks += audio.blocksRendered();
    }

    EXPECT_EQ (unexpectedDisplayErrorCount(), 0);
    std::printf ("%s: %d instances, %ld blocks\n", GetParam().name, cycles, blocks);
}

INSTANTIATE_TEST_SUITE_P (BothPlugins, Lv2WrapperRaces,
                          testing::Values (Lv2Plugin { "Zabro", ZABRO_LV2_BUNDLE, ZABRO_LV2_URI },
                                           Lv2Plugin { "ZabroMulti", ZABRO_MULTI_LV2_BUNDLE, ZABRO_MULTI_LV2_URI }),
                          [] (const testing::TestParamInfo<Lv2Plugin>& test) { return std::string (test.param.name); });
