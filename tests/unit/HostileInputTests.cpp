/*
 * Renders a ZabroProcessor under sample rates, block sizes, MIDI data, parameter extremes, call
 * orders and thread activity that strain it, and checks that the output stays finite and within
 * outputBound. everyVoice supplies dense notes, allFiniteAndBounded judges a rendered buffer, and
 * CountedRender adds up the allocations and blocking calls seen around processBlock. A test that
 * uses CountedRender carries one instance through all its blocks and demands zero totals at the
 * end, so a single allocation in one block fails it.
 */
#include "RealtimeCallCounter.h"
#include "Params.h"
#include "ProcessorTestSupport.h"

#include <gtest/gtest.h>

#include <random>
#include <thread>

namespace
{
    // The drive curve's output lies in ((-1 - tanh 0.3) / tanh g, (1 - tanh 0.3) / tanh g)
    // with g >= 1, and the volume adds at most +6 dB: |out| < 1.2913 / tanh (1) * 1.9953 = 3.383.
    constexpr float outputBound = 3.39f;

    // Exact zeros pass, but subnormal values fail along with NaN and infinity, because they can
    // slow floating-point work badly. A buffer of no samples passes.
    bool allFiniteAndBounded (const juce::AudioBuffer<float>& buffer, float bound)
    {
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
            {
                const float x = buffer.getSample (ch, i);
                if (! std::isfinite (x) || std::abs (x) > bound || (x != 0.0f && std::abs (x) < std::numeric_limits<float>::min()))
                    return false;
            }
        return true;
    }

    // Velocity stays within 1 to 127, since a note-on of velocity 0 counts as a note-off: n = 0
    // gives 1, n = 1 gives 38, n = 4 gives 1 + 148 % 127 = 22. The step must be positive or the
    // loop would not end, and a block of 0 samples gets no events.
    juce::MidiBuffer everyVoice (int numSamples, int step)
    {
        juce::MidiBuffer midi;
        const int notes[] { 36, 37, 38, 39, 42, 45, 46 };
        int n = 0;
        for (int position = 0; position < numSamples; position += step)
            midi.addEvent (juce::MidiMessage::noteOn (1 + n % 16, notes[n % 7], static_cast<juce::uint8> (1 + (n * 37) % 127)), position), ++n;
        return midi;
    }

    void setEveryParameter (ZabroProcessor& processor, float normalised)
    {
        for (auto* p : processor.getParameters())
            p->setValueNotifyingHost (normalised);
    }

    // Renders with counters of heap allocations and blocking calls around processBlock alone.
    struct CountedRender
    {
        std::size_t allocations = 0, locks = 0;

