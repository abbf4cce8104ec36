// Paints the plug-in window into a PNG file, with a few notes played so that
// the output meter shows a level:
//
//     zabro-editor-snapshot docs/editor.png

#include "PluginEditor.h"
#include "PluginProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <iostream>

namespace
{
    void playAFewNotes (ZabroProcessor& processor)
    {
        constexpr int blockSize = 512;
        processor.prepareToPlay (48000.0, blockSize);

        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        for (int note : { 36, 38, 42 })
            midi.addEvent (juce::MidiMessage::noteOn (1, note, static_cast<juce::uint8> (120)), 0);

        processor.processBlock (buffer, midi);
    }

    bool writePng (const juce::Image& image, const juce::File& file)
    {
        file.deleteFile();
        juce::FileOutputStream stream (file);
        return stream.openedOk() && juce::PNGImageFormat().writeImageToStream (image, stream);
    }
}

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: zabro-editor-snapshot OUTPUT.png\n";
        return 2;
    }

    const juce::ScopedJuceInitialiser_GUI gui;
    const auto output = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);

    ZabroProcessor processor;
    processor.setCurrentProgram (1);
    playAFewNotes (processor);

    std::unique_ptr<ZabroEditor> editor (dynamic_cast<ZabroEditor*> (processor.createEditor()));
    editor->getOutputMeter().timerCallback();

    const auto image = editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);
    if (! writePng (image, output))
    {
        std::cerr << "error: cannot write " << output.getFullPathName() << "\n";
        return 1;
    }

    std::cout << "Wrote " << output.getFullPathName() << "\n";
    return 0;
}
