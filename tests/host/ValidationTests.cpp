#include "HostedPlugin.h"
#include "HostPlatform.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <optional>
#include <set>
#include <thread>
#include <tuple>

// The checks a plug-in validator runs, one test per check, replayed through
// JUCE's VST3 hosting against each built bundle: OSK ZABRO's and OSK ZABRO
// Multi's (eight stereo outputs, the first one the mix).
namespace
{
    struct PluginUnderTest
    {
        const char* name;  // for the test names
        juce::File (*bundle)();
    };

    void PrintTo (const PluginUnderTest& plugin, std::ostream* stream)
    {
        *stream << plugin.name;
    }

    const PluginUnderTest pluginsUnderTest[] {
        { "Zabro", &host::bundle },
        { "ZabroMulti", &host::multiBundle },
    };

    std::string pluginName (const ::testing::TestParamInfo<PluginUnderTest>& info)
    {
        return info.param.name;
    }

    class HostValidation : public ::testing::TestWithParam<PluginUnderTest>
    {
    protected:
        juce::File bundle() const { return GetParam().bundle(); }
    };

    void strikeEveryVoice (juce::MidiBuffer& midi, juce::Random& random, int numSamples)
    {
        for (const int key : host::voiceKeys)
            midi.addEvent (juce::MidiMessage::noteOn (1, key, static_cast<juce::uint8> (1 + random.nextInt (127))),
                           random.nextInt (numSamples));
    }

    // A thread that runs the given step until told to stop; told and joined
    // when leaving scope, with the message loop running meanwhile, since some
    // host calls wait for the message thread.
    class BackgroundLoop
    {
    public:
        template <typename Step>
        explicit BackgroundLoop (Step&& step)
            : thread ([this, step]() mutable
              {
                  while (running)
                  {
                      step();
                      ++rounds;
                  }
                  finished = true;
              })
        {
        }

        ~BackgroundLoop() { stop(); }

        void stop()
        {
            running = false;
            host::pumpUntil ([this] { return finished.load(); }, std::chrono::seconds (60));
            if (thread.joinable())
                thread.join();
        }

        std::atomic<long> rounds { 0 };

    private:
        std::atomic<bool> running { true };
        std::atomic<bool> finished { false };
        std::thread thread;
    };
}

TEST_P (HostValidation, PluginInfo)
{
    const auto scanned = host::describePlugin (bundle());
    ASSERT_TRUE (scanned.has_value());
    const auto plugin = host::createInstance (bundle());
    ASSERT_NE (plugin, nullptr);

    // The instance describes itself as the scan did, and a second scan agrees.
    const auto described = plugin->getPluginDescription();
    EXPECT_TRUE (described.isDuplicateOf (*scanned));
    EXPECT_EQ (described.createIdentifierString(), scanned->createIdentifierString());
    EXPECT_EQ (described.name, scanned->name);
    EXPECT_EQ (described.manufacturerName, scanned->manufacturerName);
    EXPECT_EQ (described.version, scanned->version);
    EXPECT_EQ (described.category, scanned->category);
    EXPECT_EQ (described.isInstrument, scanned->isInstrument);
    EXPECT_EQ (host::describePlugin (bundle())->createIdentifierString(), scanned->createIdentifierString());

    EXPECT_FALSE (plugin->getName().isEmpty());
    EXPECT_EQ (plugin->getLatencySamples(), 0);
    EXPECT_TRUE (std::isfinite (plugin->getTailLengthSeconds()));
    EXPECT_GE (plugin->getTailLengthSeconds(), 0.0);

    for (auto* parameter : plugin->getParameters())
        ASSERT_FALSE (parameter->getName (100).isEmpty()) << parameter->getParameterIndex();
}

TEST_P (HostValidation, Programs)
{
    const auto plugin = host::createPreparedInstance (bundle());
    ASSERT_NE (plugin, nullptr);
    const int numPrograms = plugin->getNumPrograms();
    ASSERT_GT (numPrograms, 0);

    std::set<juce::String> names;
    for (int program = 0; program < numPrograms; ++program)
        names.insert (plugin->getProgramName (program));
    EXPECT_EQ (names.size(), static_cast<size_t> (numPrograms));
    EXPECT_EQ (names.count (juce::String()), 0u);

    // Every program in turn and back, each one taking hold in the plug-in and
    // setting parameter values unlike those of the program before.
    std::map<juce::String, double> previousValues;
    for (const int program : { 1, 2, 3, 0, 3, 1 })
    {
        SCOPED_TRACE (program);
        plugin->setCurrentProgram (program);
        host::letPluginCatchUp (*plugin);
        EXPECT_EQ (plugin->getCurrentProgram(), program);

        const auto values = host::pluginSideValues (*plugin);
        EXPECT_NE (values, previousValues);
        previousValues = values;
    }
}

