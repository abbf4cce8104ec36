/*
 * Connects the host to the drum engine and the instrument model: audio and MIDI blocks, programs,
 * and saving and restoring state. In each block the host's MIDI first passes the control-change
 * bindings, then gains the sequencer's notes, and the result drives the engine, whose peak goes to
 * the model for the meter. The engine reads its parameters through pointers into the value tree
 * state, so a restored state reaches it without further wiring. Kit name, sequencer and bindings
 * are saved as additions to the parameter tree and taken out again on loading.
 */
#include "PluginProcessor.h"

#include "Params.h"
#include "PluginEditor.h"
#include "Presets.h"
#include "state/BindingDefaults.h"
#include "state/MidiMapState.h"
#include "state/StateGuard.h"
#include "state/SequencerState.h"

namespace
{
    constexpr double tailSeconds = 2.0;

    // Room for a block's sequencer notes (the seven voices of every step a
    // block can hold), for them merged with what a MIDI input delivers in a
    // block, and for that input less its bound control changes.
    constexpr int sequencerNotesBytes = DrumMachine::notesBytes;
    constexpr int inputMidiBytes = 32768;
    constexpr int sequencedMidiBytes = inputMidiBytes + DrumMachine::notesBytes;

    // The root property of the saved state that names the loaded kit.
    const juce::Identifier kitProperty ("kit");
}

juce::AudioProcessor::BusesProperties ZabroProcessor::busesProperties()
{
    return BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true);
}

ZabroProcessor::ZabroProcessor()
    : ZabroProcessor (busesProperties())
{
}

// The members depend on their declaration order: the parameters exist before parameterSources()
// reads them for the engine, and the model is built on both. Taking the buses as an argument lets
// a derived processor bring its own outputs.
ZabroProcessor::ZabroProcessor (const BusesProperties& buses)
    : juce::AudioProcessor (buses),
      apvts (*this, nullptr, "PARAMETERS", Params::createLayout()),
      engine (parameterSources()),
      model (apvts, engine, [this] { updateHostDisplay (ChangeDetails().withNonParameterStateChanged (true)); })
{
    sequencerNotes.ensureSize (sequencerNotesBytes);
    sequencedMidi.ensureSize (sequencedMidiBytes);
    unboundMidi.ensureSize (inputMidiBytes);
    // The user's default bindings apply until a saved state brings its own.
    model.midiLearn().replace (BindingDefaults::read());
}

ZabroProcessor::~ZabroProcessor() = default;

// Collects pointers to the live parameter values, so the audio thread needs no lookup by ID. They
// belong to apvts, which is declared before the engine and therefore outlives it.
DrumEngine::ParameterSources ZabroProcessor::parameterSources()
{
    DrumEngine::ParameterSources sources;
    sources.drive = apvts.getRawParameterValue (Params::drive);
    sources.volume = apvts.getRawParameterValue (Params::volume);

    for (int voice = 0; voice < Drum::numVoices; ++voice)
    {
        const auto v = static_cast<size_t> (voice);
        sources.level[v] = apvts.getRawParameterValue (Params::levelID (voice));
        sources.tune[v] = apvts.getRawParameterValue (Params::tuneID (voice));
        sources.decay[v] = apvts.getRawParameterValue (Params::decayID (voice));
    }

    return sources;
}

const juce::String ZabroProcessor::getName() const { return "OSK ZABRO"; }

void ZabroProcessor::prepareToPlay (double sampleRate, int)
{
    engine.prepare (sampleRate);
    model.drumMachine().prepare (sampleRate);
}

void ZabroProcessor::releaseResources() {}

void ZabroProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    const juce::ScopedNoDenormals noDenormals;

    const auto outputs = engineOutputs (buffer);
    // Channels the engine does not render would otherwise play whatever the host left in them.
    for (int ch = outputs.numChannels(); ch < buffer.getNumChannels(); ++ch)
        buffer.clear (ch, 0, buffer.getNumSamples());

    // Runs before the merge, so the bindings see the host's input only and never the sequencer's
    // notes.
    const auto& played = model.midiLearn().handle (midi, unboundMidi);
    engine.process (outputs, buffer.getNumSamples(), withSequencerNotes (played, buffer.getNumSamples()));
    model.setOutputPeak (engine.mixPeak());
}

// The host's MIDI, with the drum machine's notes of this block merged in.
const juce::MidiBuffer& ZabroProcessor::withSequencerNotes (const juce::MidiBuffer& midi, int numSamples) noexcept
{
    // Clearing keeps the reserved storage, which is what lets the audio thread merge without
    // allocating.
    sequencerNotes.clear();
    model.drumMachine().process (HostTransport::from (getPlayHead()), midi, sequencerNotes, numSamples);
    // Without sequencer notes the input is passed on uncopied. The returned reference is thus
    // either the argument or a member that the next block overwrites.
    if (sequencerNotes.isEmpty())
        return midi;

    sequencedMidi.clear();
    // The host's events go in first: at an equal sample position, a MidiBuffer places a later
    // addition behind those already there. Events at or beyond numSamples are not copied.
    sequencedMidi.addEvents (midi, 0, numSamples, 0);
    sequencedMidi.addEvents (sequencerNotes, 0, numSamples, 0);
    return sequencedMidi;
}

