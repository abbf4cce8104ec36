#include "PluginProcessor.h"

#include "state/KitFolder.h"
#include "state/KitLocations.h"
#include "Params.h"
#include "PluginEditor.h"
#include "Presets.h"
#include "state/StateGuard.h"
#include "state/SequencerState.h"

namespace
{
    constexpr double tailSeconds = 2.0;

    // Room for a block's sequencer notes (the seven voices of every step a
    // block can hold) and for them merged with what a MIDI input delivers in a block.
    constexpr int sequencerNotesBytes = 8192;
    constexpr int sequencedMidiBytes = 32768;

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

ZabroProcessor::ZabroProcessor (const BusesProperties& buses)
    : juce::AudioProcessor (buses),
      apvts (*this, nullptr, "PARAMETERS", Params::createLayout()),
      engine (parameterSources())
{
    sequencerNotes.ensureSize (sequencerNotesBytes);
    sequencedMidi.ensureSize (sequencedMidiBytes);
}

ZabroProcessor::~ZabroProcessor() = default;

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
    drumMachine.prepare (sampleRate);
}

void ZabroProcessor::releaseResources() {}

void ZabroProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    const juce::ScopedNoDenormals noDenormals;

    const auto outputs = engineOutputs (buffer);
    for (int ch = outputs.numChannels(); ch < buffer.getNumChannels(); ++ch)
        buffer.clear (ch, 0, buffer.getNumSamples());

    engine.process (outputs, buffer.getNumSamples(), withSequencerNotes (midi, buffer.getNumSamples()));
    meterValues[1].store (engine.mixPeak(), std::memory_order_relaxed);
}

// The host's MIDI, with the drum machine's notes of this block merged in.
const juce::MidiBuffer& ZabroProcessor::withSequencerNotes (const juce::MidiBuffer& midi, int numSamples) noexcept
{
    sequencerNotes.clear();
    drumMachine.process (HostTransport::from (getPlayHead()), midi, sequencerNotes, numSamples);
    if (sequencerNotes.isEmpty())
        return midi;

    sequencedMidi.clear();
    sequencedMidi.addEvents (midi, 0, numSamples, 0);
    sequencedMidi.addEvents (sequencerNotes, 0, numSamples, 0);
    return sequencedMidi;
}

void ZabroProcessor::drumMachineChanged()
{
    updateHostDisplay (ChangeDetails().withNonParameterStateChanged (true));
}

// The mix on the output's channels (one or two).
DrumEngine::Outputs ZabroProcessor::engineOutputs (juce::AudioBuffer<float>& buffer) noexcept
{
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

juce::AudioProcessorEditor* ZabroProcessor::createEditor() { return new ZabroEditor (*this); }
bool ZabroProcessor::hasEditor() const { return true; }

int ZabroProcessor::getNumPrograms()
{
    return static_cast<int> (Presets::getFactoryPresets().size());
}

int ZabroProcessor::getCurrentProgram()
{
    return currentProgram.load();
}

void ZabroProcessor::setCurrentProgram (int index)
{
    if (index < 0 || index >= getNumPrograms())
        return;

    currentProgram.store (index);
    loadedKit.forget();

    for (const auto& [parameterID, value] : Presets::getFactoryPresets()[static_cast<size_t> (index)].values)
        if (auto* parameter = apvts.getParameter (parameterID))
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

const juce::String ZabroProcessor::getProgramName (int index)
{
    if (index < 0 || index >= getNumPrograms())
        return {};

    return Presets::getFactoryPresets()[static_cast<size_t> (index)].name;
}

void ZabroProcessor::changeProgramName (int, const juce::String&) {}

void ZabroProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    auto state = apvts.copyState();
    if (! state.isValid())
        return;

    if (const auto kitName = loadedKit.name(); kitName.isNotEmpty())
        state.setProperty (kitProperty, kitName, nullptr);

    if (const auto sequencer = SequencerState::write (drumMachine); sequencer.isValid())
        state.appendChild (sequencer, nullptr);

    juce::MemoryOutputStream stream (destData, false);
    state.writeToStream (stream);
}

void ZabroProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    auto tree = StateGuard::readTree (data, sizeInBytes);
    if (! tree.isValid())
        return;

    // The drum machine's child is read here and kept out of the parameter tree.
    const auto sequencer = tree.getChildWithName (SequencerState::type);
    SequencerState::restore (sequencer, drumMachine);
    for (int i = tree.getNumChildren(); --i >= 0;)
        if (tree.getChild (i).hasType (SequencerState::type))
            tree.removeChild (i, nullptr);

    const auto kitName = tree.getProperty (kitProperty).toString();
    tree.removeProperty (kitProperty, nullptr);

    StateGuard::completeWithCurrentValues (tree, apvts);
    apvts.replaceState (tree);
    restoreKitName (kitName);
}