// Opened before the plug-in was ever prepared (cold), then again after it has
// been prepared and has played.
TEST_P (HostValidation, EditorOpenedTwice)
{
    const auto plugin = host::createInstance (bundle());
    ASSERT_NE (plugin, nullptr);

    const auto openAndClose = [&plugin]
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        const host::EditorWindow window (*editor);
        EXPECT_TRUE (window.waitUntilDrawn());
    };

    openAndClose();
    host::pumpMessages (100);

    plugin->prepareToPlay (host::sampleRate, host::blockSize);
    EXPECT_GT (host::render (*plugin, host::blockSize, 36).getMagnitude (0, host::blockSize), 0.01f);

    openAndClose();
    host::pumpMessages (100);
    EXPECT_EQ (plugin->getActiveEditor(), nullptr);
    EXPECT_EQ (unexpectedDisplayErrorCount(), 0);
}

TEST_P (HostValidation, StateRestoredAfterRandomisingAndSavedAgainIdentically)
{
    const auto plugin = host::createPreparedInstance (bundle());
    ASSERT_NE (plugin, nullptr);
    juce::Random random (5);

    juce::MemoryBlock original;
    plugin->getStateInformation (original);
    std::vector<juce::String> originalTexts;
    for (int index = 0; index < host::numPluginParameters; ++index)
        originalTexts.push_back (host::parameter (*plugin, index)->getCurrentValueAsText());

    for (int index = 0; index < host::numPluginParameters; ++index)
        host::parameter (*plugin, index)->setValueNotifyingHost (random.nextFloat());
    host::letPluginCatchUp (*plugin);
    juce::MemoryBlock randomised;
    plugin->getStateInformation (randomised);
    ASSERT_NE (host::componentState (randomised), host::componentState (original));

    plugin->setStateInformation (original.getData(), static_cast<int> (original.getSize()));
    host::letPluginCatchUp (*plugin);
    EXPECT_TRUE (host::waitUntilHostShowsPluginValues (*plugin));

    for (int index = 0; index < host::numPluginParameters; ++index)
        EXPECT_EQ (host::parameter (*plugin, index)->getCurrentValueAsText(), originalTexts[static_cast<size_t> (index)]) << index;

    juce::MemoryBlock savedAgain;
    plugin->getStateInformation (savedAgain);
    EXPECT_EQ (savedAgain, original);

    // The randomised state, restored into another instance and saved there.
    const auto other = host::createPreparedInstance (bundle());
    ASSERT_NE (other, nullptr);
    other->setStateInformation (randomised.getData(), static_cast<int> (randomised.getSize()));
    host::letPluginCatchUp (*other);
    juce::MemoryBlock otherSaved;
    other->getStateInformation (otherSaved);
    EXPECT_EQ (otherSaved, randomised);
}

namespace
{
    class HostValidationRate : public ::testing::TestWithParam<std::tuple<PluginUnderTest, double>> {};

    std::string pluginAndRateName (const ::testing::TestParamInfo<std::tuple<PluginUnderTest, double>>& info)
    {
        return std::string (std::get<0> (info.param).name) + "_" + std::to_string (static_cast<int> (std::get<1> (info.param))) + "Hz";
    }
}

