#pragma once

#include "dsp/DrumEngine.h"
#include "model/EditHistory.h"
#include "midi/MidiLearn.h"
#include "seq/DrumMachine.h"
#include "state/Kit.h"
#include "state/LoadedKit.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <functional>

// What the editor, the kit browser, the sequencer panel and the app work
// with: the parameters, the drum machine, the MIDI bindings, the output meter, audition
// requests, the factory programs and the loaded kit. The processor owns it
// and plays what it holds; nothing here knows the processor.
class InstrumentModel
{
public:
    // onStateChanged tells the host that something besides the parameters
    // changed, so that it marks the project as modified.
    InstrumentModel (juce::AudioProcessorValueTreeState& parameters, DrumEngine& engine, std::function<void()> onStateChanged);

    juce::AudioProcessorValueTreeState& parameters;

    // The patterns and what plays them (the host's transport in the plug-ins,
    // the app's own clock in the app).
    DrumMachine& drumMachine() noexcept { return machine; }
    const DrumMachine& drumMachine() const noexcept { return machine; }

    // The control changes bound to the parameters, FILL and the mutes.
    MidiLearn& midiLearn() noexcept { return learn; }
    const MidiLearn& midiLearn() const noexcept { return learn; }

    // Message thread: the drum machine has changed.
    void drumMachineChanged() { onStateChanged(); }

    // Undo and redo of the panel's edits and of kit loads.
    EditHistory& editHistory() noexcept { return history; }

    // Message thread: asks the engine to sound a voice at velocity 100 from the
    // start of its next block. Requests made before that block merge into one.
    void requestAudition (int voice) noexcept { engine.requestAudition (voice); }

    // Element 1 holds the output peak of the last block; elements 0 and 2 stay 0.
    const std::atomic<float>* meterValues() const noexcept { return meter.data(); }
    void setOutputPeak (float peak) noexcept { meter[1].store (peak, std::memory_order_relaxed); }

    // The factory programs. Choosing one writes its values into the parameters,
    // telling the host, and forgets the kit; an index out of range is ignored.
    int currentProgram() const noexcept { return program.load(); }
    void selectProgram (int index);

    // Kits, on the message thread. Loading sets every parameter to the kit's
    // value as one change the host can undo, and one step of the edit history: a change gesture opens on every
    // parameter before the first value is set and closes after the last. The
    // kit's patterns replace the drum machine's when asked for and the kit
    // carries them. The kit's name is kept with the state until a program
    // is chosen.
    void loadKit (const Kit& kit, bool withPatterns);
    Kit captureKit (const juce::String& name, bool withPatterns) const;
    juce::String kitName() const { return loadedKit.name(); }
    // The kit's file was saved from the current sound or renamed.
    void kitSaved (const juce::String& name) { loadedKit.set (name, plainValues()); }
    void kitRenamed (const juce::String& name) { loadedKit.rename (name); }
    // The kit's file was deleted, or a program was chosen.
    void forgetKit() { loadedKit.forget(); }
    // Whether a parameter has changed since the kit was loaded.
    bool kitDiffers() const { return loadedKit.differsFrom (plainValues()); }

    // A restored state named this kit: its values are those of its file, when
    // one of that name can still be read; without them the name is shown
    // without a mark. A name no kit can have is ignored.
    void restoreKitName (const juce::String& name);

private:
    std::array<juce::RangedAudioParameter*, Params::numParameters> kitParameters() const;
    LoadedKit::Values plainValues() const;
    LoadedKit::Values valuesAsHeld (const LoadedKit::Values& values) const;

    DrumEngine& engine;
    std::function<void()> onStateChanged;
    std::array<std::atomic<float>, 3> meter {};
    std::atomic<int> program { 0 };
    DrumMachine machine;
    EditHistory history { parameters, machine };
    MidiLearn learn { parameters, machine.live(), [this] { onStateChanged(); } };
    LoadedKit loadedKit;
};