// The kit's values are those of its file, when one of that name can still be
// read; without them the name is shown without a mark. A name no kit can
// have is ignored.
void ZabroProcessor::restoreKitName (const juce::String& name)
{
    if (name.isEmpty() || name.length() > KitFile::maximumNameLength)
    {
        loadedKit.forget();
        return;
    }

    std::optional<LoadedKit::Values> values;
    for (const auto& entry : KitFolder::kitsOf (KitLocations::allFolders()))
        if (entry.name == name)
            if (const auto read = KitFile::read (entry.file); read.kit.has_value())
                values = valuesAsHeld (read.kit->values);
    loadedKit.set (name, values);
}

std::array<juce::RangedAudioParameter*, Params::numParameters> ZabroProcessor::kitParameters() const
{
    std::array<juce::RangedAudioParameter*, Params::numParameters> parameters {};
    for (size_t index = 0; index < parameters.size(); ++index)
        parameters[index] = apvts.getParameter (Params::ids()[static_cast<int> (index)]);
    return parameters;
}

LoadedKit::Values ZabroProcessor::plainValues() const
{
    LoadedKit::Values values {};
    const auto parameters = kitParameters();
    for (size_t index = 0; index < values.size(); ++index)
        values[index] = parameters[index]->convertFrom0to1 (parameters[index]->getValue());
    return values;
}

// The plain values the parameters take when set to these: the host's
// normalised values carry them, and the ranges round them.
LoadedKit::Values ZabroProcessor::valuesAsHeld (const LoadedKit::Values& values) const
{
    LoadedKit::Values held {};
    const auto parameters = kitParameters();
    for (size_t index = 0; index < held.size(); ++index)
        held[index] = parameters[index]->convertFrom0to1 (parameters[index]->convertTo0to1 (values[index]));
    return held;
}

void ZabroProcessor::loadKit (const Kit& kit, bool withPatterns)
{
    const auto parameters = kitParameters();
    for (auto* parameter : parameters)
        parameter->beginChangeGesture();
    for (size_t index = 0; index < parameters.size(); ++index)
        parameters[index]->setValueNotifyingHost (parameters[index]->convertTo0to1 (kit.values[index]));
    for (auto* parameter : parameters)
        parameter->endChangeGesture();

    loadedKit.set (kit.name, plainValues());

    if (withPatterns && kit.patterns.has_value())
    {
        drumMachine.load (*kit.patterns);
        drumMachine.sequencer().selectPattern (kit.pattern);
        drumMachineChanged();
    }
}

Kit ZabroProcessor::captureKit (const juce::String& name, bool withPatterns) const
{
    Kit kit;
    kit.name = name;
    kit.values = plainValues();
    if (withPatterns)
    {
        kit.patterns = drumMachine.snapshot();
        kit.pattern = drumMachine.sequencer().selectedPattern();
    }
    return kit;
}

bool ZabroProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto output = layouts.outputBuses.isEmpty() ? juce::AudioChannelSet::disabled()
                                                       : layouts.outputBuses.getReference (0);
    return output == juce::AudioChannelSet::mono() || output == juce::AudioChannelSet::stereo();
}