// Every block size from 64 to 1024 at each rate, every voice struck at a random
// place with a random velocity now and then: no sample may be NaN, infinite
// or subnormal.
TEST_P (HostValidationRate, ProcessingGivesOnlyNormalSamples)
{
    const auto bundle = std::get<0> (GetParam()).bundle();
    const double rate = std::get<1> (GetParam());
    juce::Random random (6);

    for (const int blockSize : { 64, 128, 256, 512, 1024 })
    {
        SCOPED_TRACE (blockSize);
        const auto plugin = host::createPreparedInstance (bundle, juce::AudioChannelSet::stereo(), rate, blockSize);
        ASSERT_NE (plugin, nullptr);

        juce::AudioBuffer<float> buffer (plugin->getTotalNumOutputChannels(), blockSize);
        juce::MidiBuffer midi;
        host::SampleFaults faults;
        float peak = 0.0f;
        const int numBlocks = static_cast<int> (rate / 2.0) / blockSize;

        for (int block = 0; block < numBlocks; ++block)
        {
            midi.clear();
            if (block % 16 == 0)
                strikeEveryVoice (midi, random, blockSize);

            buffer.clear();
            plugin->processBlock (buffer, midi);
            faults.inspect (buffer);
            peak = std::max (peak, buffer.getMagnitude (0, blockSize));
        }

        EXPECT_EQ (faults.nonFinite, 0);
        EXPECT_EQ (faults.subnormal, 0);
        EXPECT_GT (peak, 0.01f);
    }
}

INSTANTIATE_TEST_SUITE_P (Rates, HostValidationRate,
                          ::testing::Combine (::testing::ValuesIn (pluginsUnderTest), ::testing::Values (44100.0, 48000.0, 96000.0)),
                          pluginAndRateName);

// Sample-accurate automation reaches a plug-in as the host's sub-blocks: here
// 32 samples with random parameters changed between any two of them.
TEST_P (HostValidation, AutomationEvery32Samples)
{
    constexpr int subBlock = 32;
    const auto plugin = host::createPreparedInstance (bundle());
    ASSERT_NE (plugin, nullptr);
    juce::Random random (7);

    juce::AudioBuffer<float> buffer (plugin->getTotalNumOutputChannels(), subBlock);
    juce::MidiBuffer midi;
    host::SampleFaults faults;
    float peak = 0.0f;
    std::array<float, host::numPluginParameters> lastWritten {};
    std::array<bool, host::numPluginParameters> written {};

    for (int block = 0; block < static_cast<int> (host::sampleRate) / subBlock; ++block)
    {
        for (int change = 1 + random.nextInt (3); --change >= 0;)
        {
            const int index = random.nextInt (host::numPluginParameters);
            lastWritten[static_cast<size_t> (index)] = random.nextFloat();
            written[static_cast<size_t> (index)] = true;
            host::parameter (*plugin, index)->setValue (lastWritten[static_cast<size_t> (index)]);
        }

        midi.clear();
        if (block % 64 == 0)
            strikeEveryVoice (midi, random, subBlock);

        buffer.clear();
        plugin->processBlock (buffer, midi);
        faults.inspect (buffer);
        peak = std::max (peak, buffer.getMagnitude (0, subBlock));
    }

    EXPECT_EQ (faults.nonFinite, 0);
    EXPECT_EQ (faults.subnormal, 0);
    EXPECT_GT (peak, 0.01f);

    // The plug-in holds the value written last to every parameter.
    const auto values = host::pluginSideValues (*plugin);
    for (int index = 0; index < host::numPluginParameters; ++index)
    {
        const auto i = static_cast<size_t> (index);
        ASSERT_TRUE (written[i]) << index;
        const auto id = host::parameterStringID (index);
        ASSERT_EQ (values.count (id), 1u) << id;
        EXPECT_NEAR (values.at (id), host::plainValue (index, lastWritten[i]), 0.01 * host::plainStep (index)) << id;
    }
}

