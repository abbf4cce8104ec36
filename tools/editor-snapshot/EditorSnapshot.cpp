// Paints the plug-in window into a PNG file, with a few notes played so that
// the output meter shows a level; with --sequencer, the plug-in window with
// its sequencer panel open, and with --app, the app's window content (the
// plug-in window and the sequencer panel beside it), both with a pattern file
// loaded and the sequencer stopped on a step; with --lane, the plug-ins'
// sequencer panel alone, the same way, with the closed hat's row in the lane:
//
//     zabro-editor-snapshot docs/editor.png
//     zabro-editor-snapshot --sequencer patterns/rock-beat.zabropat docs/editor-sequencer.png
//     zabro-editor-snapshot --app patterns/rock-beat.zabropat docs/app.png
//     zabro-editor-snapshot --lane patterns/laid-back-groove.zabropat docs/sequencer-lane.png
//
// --zoom PERCENT draws it at one of the zoom levels (100 when not given).

#include "PluginEditor.h"
#include "PluginProcessor.h"
#include "ui/ZoomSetting.h"
#include "app/AppContent.h"
#include "state/PatternFile.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <iostream>

namespace
{
    constexpr int blockSize = 512;
    constexpr double sampleRate = 48000.0;

    void playAFewNotes (ZabroProcessor& processor)
    {
        processor.prepareToPlay (sampleRate, blockSize);

        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        for (int note : { 36, 38, 42 })
            midi.addEvent (juce::MidiMessage::noteOn (1, note, static_cast<juce::uint8> (120)), 0);

        processor.processBlock (buffer, midi);
    }

    // Plays the drum machine's pattern through the processor until the
    // sequencer has reached a step a little way in, then stops it there.
    void playIntoThePattern (ZabroProcessor& processor, DrumMachine& machine)
    {
        constexpr int shownStep = 4;

        processor.prepareToPlay (sampleRate, blockSize);
        machine.sequencer().setPlaying (true);

        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        for (int block = 0; block < 1000 && machine.playingStep() < shownStep; ++block)
            processor.processBlock (buffer, midi);

        machine.sequencer().setPlaying (false);
    }

    bool writePng (const juce::Image& image, const juce::File& file)
    {
        file.deleteFile();
        juce::FileOutputStream stream (file);
        return stream.openedOk() && juce::PNGImageFormat().writeImageToStream (image, stream);
    }

    int snapshot (juce::Component& component, const juce::File& output, float scale = 1.0f)
    {
        const auto image = component.createComponentSnapshot (component.getLocalBounds(), true, scale);
        if (! writePng (image, output))
        {
            std::cerr << "error: cannot write " << output.getFullPathName() << "\n";
            return 1;
        }

        std::cout << "Wrote " << output.getFullPathName() << "\n";
        return 0;
    }

    std::unique_ptr<ZabroEditor> openEditor (ZabroProcessor& processor, int zoom)
    {
        std::unique_ptr<ZabroEditor> editor (dynamic_cast<ZabroEditor*> (processor.createEditor()));
        editor->setZoom (zoom);
        editor->getOutputMeter().timerCallback();
        return editor;
    }

    juce::File argumentFile (const juce::String& argument)
    {
        return juce::File::getCurrentWorkingDirectory().getChildFile (argument);
    }
}

int main (int argc, char** argv)
{
    juce::StringArray arguments (argv + 1, argc - 1);

    // Drawn at the zoom asked for, never at the user's default.
    int zoom = ZoomSetting::unzoomed;
    if (arguments[0] == "--zoom")
    {
        const auto level = ZoomSetting::parseLevel (arguments[1]);
        if (! level)
        {
            std::cerr << "error: --zoom takes " << ZoomSetting::describeLevels() << "\n";
            return 2;
        }
        zoom = *level;
        arguments.removeRange (0, 2);
    }

    const auto mode = arguments.size() == 3 ? arguments[0] : juce::String();
    if (arguments.size() != 1 && mode != "--app" && mode != "--sequencer" && mode != "--lane")
    {
        std::cerr << "usage: zabro-editor-snapshot [--zoom PERCENT] [--app|--sequencer|--lane PATTERNS.zabropat] OUTPUT.png\n";
        return 2;
    }

    const juce::ScopedJuceInitialiser_GUI gui;
    const auto output = argumentFile (arguments[arguments.size() - 1]);

    if (mode == "--app")
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Standalone);

    ZabroProcessor processor;
    processor.setCurrentProgram (1);
    playAFewNotes (processor);

    if (mode.isEmpty())
    {
        const auto editor = openEditor (processor, zoom);
        return snapshot (*editor, output);
    }

    const auto patterns = PatternFile::read (argumentFile (arguments[1]));
    if (! patterns.set)
    {
        std::cerr << "error: " << patterns.error << "\n";
        return 1;
    }

    auto& machine = processor.getModel().drumMachine();
    machine.load (*patterns.set);
    machine.setFollowsHost (mode != "--app");
    machine.setPanelOpen (mode == "--sequencer");
    playIntoThePattern (processor, machine);

    if (mode == "--lane")
    {
        SequencerPanel panel (machine, SequencerPanel::Options { true, {} });
        panel.selectRow (Drum::closedHat);
        return snapshot (panel, output, static_cast<float> (zoom) / 100.0f);
    }

    if (mode == "--sequencer")
    {
        const auto editor = openEditor (processor, zoom);
        editor->getSequencerPanel()->getGrid().showPlayingSixteenth (machine.playingSixteenth());
        return snapshot (*editor, output);
    }

    AppContent content (processor, processor.getModel(), {});
    content.getEditor().setZoom (zoom);
    content.getPanel().refresh();
    content.getPanel().getGrid().showPlayingSixteenth (machine.playingSixteenth());
    content.getEditor().getOutputMeter().timerCallback();
    return snapshot (content, output);
}
