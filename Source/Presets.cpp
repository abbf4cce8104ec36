/*
 * Turns a compact table of factory sounds into lists of parameter IDs and values. The table stores
 * settings by voice position; the builder attaches the IDs through the same functions that name
 * the parameters, so a preset cannot drift from the layout's naming. The result is built once and
 * shared by all callers.
 */
#include "Presets.h"

#include "dsp/Drum.h"
#include "Params.h"

namespace Presets
{
    namespace
    {
        struct VoiceSetting
        {
            float tune, decay;
        };

        struct PresetRow
        {
            const char* name;
            // Initialising a row with fewer than seven entries would compile and leave the
            // remaining voices at 0 for tune and decay.
            VoiceSetting voices[Drum::numVoices];  // in voice order
            float drive;
        };

        // tune / decay for kick, snare, clap, closed hat, open hat, tom, rim; then drive.
        const PresetRow factoryTable[] {
            { "808 Kit",     { { 0.25f, 0.75f }, { 0.45f, 0.40f }, { 0.50f, 0.45f }, { 0.50f, 0.25f }, { 0.50f, 0.55f }, { 0.35f, 0.50f }, { 0.50f, 0.40f } }, 0.15f },
            { "909 Punch",   { { 0.40f, 0.45f }, { 0.55f, 0.50f }, { 0.60f, 0.40f }, { 0.60f, 0.20f }, { 0.60f, 0.50f }, { 0.50f, 0.45f }, { 0.55f, 0.35f } }, 0.30f },
            { "Deep Sub",    { { 0.10f, 0.95f }, { 0.35f, 0.55f }, { 0.40f, 0.60f }, { 0.40f, 0.30f }, { 0.40f, 0.70f }, { 0.25f, 0.70f }, { 0.45f, 0.50f } }, 0.20f },
            { "Tight & Dry", { { 0.50f, 0.30f }, { 0.60f, 0.25f }, { 0.55f, 0.25f }, { 0.70f, 0.12f }, { 0.70f, 0.30f }, { 0.55f, 0.30f }, { 0.60f, 0.20f } }, 0.10f },
        };

        // Appends to the list without looking for duplicates, so it is called once per voice.
        void voice (std::vector<std::pair<juce::String, float>>& values, int voiceIndex, float tune, float decay)
        {
            values.emplace_back (Params::tuneID (voiceIndex), tune);
            values.emplace_back (Params::decayID (voiceIndex), decay);
        }

        // Keeps the table's order, which is also the program index the processor looks names up
        // by: "808 Kit" is 0. Each preset holds 7 * 2 + 1 = 15 values.
        std::vector<Preset> buildFactoryPresets()
        {
            std::vector<Preset> presets;

            for (const auto& row : factoryTable)
            {
                Preset preset { row.name, {} };
                for (int v = 0; v < Drum::numVoices; ++v)
                    voice (preset.values, v, row.voices[v].tune, row.voices[v].decay);
                preset.values.emplace_back (Params::drive, row.drive);
                presets.push_back (std::move (preset));
            }

            return presets;
        }
    }

    const std::vector<Preset>& getFactoryPresets()
    {
        // A local static is initialised once even if several threads arrive together, and the
        // reference stays valid afterwards.
        static const std::vector<Preset> presets = buildFactoryPresets();
        return presets;
    }
}