// Random normalised values shown as text read back to a value shown the same;
// any text at all, typed or damaged, reads back to a value from 0 to 1.
TEST_P (HostValidation, ParameterTextAndValueFuzzing)
{
    const auto plugin = host::createInstance (bundle());
    ASSERT_NE (plugin, nullptr);
    juce::Random random (8);

    const juce::StringArray awkwardTexts { "", " ", "-", "%", "dB", "nan", "NaN %", "-nan", "inf", "-inf", "Infinity dB",
                                           "1e39", "-1e39", "1e-45", "0x1p3", "99999999999999999999999999", "٣", "€" };
    const auto randomText = [&random, &awkwardTexts]
    {
        juce::String text;
        for (int part = random.nextInt (6); --part >= 0;)
            text << (random.nextBool() ? awkwardTexts[random.nextInt (awkwardTexts.size())]
                                       : juce::String::charToString (static_cast<juce::juce_wchar> (1 + random.nextInt (0x2FF))));
        return text;
    };

    for (int index = 0; index < host::numPluginParameters; ++index)
    {
        auto* parameter = host::parameter (*plugin, index);
        SCOPED_TRACE (host::parameterStringID (index));

        for (int round = 0; round < 200; ++round)
        {
            const float value = random.nextFloat();
            const auto text = parameter->getText (value, 100);
            const float readBack = parameter->getValueForText (text);
            ASSERT_GE (readBack, 0.0f) << text;
            ASSERT_LE (readBack, 1.0f) << text;
            ASSERT_EQ (parameter->getText (readBack, 100), text) << "from " << value;
        }

        juce::StringArray texts (awkwardTexts);
        for (int round = 0; round < 200; ++round)
            texts.add (randomText());

        juce::StringArray refused;
        for (const auto& text : texts)
        {
            const float readBack = parameter->getValueForText (text);
            if (! (readBack >= 0.0f && readBack <= 1.0f))
                refused.add ("\"" + text + "\" gave " + juce::String (readBack));
        }

        EXPECT_TRUE (refused.isEmpty()) << refused.size() << " texts out of range, among them " << refused[0];
    }
}

// A host's normalised value reaches the plug-in twice: through its controller
// (flushed when the host reads the state) and as a point of the next block's
// parameter changes. Either way a value that is no number is ignored and one
// outside 0 to 1 is clamped, and the output stays finite. Each value that
// must be ignored follows one that moved every parameter to an end.
TEST_P (HostValidation, HostValuesThatAreNoNumberAreIgnoredAndOthersClamped)
{
    const auto plugin = host::createPreparedInstance (bundle());
    ASSERT_NE (plugin, nullptr);

    constexpr auto nan = std::numeric_limits<float>::quiet_NaN();
    constexpr auto infinity = std::numeric_limits<float>::infinity();
    struct Case
    {
        float sent;
        std::optional<float> taken;
    };
    const Case cases[] { { 1.5f, 1.0f }, { nan, {} }, { -0.5f, 0.0f }, { infinity, {} },
                         { 1.0e30f, 1.0f }, { -infinity, {} }, { -1.0e30f, 0.0f } };

    for (const auto& sentCase : cases)
    {
        SCOPED_TRACE (sentCase.sent);
        const auto before = host::pluginSideValues (*plugin);

        for (int index = 0; index < host::numPluginParameters; ++index)
            host::parameter (*plugin, index)->setValue (sentCase.sent);

        const auto throughController = host::pluginSideValues (*plugin);
        host::SampleFaults faults;
        faults.inspect (host::render (*plugin, 4 * host::blockSize, host::voiceKeys[0]));
        const auto throughBlock = host::pluginSideValues (*plugin);
        EXPECT_EQ (faults.nonFinite, 0);

        for (int index = 0; index < host::numPluginParameters; ++index)
        {
            const auto id = host::parameterStringID (index);
            const auto expected = sentCase.taken.has_value() ? host::plainValue (index, *sentCase.taken) : before.at (id);
            const auto tolerance = 0.01 * host::plainStep (index);
            EXPECT_NEAR (throughController.at (id), expected, tolerance) << id;
            EXPECT_NEAR (throughBlock.at (id), expected, tolerance) << id;
        }
    }
}

