#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

// What the host-level tests' version 2 pattern files are made of, written
// here from the file format and the chance rule alone, not by the plug-in's
// code: a step of every kind, a row of them as a file holds it, the document
// around the patterns, and the dice.
namespace song
{
    struct DeepStep
    {
        bool on = false;
        int velocity = 0, chance = 100, ratchet = 1, nudge = 0;
        int a = 0, b = 0;               // A:B, 0 for none
        int fill = 0;                   // 1: FILL, -1: !FILL

        juce::String conditionText() const
        {
            if (b != 0)
                return juce::String (a) + ":" + juce::String (b);
            return fill > 0 ? "FILL" : fill < 0 ? "!FILL" : "";
        }
    };

    // A row object with every list, of `numSteps` steps from stepAt (index),
    // and a length of its own unless `ownLength` is 0.
    template <typename StepAt>
    juce::var deepRow (int numSteps, int ownLength, StepAt&& stepAt)
    {
        juce::String text;
        juce::Array<juce::var> velocity, chance, condition, ratchet, nudge;
        for (int index = 0; index < numSteps; ++index)
        {
            const DeepStep each = stepAt (index);
            text << (each.on ? 'x' : '.');
            velocity.add (each.velocity);
            chance.add (each.chance);
            condition.add (each.conditionText());
            ratchet.add (each.ratchet);
            nudge.add (each.nudge);
        }

        auto object = std::make_unique<juce::DynamicObject>();
        object->setProperty ("steps", text);
        if (ownLength != 0)
            object->setProperty ("length", ownLength);
        object->setProperty ("velocity", velocity);
        object->setProperty ("chance", chance);
        object->setProperty ("condition", condition);
        object->setProperty ("ratchet", ratchet);
        object->setProperty ("nudge", nudge);
        return juce::var (object.release());
    }

    // A pattern file of version 2 holding the patterns.
    inline std::unique_ptr<juce::DynamicObject> version2Document (double tempo, int swingPercent, const juce::Array<juce::var>& patterns)
    {
        auto document = std::make_unique<juce::DynamicObject>();
        document->setProperty ("format", "OSK ZABRO patterns");
        document->setProperty ("version", 2);
        document->setProperty ("tempo", tempo);
        document->setProperty ("swing", swingPercent);
        document->setProperty ("patterns", patterns);
        return document;
    }

    // SplitMix64's finaliser of the step's place: its pattern's seed, the
    // pattern, voice, step and the cycle its chance rolls.
    inline bool chanceLets (int chance, int seed, int pattern, int voice, int index, std::int64_t cycle)
    {
        std::uint64_t z = ((((static_cast<std::uint64_t> (seed) * 8 + static_cast<std::uint64_t> (pattern)) * 8
                             + static_cast<std::uint64_t> (voice)) * 64 + static_cast<std::uint64_t> (index)) << 24)
                        + (static_cast<std::uint64_t> (cycle) & 0xffffffu);
        z += 0x9E3779B97F4A7C15u;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
        z ^= z >> 31;
        return z % 100 < static_cast<std::uint64_t> (chance);
    }
}
