// zabro-render: renders MIDI through OSK ZABRO into a WAV file, or through
// OSK ZABRO Multi into a WAV file per output.

#include "MidiSource.h"
#include "OutputFiles.h"
#include "PatternSource.h"
#include "RenderOptions.h"
#include "Renderer.h"
#include "StemFiles.h"
#include "ZabroMultiProcessor.h"
#include "state/PatternMidiFile.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <iostream>

namespace
{
    // The mix in one WAV file, or with --stems every output of OSK ZABRO Multi
    // in a file of its own.
    class AudioFiles
    {
    public:
        // Exactly one of the two writers is created here, and the other pointer stays null for the
        // object's lifetime. The choice rests on whether a stems directory was given, the same
        // test makeProcessor uses, so the two must change together: the blocks written here come
        // from the processor chosen there.
        AudioFiles (const RenderOptions& options, const RenderFormat& format)
        {
            if (options.stemsDirectory != juce::File())
                stems = std::make_unique<StemFiles> (options.stemsDirectory, format.sampleRate, format.channels, options.floatFormat);
            else
                wav = std::make_unique<WavFileOutput> (options.output, format.sampleRate, format.channels, options.floatFormat);
        }

        void write (const juce::AudioBuffer<float>& block)
        {
            if (stems != nullptr)
                stems->write (block);
            else
                wav->write (block);
        }

        void finishAndCommit()
        {
            if (stems != nullptr)
                stems->finishAndCommit();
            else
                wav->finishAndCommit();
        }

    private:
        // One of these is set and one is null. The methods above test only stems and otherwise
        // dereference wav without a check, so a third kind of output would need its own branch in
        // each of them.
        std::unique_ptr<WavFileOutput> wav;
        std::unique_ptr<StemFiles> stems;
    };

    // A render plays what its files say: the MIDI learn bindings a user saved
    // as defaults are let go, so that a MIDI file's CCs change nothing.
    std::unique_ptr<ZabroProcessor> makeProcessor (const RenderOptions& options)
    {
        std::unique_ptr<ZabroProcessor> processor;
        if (options.stemsDirectory != juce::File())
            processor = std::make_unique<ZabroMultiProcessor>();
        else
            processor = std::make_unique<ZabroProcessor>();
        processor->getModel().midiLearn().replace ({});
        return processor;
    }

    // The first match wins: song, single pattern, MIDI file, then the built-in groove. The song
    // option counts only when there are patterns; without them it falls through to the input file
    // or the groove. A song takes no repeat count.
    MidiSource sourceOf (const RenderOptions& options, const std::optional<PatternChoice>& patterns)
    {
        if (patterns.has_value() && options.song)
            return songSource (patterns->set, options.fill, options.sampleRate);
        if (patterns.has_value())
            return patternSource (patterns->set, patterns->pattern, options.repeats, options.fill, options.sampleRate);
        if (options.input != juce::File())
            return loadMidiFile (options.input);
        return demoGroove();
    }

    void exportPattern (const RenderOptions& options, const PatternChoice& patterns)
    {
        const bool written = options.song ? PatternMidiFile::writeSong (patterns.set, options.exportMidi)
                                          : PatternMidiFile::write (patterns.set, patterns.pattern, options.repeats, options.exportMidi);
        if (! written)
            throw RenderError ("cannot write " + options.exportMidi.getFullPathName());
    }

    void run (const RenderOptions& options)
    {
        // Stays empty when no kit file is given. It is loaded once and handed both to the choice
        // of patterns and to the settings.
        std::optional<Kit> kit;
        if (options.kit != juce::File())
            kit = loadKitFile (options.kit);

        const auto patterns = choosePatterns (options, kit);

        // An export ends the run here, before a processor is made or an audio or picture file is
        // opened.
        if (options.exportMidi != juce::File())
        {
            exportPattern (options, *patterns);
            return;
        }

        const auto processor = makeProcessor (options);
        applySettings (*processor, options, kit);

        const auto source = sourceOf (options, patterns);
        // A given length replaces the whole sum, tail included: a 4 s source with a 1.5 s tail
        // renders 5.5 s, or 3 s if 3 was asked for. The limit below applies to either, and a
        // length exactly at it passes.
        const auto seconds = options.lengthSeconds.value_or (source.lengthSeconds + processor->getTailLengthSeconds());
        if (seconds > maximumLengthSeconds)
            throw RenderError ("the input is too long: " + juce::String (seconds, 1) + " s (at most "
                               + juce::String (maximumLengthSeconds) + " s)");

        // Seconds become whole samples by rounding, so 2.5 s at 48000 Hz is 120000. A length that
        // rounds to zero still renders one sample.
        const RenderFormat format { options.sampleRate, options.blockSize, options.channels,
                                    juce::jmax<juce::int64> (1, std::llround (seconds * options.sampleRate)),
                                    options.preroll ? std::llround (prerollSeconds * options.sampleRate) : 0 };

        // The files are opened before rendering so that an unwritable path fails at once.
        AudioFiles audio (options, format);
        std::unique_ptr<PendingFile> pictureFile;
        if (options.picture != juce::File())
            pictureFile = std::make_unique<PendingFile> (options.picture);

        // The picture shows the mix: the first output's channels.
        WaveformPicture picture (format.totalSamples, format.channels);

        render (*processor, source.events, format, [&] (const juce::AudioBuffer<float>& block)
        {
            audio.write (block);
            if (pictureFile != nullptr)
                picture.add (block);
        });

        // The picture is written before either commit, so an exception while drawing or writing it
        // leaves the audio uncommitted too.
        if (pictureFile != nullptr)
            writePng (picture.draw(), *pictureFile);

        audio.finishAndCommit();
        if (pictureFile != nullptr)
            pictureFile->commit();
    }
}

int main (int argc, char* argv[])
{
    // Declared outside the try block so that it outlives the processor made in run, also when an
    // exception unwinds it.
    const juce::ScopedJuceInitialiser_GUI juceInitialiser;

    try
    {
        const auto options = parseOptions (juce::StringArray (argv + 1, argc - 1));

        // Help wins over version when both are set, and either one means nothing is rendered.
        if (options.showHelp)
            std::cout << helpText();
        else if (options.showVersion)
            std::cout << versionText();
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