// Prepared again for another rate and block size without releaseResources in
// between: the plug-in then plays every voice as a fresh instance prepared for
// them does, once it has played as many samples. The hats' filters still hold
// what played at the first rate for a few samples after the strike.
TEST_P (HostValidation, ProcessingWithoutRelease)
{
    constexpr double newRate = 96000.0;
    constexpr int newBlockSize = 256;
    constexpr int numBlocks = 40;
    constexpr int preRoll = 8192;

    // Silence in blocks of the new size, then the voice, whose pitch and
    // length depend on the rate.
    const auto renderVoice = [] (juce::AudioPluginInstance& instance, int key)
    {
        const int numChannels = instance.getTotalNumOutputChannels();
        juce::AudioBuffer<float> output (numChannels, numBlocks * newBlockSize);
        juce::AudioBuffer<float> block (numChannels, newBlockSize);
        juce::MidiBuffer midi;

        for (int index = 0; index < 2 * numBlocks; ++index)
        {
            midi.clear();
            if (index == numBlocks)
                midi.addEvent (juce::MidiMessage::noteOn (1, key, static_cast<juce::uint8> (100)), 0);

            block.clear();
            instance.processBlock (block, midi);
            if (index >= numBlocks)
                for (int channel = 0; channel < numChannels; ++channel)
                    output.copyFrom (channel, (index - numBlocks) * newBlockSize, block, channel, 0, newBlockSize);
        }
        return output;
    };

    for (int voice = 0; voice < host::numVoices; ++voice)
    {
        SCOPED_TRACE (voice);
        const auto plugin = host::createPreparedInstance (bundle(), juce::AudioChannelSet::stereo(), 44100.0, 512);
        const auto fresh = host::createPreparedInstance (bundle(), juce::AudioChannelSet::stereo(), newRate, newBlockSize);
        ASSERT_NE (plugin, nullptr);
        ASSERT_NE (fresh, nullptr);

        host::render (*plugin, preRoll);
        plugin->prepareToPlay (newRate, newBlockSize);
        EXPECT_EQ (plugin->getSampleRate(), newRate);

        juce::AudioBuffer<float> silence (fresh->getTotalNumOutputChannels(), newBlockSize);
        juce::MidiBuffer none;
        for (int played = 0; played < preRoll; played += newBlockSize)
            fresh->processBlock (silence, none);

        const auto reprepared = renderVoice (*plugin, host::voiceKeys[voice]);
        const auto expected = renderVoice (*fresh, host::voiceKeys[voice]);

        const float peak = expected.getMagnitude (0, expected.getNumSamples());
        ASSERT_GT (peak, 0.01f);

        const bool hat = host::voiceKeys[voice] == 42 || host::voiceKeys[voice] == 46;
        float largestDifference = 0.0f;
        for (int channel = 0; channel < expected.getNumChannels(); ++channel)
            for (int i = hat ? 64 : 0; i < expected.getNumSamples(); ++i)
                largestDifference = std::max (largestDifference, std::abs (reprepared.getSample (channel, i) - expected.getSample (channel, i)));

        EXPECT_LT (largestDifference, 1.0e-4f * peak);
    }
}

// A host restoring a project on a worker thread while the plug-in's window is
// open: the last state set is what the plug-in and the host end up with.
TEST_P (HostValidation, StateSetOnABackgroundThreadWhileTheEditorIsOpen)
{
    const auto plugin = host::createPreparedInstance (bundle());
    ASSERT_NE (plugin, nullptr);

    // Two states: the defaults, and every parameter moved.
    juce::MemoryBlock first;
    plugin->getStateInformation (first);
    for (int index = 0; index < host::numPluginParameters; ++index)
        host::parameter (*plugin, index)->setValueNotifyingHost (0.1f + 0.03f * static_cast<float> (index));
    host::letPluginCatchUp (*plugin);
    juce::MemoryBlock second;
    plugin->getStateInformation (second);
    std::vector<juce::String> secondTexts;
    for (int index = 0; index < host::numPluginParameters; ++index)
        secondTexts.push_back (host::parameter (*plugin, index)->getCurrentValueAsText());
    plugin->setStateInformation (first.getData(), static_cast<int> (first.getSize()));
    host::letPluginCatchUp (*plugin);

    std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    const host::EditorWindow window (*editor);
    ASSERT_TRUE (window.waitUntilDrawn());

    constexpr int numRestores = 40;
    std::atomic<int> restores { 0 };
    std::thread worker ([&]
    {
        for (int round = 0; round < numRestores; ++round)
        {
            const auto& state = round % 2 == 0 ? first : second;
            plugin->setStateInformation (state.getData(), static_cast<int> (state.getSize()));
            ++restores;
            std::this_thread::sleep_for (std::chrono::milliseconds (5));
        }
    });

    if (! host::pumpUntil ([&restores] { return restores.load() == numRestores; }, std::chrono::seconds (120)))
    {
        // A stuck worker cannot be joined: end here rather than hang.
        std::fprintf (stderr, "state restores stuck after %d of %d\n", restores.load(), numRestores);
        std::abort();
    }
    worker.join();

    host::letPluginCatchUp (*plugin);
    EXPECT_TRUE (host::waitUntilHostShowsPluginValues (*plugin));
    EXPECT_EQ (host::componentState (*plugin), host::componentState (second));
    for (int index = 0; index < host::numPluginParameters; ++index)
        EXPECT_EQ (host::parameter (*plugin, index)->getCurrentValueAsText(), secondTexts[static_cast<size_t> (index)]) << index;
    EXPECT_EQ (unexpectedDisplayErrorCount(), 0);
}

