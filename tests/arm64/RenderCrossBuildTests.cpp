#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

// zabro-render built for 64-bit ARM (run under the emulator) against the
// x86-64 build's: each renders the same input into a folder of its own, and
// every WAV file written agrees with the other build's within 1e-6 in every
// sample, of the same format and length; every other file is byte for byte
// the same. The builds' maths round differently in the last place.
namespace
{
    constexpr float tolerance = 1.0e-6f;

    const juce::File scratch { ZABRO_RENDER_SCRATCH_DIR };

    struct Build
    {
        const char* name;
        const char* program;
    };

    const Build arm { "arm64", ZABRO_RENDER_PATH };
    const Build x86 { "x86-64", ZABRO_X86_RENDER_PATH };

    // Runs the build's zabro-render in a folder of the case's and the build's
    // own; relative paths in the arguments are the folder's.
    juce::File render (const Build& build, const juce::String& caseName, const juce::StringArray& arguments)
    {
        const auto folder = scratch.getChildFile (caseName).getChildFile (build.name);
        folder.deleteRecursively();
        folder.createDirectory();

        juce::StringArray command { build.program };
        command.addArray (arguments);
        const auto previous = juce::File::getCurrentWorkingDirectory();
        folder.setAsCurrentWorkingDirectory();
        juce::ChildProcess process;
        const bool started = process.start (command, juce::ChildProcess::wantStdErr);
        previous.setAsCurrentWorkingDirectory();

        EXPECT_TRUE (started) << build.program;
        const auto errors = process.readAllProcessOutput();
        process.waitForProcessToFinish (300000);
        EXPECT_EQ (process.getExitCode(), 0u) << build.name << ": " << errors;
        return folder;
    }

    std::unique_ptr<juce::AudioFormatReader> openWav (const juce::File& file)
    {
        return std::unique_ptr<juce::AudioFormatReader> (juce::WavAudioFormat().createReaderFor (file.createInputStream().release(), true));
    }

    // The largest difference between two WAV files' samples; they must have
    // the same format and length, and make a sound.
    float worstDifference (const juce::File& here, const juce::File& there)
    {
        const auto a = openWav (here), b = openWav (there);
        if (a == nullptr || b == nullptr)
        {
            ADD_FAILURE() << "not a WAV file: " << (a == nullptr ? here : there).getFullPathName();
            return INFINITY;
        }
        EXPECT_EQ (a->sampleRate, b->sampleRate);
        EXPECT_EQ (a->bitsPerSample, b->bitsPerSample);
        EXPECT_EQ (a->numChannels, b->numChannels);
        EXPECT_EQ (a->lengthInSamples, b->lengthInSamples);

        const auto channels = static_cast<int> (a->numChannels), length = static_cast<int> (a->lengthInSamples);
        juce::AudioBuffer<float> x (channels, length), y (channels, length);
        a->read (&x, 0, length, 0, true, true);
        b->read (&y, 0, length, 0, true, true);

        float worst = 0.0f, peak = 0.0f;
        for (int channel = 0; channel < channels; ++channel)
        {
            peak = std::max (peak, x.getMagnitude (channel, 0, length));
            for (int i = 0; i < length; ++i)
                worst = std::max (worst, std::abs (x.getSample (channel, i) - y.getSample (channel, i)));
        }
        EXPECT_GT (peak, 0.01f) << here.getFileName() << " is silent";
        return worst;
    }

    // Both builds' files, file for file: WAV files within the tolerance, the rest byte for byte.
    void compareOutputs (const juce::File& armFolder, const juce::File& x86Folder)
    {
        const auto armFiles = armFolder.findChildFiles (juce::File::findFiles, true);
        ASSERT_FALSE (armFiles.isEmpty()) << "nothing was written";
        ASSERT_EQ (armFiles.size(), x86Folder.findChildFiles (juce::File::findFiles, true).size());

        for (const auto& file : armFiles)
        {
            const auto relative = file.getRelativePathFrom (armFolder);
            const auto other = x86Folder.getChildFile (relative);
            ASSERT_TRUE (other.existsAsFile()) << relative << " was written by the ARM build alone";

            if (file.hasFileExtension ("wav"))
            {
                const auto worst = worstDifference (file, other);
                std::printf ("%s: worst difference from the x86-64 build %.3g\n", relative.toRawUTF8(), static_cast<double> (worst));
                EXPECT_LE (worst, tolerance) << relative;
            }
            else
            {
                EXPECT_TRUE (file.hasIdenticalContentTo (other)) << relative << " differs";
            }
        }
    }

    void renderBoth (const juce::String& caseName, const juce::StringArray& arguments)
    {
        SCOPED_TRACE (caseName);
        const auto x86Folder = render (x86, caseName, arguments);
        const auto armFolder = render (arm, caseName, arguments);
        compareOutputs (armFolder, x86Folder);
    }

    juce::Array<juce::File> examplePatterns()
    {
        return juce::File (ZABRO_PATTERNS_DIR).findChildFiles (juce::File::findFiles, false, "*.zabropat");
    }
}

TEST (RenderCrossBuild, DemoGrooveAndItsPicture)
{
    renderBoth ("demo", { "--format", "float", "-o", "demo.wav", "--png", "demo.png" });
}

TEST (RenderCrossBuild, EveryOutputAsStems)
{
    renderBoth ("stems", { "--format", "float", "--stems", "stems" });
}

// Each example pattern rendered, and written out as MIDI.
TEST (RenderCrossBuild, EveryExamplePatternAsAudioAndAsMidi)
{
    const auto patterns = examplePatterns();
    ASSERT_FALSE (patterns.isEmpty());
    for (const auto& pattern : patterns)
    {
        const auto path = pattern.getFullPathName();
        renderBoth (pattern.getFileNameWithoutExtension(),
                    { "--format", "float", "--pattern-file", path, "--repeats", "2", "-o", "pattern.wav" });
        renderBoth (pattern.getFileNameWithoutExtension() + "-midi", { "--pattern-file", path, "--export-midi", "pattern.mid" });
    }
}

// A MIDI file with a tempo map (an example pattern's, as the x86-64 build exports it), in 24-bit PCM.
TEST (RenderCrossBuild, MidiFile)
{
    const auto patterns = examplePatterns();
    ASSERT_FALSE (patterns.isEmpty());
    const auto midiFile = render (x86, "midi-file-source", { "--pattern-file", patterns.getLast().getFullPathName(), "--export-midi", "groove.mid" })
                              .getChildFile ("groove.mid");
    ASSERT_TRUE (midiFile.existsAsFile());
    renderBoth ("midi-file", { midiFile.getFullPathName(), "--preset", "1", "-o", "groove.wav" });
}
