/*
 * Carries kits and factory programs into the parameters and the drum machine, and remembers which
 * kit the sound came from. Kits hold plain values and the host normalised ones, so values cross
 * through each parameter's own range. A kit load runs inside the edit history, while choosing a
 * program bypasses it. The remembered values are those the parameters really hold, so that
 * kitDiffers compares like with like.
 */
#include "model/InstrumentModel.h"

#include "Presets.h"
#include "state/KitFolder.h"
#include "state/KitLocations.h"

InstrumentModel::InstrumentModel (juce::AudioProcessorValueTreeState& parametersToUse, DrumEngine& engineToUse,
                                  std::function<void()> stateChanged)
    : parameters (parametersToUse),
      engine (engineToUse),
      onStateChanged (std::move (stateChanged))
{
    // Undo and redo thus reach the host by the same callback as other drum machine changes.
    history.onRestored = [this] { drumMachineChanged(); };
}

void InstrumentModel::selectProgram (int index)
{
    const auto& presets = Presets::getFactoryPresets();
    if (index < 0 || static_cast<size_t> (index) >= presets.size())
        return;

    program.store (index);
    loadedKit.forget();

    // An id the tree lacks is skipped, and a parameter the preset does not list keeps its value.
    for (const auto& [parameterID, value] : presets[static_cast<size_t> (index)].values)
        if (auto* parameter = parameters.getParameter (parameterID))
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

void InstrumentModel::restoreKitName (const juce::String& name)
{
    if (name.isEmpty() || name.length() > KitFile::maximumNameLength)
    {
        loadedKit.forget();
        return;
    }

    // Stays empty when no file of that name can be read; when several can, the last one found
    // wins.
    std::optional<LoadedKit::Values> values;
    for (const auto& entry : KitFolder::kitsOf (KitLocations::allFolders()))
        if (entry.name == name)
            if (const auto read = KitFile::read (entry.file); read.kit.has_value())
                values = valuesAsHeld (read.kit->values);
    loadedKit.set (name, values);
}

std::array<juce::RangedAudioParameter*, Params::numParameters> InstrumentModel::kitParameters() const
{
    std::array<juce::RangedAudioParameter*, Params::numParameters> kitParameters {};
    // In the order of Params::ids(), which is also the order of a kit's values, so one index
    // serves both.
    for (size_t index = 0; index < kitParameters.size(); ++index)
        kitParameters[index] = parameters.getParameter (Params::ids()[static_cast<int> (index)]);
    return kitParameters;
}

LoadedKit::Values InstrumentModel::plainValues() const
{
    LoadedKit::Values values {};
    const auto all = kitParameters();
    for (size_t index = 0; index < values.size(); ++index)
        values[index] = all[index]->convertFrom0to1 (all[index]->getValue());
    return values;
}

// The plain values the parameters take when set to these: the host's
// normalised values carry them, and the ranges round them.
LoadedKit::Values InstrumentModel::valuesAsHeld (const LoadedKit::Values& values) const
{
    LoadedKit::Values held {};
    const auto all = kitParameters();
    // In a range from 0 in steps of 0.5, for example, 1.3 is held as 1.5. Comparing with the
    // file's 1.3 would mark an untouched kit as changed.
    for (size_t index = 0; index < held.size(); ++index)
        held[index] = all[index]->convertFrom0to1 (all[index]->convertTo0to1 (values[index]));
    return held;
}

void InstrumentModel::loadKit (const Kit& kit, bool withPatterns)
{
    history.recordWithParameters ([&]
    {
        const auto all = kitParameters();
        for (auto* parameter : all)
            parameter->beginChangeGesture();
        for (size_t index = 0; index < all.size(); ++index)
            all[index]->setValueNotifyingHost (all[index]->convertTo0to1 (kit.values[index]));
        for (auto* parameter : all)
            parameter->endChangeGesture();

        if (withPatterns && kit.patterns.has_value())
        {
            // Done inside the recorded change, so one undo brings back both sound and patterns.
            // The selected pattern is not part of a snapshot, so undo leaves it where it is.
            machine.load (*kit.patterns);
            machine.sequencer().selectPattern (kit.pattern);
        }
    });

    // Read back from the parameters, not taken from the kit, because their ranges may have rounded
    // the values.
    loadedKit.set (kit.name, plainValues());
    if (withPatterns && kit.patterns.has_value())
        drumMachineChanged();
}

Kit InstrumentModel::captureKit (const juce::String& name, bool withPatterns) const
{
    Kit kit;
    kit.name = name;
    kit.values = plainValues();
    if (withPatterns)
    {
        kit.patterns = machine.snapshot();
        kit.pattern = machine.sequencer().selectedPattern();
    }
    return kit;
}