// A host's audio thread writing automation between blocks while the message
// thread moves parameters too (the editor open): afterwards the plug-in holds
// whatever was written last.
TEST_P (HostValidation, ParametersSetFromTheMessageAndAudioThreadsAtOnce)
{
    const auto plugin = host::createPreparedInstance (bundle());
    ASSERT_NE (plugin, nullptr);

    std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    const host::EditorWindow window (*editor);
    ASSERT_TRUE (window.waitUntilDrawn());

    std::atomic<long> nonFinite { 0 };
    {
        juce::Random audioRandom (9);
        juce::AudioBuffer<float> buffer (plugin->getTotalNumOutputChannels(), host::blockSize);
        juce::MidiBuffer midi;

        BackgroundLoop audio ([&]
        {
            for (int change = 0; change < 4; ++change)
                host::parameter (*plugin, audioRandom.nextInt (host::numPluginParameters))->setValue (audioRandom.nextFloat());

            midi.clear();
            strikeEveryVoice (midi, audioRandom, host::blockSize);
            buffer.clear();
            plugin->processBlock (buffer, midi);

            host::SampleFaults faults;
            faults.inspect (buffer);
            nonFinite += faults.nonFinite + faults.subnormal;
        });

        // The message thread changes values until both threads have done a
        // good number of rounds side by side.
        constexpr long enoughRounds = 100;
        juce::Random messageRandom (10);
        long messageRounds = 0;
        const bool overlapped = host::pumpUntil ([&]
        {
            for (int change = 0; change < 4; ++change)
                host::parameter (*plugin, messageRandom.nextInt (host::numPluginParameters))->setValueNotifyingHost (messageRandom.nextFloat());
            return ++messageRounds >= enoughRounds && audio.rounds.load() >= enoughRounds;
        }, std::chrono::seconds (120));

        audio.stop();
        EXPECT_TRUE (overlapped) << audio.rounds.load() << " audio rounds and " << messageRounds << " message rounds";
    }

    EXPECT_EQ (nonFinite.load(), 0);
    EXPECT_TRUE (host::savedStateHoldsNewValues (*plugin));
}

// Some hosts send a block longer than the size they announced. The whole
// block is rendered: silence up to the note, the kick after it.
TEST_P (HostValidation, BlockLargerThanAnnounced)
{
    constexpr int announced = 256;

    for (const int numSamples : { 1024, 4096 })
    {
        SCOPED_TRACE (numSamples);
        const auto plugin = host::createPreparedInstance (bundle(), juce::AudioChannelSet::stereo(), host::sampleRate, announced);
        ASSERT_NE (plugin, nullptr);

        // The drive stage's first sample is not zero; after one block of
        // silence nothing but exact zeros comes out until a note.
        juce::AudioBuffer<float> buffer (plugin->getTotalNumOutputChannels(), announced);
        juce::MidiBuffer midi;
        plugin->processBlock (buffer, midi);

        const int notePosition = numSamples - 200;
        buffer.setSize (buffer.getNumChannels(), numSamples);
        buffer.clear();
        midi.addEvent (juce::MidiMessage::noteOn (1, 36, static_cast<juce::uint8> (100)), notePosition);
        plugin->processBlock (buffer, midi);

        host::SampleFaults faults;
        faults.inspect (buffer);
        EXPECT_EQ (faults.nonFinite, 0);
        EXPECT_EQ (faults.subnormal, 0);
        EXPECT_EQ (buffer.getMagnitude (0, notePosition), 0.0f);
        EXPECT_GT (buffer.getMagnitude (notePosition, numSamples - notePosition), 0.01f);
    }
}

// No prefix: the tests keep their names (with the plug-in after a slash), so
// that filters by name still find them.
INSTANTIATE_TEST_SUITE_P (, HostValidation, ::testing::ValuesIn (pluginsUnderTest), pluginName);
