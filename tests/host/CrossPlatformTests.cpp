/*
 * Feeds one fixed performance and one fixed set of parameter values through the plug-ins, and
 * keeps the results as files that another build can be checked against. writeReference leaves four
 * files in a folder: two raw renderings, a binary state and its values as text. The tests read a
 * folder of the same layout, found by otherBuildReference, and repeat the work with the same
 * helpers. The other build must therefore have written its folder first, and a change to the
 * render length, file names or number format here calls for a new reference from it.
 */
#include "CrossPlatformReference.h"
#include "HostGroove.h"
#include "HostedPlugin.h"

#include <gtest/gtest.h>

#include <cstdio>

// The Linux and the Windows builds of the plug-ins side by side: each renders
// the same groove and saves a state, and each loads what the other left (see
// CrossPlatformReference.h). Their maths libraries round differently in the
// last place, so the sound agrees to within 1e-6, not bit for bit.
namespace
{
    constexpr float tolerance = 1.0e-6f;
    constexpr int repeats = 3;
    // Part of the file format in effect: readSamples accepts only a file of exactly this length
    // times the channel count, so both builds have to agree on it.
    constexpr int renderLength = repeats * host::grooveLength + 8 * host::blockSize;

    struct Rendering
    {
        const char* fileName;
        bool multi;
    };

    const Rendering renderings[] { { "zabro.f32", false }, { "zabro-multi.f32", true } };
    const char* const stateFile = "state.bin";
    const char* const valuesFile = "state-values.txt";

    // OSK ZABRO stereo, or OSK ZABRO Multi with every output stereo.
    std::unique_ptr<juce::AudioPluginInstance> preparedPlugin (bool multi)
    {
        return multi ? host::createPreparedInstanceWithAllOutputs (host::multiBundle()) : host::createPreparedInstance();
    }

    // The groove three times over with its automation, then its tails.
    juce::AudioBuffer<float> renderGroove (juce::AudioPluginInstance& plugin)
    {
        std::vector<host::Note> notes;
        for (int repeat = 0; repeat < repeats; ++repeat)
            for (auto note : host::groove)
            {
                // The loop variable is a copy, so the shared groove stays as it is. The third
                // pass, with repeat at 2, starts two groove lengths in.
                note.sample += repeat * host::grooveLength;
                notes.push_back (note);
            }

        // Automation follows the block number rather than a clock, so it falls on the same samples
        // in each build.
        return host::play (plugin, renderLength, notes, [&plugin] (int block) { host::moveParameters ({ &plugin }, block); });
    }

    // Raw 32-bit floats in the machine's (little-endian) order, channel after channel.
    bool writeSamples (const juce::AudioBuffer<float>& buffer, const juce::File& file)
    {
        // There is no header: two channels of 1000 samples make 8000 bytes, with the second
        // channel starting at byte 4000. The reader has to know the dimensions.
        juce::MemoryBlock bytes;
        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
            bytes.append (buffer.getReadPointer (channel), sizeof (float) * static_cast<size_t> (buffer.getNumSamples()));
        return file.replaceWithData (bytes.getData(), bytes.getSize());
    }

    // Gives nothing when the file cannot be read or its size is not exactly channels times samples
    // times four bytes. That check comes before the copying, so each channel's offset and length
    // lie inside the loaded bytes.
    std::optional<juce::AudioBuffer<float>> readSamples (const juce::File& file, int numChannels, int numSamples)
    {
        juce::MemoryBlock bytes;
        const auto channelBytes = sizeof (float) * static_cast<size_t> (numSamples);
        if (! file.loadFileAsData (bytes) || bytes.getSize() != channelBytes * static_cast<size_t> (numChannels))
            return std::nullopt;

        juce::AudioBuffer<float> buffer (numChannels, numSamples);
        for (int channel = 0; channel < numChannels; ++channel)
            bytes.copyTo (buffer.getWritePointer (channel), static_cast<int> (channelBytes * static_cast<size_t> (channel)), channelBytes);
        return buffer;
    }

    // Every plug-in parameter at a value of its own, away from its default.
    void setDistinctValues (juce::AudioPluginInstance& plugin)
    {
        // With 23 parameters, the factor 7 shares no divisor with the count, so no two indices get
        // the same value. Index 0 gives 1/24, index 1 gives 8/24 and index 4 gives (28 % 23 + 1) /
        // 24 = 6/24. The results run from 1/24 to 23/24, so neither end of the range is used.
        for (int index = 0; index < host::numPluginParameters; ++index)
            host::parameter (plugin, index)->setValueNotifyingHost (static_cast<float> ((index * 7) % host::numPluginParameters + 1) / 24.0f);
        host::letPluginCatchUp (plugin);
    }