// The mix on the output's channels (one or two).
DrumEngine::Outputs ZabroProcessor::engineOutputs (juce::AudioBuffer<float>& buffer) noexcept
{
    // The layout decides as well as the buffer: a mono output with a two-channel buffer gives 1,
    // and processBlock() clears the second channel. An empty buffer gives 0 and sets no pointer.
    const int mixChannels = std::min (buffer.getNumChannels(), getTotalNumOutputChannels() >= 2 ? 2 : 1);

    DrumEngine::Outputs outputs;
    if (mixChannels > 0)
        outputs.mix.left = buffer.getWritePointer (0);
    if (mixChannels > 1)
        outputs.mix.right = buffer.getWritePointer (1);
    return outputs;
}

double ZabroProcessor::getTailLengthSeconds() const { return tailSeconds; }
bool ZabroProcessor::acceptsMidi() const { return true; }
bool ZabroProcessor::producesMidi() const { return false; }
bool ZabroProcessor::isMidiEffect() const { return false; }

juce::AudioProcessorEditor* ZabroProcessor::createEditor() { return new ZabroEditor (*this, model); }
bool ZabroProcessor::hasEditor() const { return true; }

int ZabroProcessor::getNumPrograms()
{
    return static_cast<int> (Presets::getFactoryPresets().size());
}

int ZabroProcessor::getCurrentProgram()
{
    return model.currentProgram();
}

void ZabroProcessor::setCurrentProgram (int index)
{
    model.selectProgram (index);
}

const juce::String ZabroProcessor::getProgramName (int index)
{
    // An index outside the preset list gives an empty name.
    if (index < 0 || index >= getNumPrograms())
        return {};

    return Presets::getFactoryPresets()[static_cast<size_t> (index)].name;
}

void ZabroProcessor::changeProgramName (int, const juce::String&) {}

void ZabroProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    // This is a copy, so the properties and children added below never enter the live parameter
    // tree.
    auto state = apvts.copyState();
    if (! state.isValid())
        return;

    // An empty kit name writes no property, and loading reads a missing property back as an empty
    // name.
    if (const auto kitName = model.kitName(); kitName.isNotEmpty())
        state.setProperty (kitProperty, kitName, nullptr);

    if (const auto sequencer = SequencerState::write (model.drumMachine()); sequencer.isValid())
        state.appendChild (sequencer, nullptr);

    if (const auto midiMap = MidiMapState::write (model.midiLearn().bindings().all()); midiMap.isValid())
        state.appendChild (midiMap, nullptr);

    // The false makes the stream replace the block's contents instead of appending to them.
    juce::MemoryOutputStream stream (destData, false);
    state.writeToStream (stream);
}

void ZabroProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // Unreadable data returns here, before anything has been changed.
    auto tree = StateGuard::readTree (data, sizeInBytes);
    if (! tree.isValid())
        return;

    // The drum machine's and the bindings' children are read here and kept
    // out of the parameter tree. Without readable bindings of its own, the
    // state plays with the user's default ones.
    const auto sequencer = tree.getChildWithName (SequencerState::type);
    SequencerState::restore (sequencer, model.drumMachine());
    const auto midiMap = MidiMapState::read (tree.getChildWithName (MidiMapState::type));
    model.midiLearn().replace (midiMap.value_or (BindingDefaults::read()));
    // Counts down because removing a child shifts the indices of those after it.
    for (int i = tree.getNumChildren(); --i >= 0;)
        if (tree.getChild (i).hasType (SequencerState::type) || tree.getChild (i).hasType (MidiMapState::type))
            tree.removeChild (i, nullptr);

    const auto kitName = tree.getProperty (kitProperty).toString();
    tree.removeProperty (kitProperty, nullptr);

    // Has to precede replaceState(), which takes over the tree as it stands.
    StateGuard::completeWithCurrentValues (tree, apvts);
    apvts.replaceState (tree);
    model.restoreKitName (kitName);
    // Told last, when sequencer, bindings, parameters and kit name are all in place.
    model.editHistory().stateReplaced();
}

bool ZabroProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    // Only the first output bus is judged. A layout without outputs counts as disabled and is
    // refused.
    const auto output = layouts.outputBuses.isEmpty() ? juce::AudioChannelSet::disabled()
                                                       : layouts.outputBuses.getReference (0);
    return output == juce::AudioChannelSet::mono() || output == juce::AudioChannelSet::stereo();
}