        void operator() (ZabroProcessor& processor, juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
        {
            // The counter lives only for this call, so buffers and MIDI built by the test stay out
            // of the totals.
            const ScopedRealtimeCallCount count;
            processor.processBlock (buffer, midi);
            allocations += count.allocations();
            locks += count.locks();
        }
    };
}

TEST (HostileInput, AnySampleRateAndBlockSize)
{
    ZabroProcessor processor;
    CountedRender render;

    for (double rate : { 8000.0, 11025.0, 22050.0, 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0, 384000.0 })
    {
        // Prepared for 512 samples, the processor is then also given blocks of 0, 1031 and 8192,
        // so the announced size is no upper limit here.
        processor.prepareToPlay (rate, 512);
        for (int blockSize : { 0, 1, 7, 333, 512, 1031, 8192 })
        {
            juce::AudioBuffer<float> buffer (2, blockSize);
            auto midi = everyVoice (blockSize, 5);
            render (processor, buffer, midi);
            ASSERT_TRUE (allFiniteAndBounded (buffer, outputBound)) << rate << " Hz, block " << blockSize;
        }
    }

    EXPECT_EQ (render.allocations, 0u);
    EXPECT_EQ (render.locks, 0u);
}

TEST (HostileInput, MalformedAndExcessiveMidi)
{
    ZabroProcessor processor;
    processor.prepareToPlay (48000.0, 512);
    CountedRender render;
    std::mt19937 random (7);

    juce::MidiBuffer midi;
    for (int status = 0; status < 256; ++status)
    {
        // Goes through all 256 values of the first byte, and offers each with two, one and no data
        // bytes.
        const juce::uint8 bytes[] { static_cast<juce::uint8> (status), 38, 127 };
        midi.addEvent (bytes, 3, status % 512);
        midi.addEvent (bytes, 1, status % 512);
        midi.addEvent (bytes, 2, status % 512);
    }
    for (int i = 0; i < 5000; ++i)
    {
        juce::uint8 garbage[3];
        for (auto& b : garbage)
            b = static_cast<juce::uint8> (random());
        // Positions run from -44 to 555, so some events lie before the block and some after its
        // 512 samples.
        midi.addEvent (garbage, 1 + static_cast<int> (random() % 3), static_cast<int> (random() % 600) - 44);
    }
    std::vector<juce::uint8> sysex (64 * 1024, 0x11);
    sysex.front() = 0xF0;
    sysex.back() = 0xF7;
    midi.addEvent (sysex.data(), static_cast<int> (sysex.size()), 10);
    const juce::uint8 pastTheEnd[] { 0x90, 36, 100 };
    // Position 512 is the first one outside a block whose samples are numbered 0 to 511.
    midi.addEvent (pastTheEnd, 3, 512);
    midi.addEvent (pastTheEnd, 3, 100000);

    for (int block = 0; block < 8; ++block)
    {
        juce::AudioBuffer<float> buffer (2, 512);
        render (processor, buffer, midi);
        ASSERT_TRUE (allFiniteAndBounded (buffer, outputBound)) << "block " << block;
    }

    EXPECT_EQ (render.allocations, 0u);
    EXPECT_EQ (render.locks, 0u);
}

TEST (HostileInput, EveryParameterAtItsCornersForAMinuteOfDenseNotes)
{
    for (float corner : { 0.0f, 1.0f })
    {
        ZabroProcessor processor;
        setEveryParameter (processor, corner);
        // Drive and volume must be set after setEveryParameter, which would overwrite them. At
        // corner 0 the voice levels are raised as well, because silent voices could not reach the
        // peak demanded below.
        setPlainValue (processor, "drive", 1.0f);
        setPlainValue (processor, "volume", 6.0f);
        if (corner == 0.0f)
            for (int v = 0; v < Drum::numVoices; ++v)
                setPlainValue (processor, Params::levelID (v), 1.0f);

        processor.prepareToPlay (48000.0, 480);
        juce::AudioBuffer<float> buffer (2, 480);
        float peak = 0.0f;

        // 6000 blocks of 480 samples are 2,880,000 samples, which is 60 seconds at 48 kHz.
        for (int block = 0; block < 6000; ++block)
        {
            // The spacing of the notes changes from block to block, between 31 and 47 samples.
            auto midi = everyVoice (480, 31 + block % 17);
            processor.processBlock (buffer, midi);
            ASSERT_TRUE (allFiniteAndBounded (buffer, outputBound)) << "corner " << corner << " block " << block;
            peak = std::max (peak, buffer.getMagnitude (0, 480));
        }

        EXPECT_GT (peak, 1.0f) << "the corners should drive the output hard";
    }
}

TEST (HostileInput, HostCallsOutOfOrder)
{
    ZabroProcessor processor;
    juce::AudioBuffer<float> buffer (2, 256);
    auto midi = everyVoice (256, 50);

    // Rendered before any prepareToPlay. The new buffer's contents are undefined until
    // processBlock writes them, so a sample left unwritten could fail the check.
    processor.processBlock (buffer, midi);
    EXPECT_TRUE (allFiniteAndBounded (buffer, outputBound));
    EXPECT_GT (buffer.getMagnitude (0, 256), 0.0f);

    const auto state = savedState (processor);
    restoreState (processor, state);
    std::unique_ptr<juce::AudioProcessorEditor> early (processor.createEditor());
    early.reset();

    processor.releaseResources();
    processor.releaseResources();
    processor.prepareToPlay (48000.0, 256);
    processor.releaseResources();
    // This editor stays open while a block is rendered after releaseResources; the earlier one was
    // closed before the resources were released.
    std::unique_ptr<juce::AudioProcessorEditor> late (processor.createEditor());
    processor.processBlock (buffer, midi);
    late.reset();

    EXPECT_TRUE (allFiniteAndBounded (buffer, outputBound));
}

// While other threads change programs, restore state and move parameters, the
// rendering thread never allocates or blocks.
TEST (RealtimeSafety, RenderingNeverAllocatesOrBlocksWhileOtherThreadsChangeEverything)
{
    ZabroProcessor processor;
    processor.prepareToPlay (48000.0, 256);
    const auto blob = savedState (processor);
    std::atomic<bool> running { true };

    std::thread programs ([&]
    {
        for (int i = 0; running; ++i)
        {
            processor.setCurrentProgram (i % 4);
            restoreState (processor, blob);
            processor.getModel().requestAudition (i % 7);
        }
    });
    std::thread automation ([&]
    {
        std::mt19937 random (3);
        std::uniform_real_distribution<float> value (0.0f, 1.0f);
        while (running)
            for (auto* p : processor.getParameters())
                p->setValueNotifyingHost (value (random));
    });

    CountedRender render;
    juce::AudioBuffer<float> buffer (2, 256);
    for (int block = 0; block < 2000; ++block)
    {
        auto midi = everyVoice (256, 23);
        render (processor, buffer, midi);
        ASSERT_TRUE (allFiniteAndBounded (buffer, outputBound));
    }

    // Must come before the joins, as both threads loop until they see the flag cleared.
    running = false;
    programs.join();
    automation.join();

    EXPECT_EQ (render.allocations, 0u);
    EXPECT_EQ (render.locks, 0u);
}