    // Seventeen significant digits are enough to tell any two doubles apart, so equal text means
    // equal values. The map yields its entries sorted by identifier, which gives both builds the
    // same line order.
    juce::String valuesAsText (const std::map<juce::String, double>& values)
    {
        juce::String text;
        for (const auto& [id, value] : values)
        {
            char number[32];
            std::snprintf (number, sizeof number, "%.17g", value);
            text << id << ' ' << number << '\n';
        }
        return text;
    }
}

namespace crossPlatform
{
    bool writeReference (const juce::File& folder)
    {
        if (! folder.createDirectory())
            return false;

        for (const auto& rendering : renderings)
        {
            const auto plugin = preparedPlugin (rendering.multi);
            if (plugin == nullptr || ! writeSamples (renderGroove (*plugin), folder.getChildFile (rendering.fileName)))
                return false;
        }

        const auto plugin = host::createPreparedInstance();
        if (plugin == nullptr)
            return false;

        setDistinctValues (*plugin);
        // The state and the text values come from the same instance with no change in between, so
        // the text describes what the state holds.
        juce::MemoryBlock state;
        plugin->getStateInformation (state);

        return folder.getChildFile (stateFile).replaceWithData (state.getData(), state.getSize())
            && folder.getChildFile (valuesFile).replaceWithText (valuesAsText (host::pluginSideValues (*plugin)));
    }

    juce::File otherBuildReference()
    {
        return juce::File (juce::SystemStats::getEnvironmentVariable ("ZABRO_OTHER_BUILD_REFERENCE", {}));
    }
}

TEST (CrossPlatform, GrooveSoundsAsInTheOtherBuildOnEveryOutput)
{
    const auto other = crossPlatform::otherBuildReference();
    ASSERT_TRUE (other.isDirectory()) << "ZABRO_OTHER_BUILD_REFERENCE names no folder";

    for (const auto& rendering : renderings)
    {
        SCOPED_TRACE (rendering.fileName);
        const auto plugin = preparedPlugin (rendering.multi);
        ASSERT_NE (plugin, nullptr);

        const auto here = renderGroove (*plugin);
        // The dimensions come from this build's rendering, so a reference with fewer outputs or
        // another length fails here before any sample is compared.
        const auto there = readSamples (other.getChildFile (rendering.fileName), here.getNumChannels(), here.getNumSamples());
        ASSERT_TRUE (there.has_value()) << "the other build's rendering is missing or of another size";

        float worst = 0.0f;
        int worstChannel = 0, worstSample = 0;
        for (int channel = 0; channel < here.getNumChannels(); ++channel)
        {
            // Two silent renderings would agree perfectly, so each channel must also carry sound.
            EXPECT_GT (here.getMagnitude (channel, 0, here.getNumSamples()), 0.01f) << "channel " << channel << " is silent";
            for (int i = 0; i < here.getNumSamples(); ++i)
            {
                const float difference = std::abs (here.getSample (channel, i) - there->getSample (channel, i));
                if (! (difference <= worst))
                {
                    worst = difference;
                    worstChannel = channel;
                    worstSample = i;
                }
            }
        }

        std::printf ("%s: worst difference from the other build %.3g (channel %d, sample %d) over %d channels\n",
                     rendering.fileName, static_cast<double> (worst), worstChannel, worstSample, here.getNumChannels());
        EXPECT_LE (worst, tolerance) << "channel " << worstChannel << ", sample " << worstSample;
    }
}

TEST (CrossPlatform, StateSavedByTheOtherBuildLoadsWithTheSameValues)
{
    const auto other = crossPlatform::otherBuildReference();
    juce::MemoryBlock state;
    ASSERT_TRUE (other.getChildFile (stateFile).loadFileAsData (state));

    // Trimming removes the final line break, which would otherwise count as an extra empty line.
    // Comparing lists of lines also keeps the kind of line ending in the file from mattering.
    const auto expected = juce::StringArray::fromLines (other.getChildFile (valuesFile).loadFileAsString().trim());
    ASSERT_EQ (expected.size(), host::numPluginParameters);

    const auto plugin = host::createPreparedInstance();
    ASSERT_NE (plugin, nullptr);
    plugin->setStateInformation (state.getData(), static_cast<int> (state.getSize()));
    host::letPluginCatchUp (*plugin);
    EXPECT_TRUE (host::waitUntilHostShowsPluginValues (*plugin));

    // Values are compared as printed, with no tolerance: a saved parameter has to come back as the
    // same double.
    const auto loaded = juce::StringArray::fromLines (valuesAsText (host::pluginSideValues (*plugin)).trim());
    EXPECT_EQ (loaded, expected);

    // The values are the other build's own, not this build's defaults.
    const auto fresh = host::createPreparedInstance();
    ASSERT_NE (fresh, nullptr);
    EXPECT_NE (juce::StringArray::fromLines (valuesAsText (host::pluginSideValues (*fresh)).trim()), expected);
}
