// zabro-render: renders MIDI through OSK ZABRO into a WAV file.

#include "MidiSource.h"
#include "OutputFiles.h"
#include "RenderOptions.h"
#include "Renderer.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <iostream>

namespace
{
    void run (const RenderOptions& options)
    {
        ZabroProcessor processor;
        applySettings (processor, options);

        const auto source = options.input == juce::File() ? demoGroove() : loadMidiFile (options.input);
        const auto seconds = options.lengthSeconds.value_or (source.lengthSeconds + processor.getTailLengthSeconds());
        if (seconds > maximumLengthSeconds)
            throw RenderError ("the input is too long: " + juce::String (seconds, 1) + " s (at most "
                               + juce::String (maximumLengthSeconds) + " s)");

        const RenderFormat format { options.sampleRate, options.blockSize, options.channels,
                                    juce::jmax<juce::int64> (1, std::llround (seconds * options.sampleRate)),
                                    options.preroll ? std::llround (prerollSeconds * options.sampleRate) : 0 };

        // Both files are opened before rendering so that an unwritable path fails at once.
        WavFileOutput wav (options.output, format.sampleRate, format.channels, options.floatFormat);
        std::unique_ptr<PendingFile> pictureFile;
        if (options.picture != juce::File())
            pictureFile = std::make_unique<PendingFile> (options.picture);

        WaveformPicture picture (format.totalSamples, format.channels);

        render (processor, source.events, format, [&] (const juce::AudioBuffer<float>& block)
        {
            wav.write (block);
            if (pictureFile != nullptr)
                picture.add (block);
        });

        if (pictureFile != nullptr)
            writePng (picture.draw(), *pictureFile);

        wav.finishAndCommit();
        if (pictureFile != nullptr)
            pictureFile->commit();
    }
}

int main (int argc, char* argv[])
{
    const juce::ScopedJuceInitialiser_GUI juceInitialiser;

    try
    {
        const auto options = parseOptions (juce::StringArray (argv + 1, argc - 1));

        if (options.showHelp)
            std::cout << helpText();
        else
            run (options);

        return 0;
    }
    catch (const std::exception& error)
    {
        std::cerr << "zabro-render: " << error.what() << std::endl;
        return 1;
    }
}
