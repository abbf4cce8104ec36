/*
 * Builds the plug-in's parameters and translates between their plain values and the text a user
 * sees or types. The voice table supplies the stem of each per-voice ID, so the engine's parameter
 * sources, the presets and the editor's knobs reach a parameter through the same ID functions. The
 * range helpers feed both the layout and rangeOf(), which keeps the two in agreement on limits.
 */
#include "Params.h"

#include "dsp/Drum.h"

#include <charconv>
#include <cmath>
#include <string>

namespace
{
    constexpr float levelDefault = 0.8f;
    constexpr float controlDefault = 0.5f;
    constexpr float driveDefault = 0.12f;
    // In decibels: -6 dB lies at (54 / 66) to the power 2.5 of the skewed range, about 61 % of the
    // knob's travel.
    constexpr float volumeDefault = -6.0f;

    juce::NormalisableRange<float> percentRange() { return { 0.0f, 1.0f, 0.001f, 1.0f }; }

    // Skew 2.5 gives the upper part of the dB range more of the knob's travel.
    juce::NormalisableRange<float> volumeRange() { return { -60.0f, 6.0f, 0.1f, 2.5f }; }

    std::unique_ptr<juce::AudioParameterFloat> makePercent (const juce::String& id, const juce::String& name, float defaultValue)
    {
        return std::make_unique<juce::AudioParameterFloat> (
            juce::ParameterID { id, 1 }, name,
            percentRange(),
            defaultValue,
            juce::AudioParameterFloatAttributes()
                .withStringFromValueFunction (percentText)
                .withValueFromStringFunction (percentValue));
    }

    std::unique_ptr<juce::AudioParameterFloat> makeVolume()
    {
        return std::make_unique<juce::AudioParameterFloat> (
            juce::ParameterID { Params::volume, 1 }, "Volume",
            volumeRange(),
            volumeDefault,
            juce::AudioParameterFloatAttributes()
                .withStringFromValueFunction (decibelText)
                .withValueFromStringFunction (decibelValue));
    }
}

// The voice indexes the table unchecked, so it must be 0 to 6; voice 3 gives "chat_level".
juce::String Params::levelID (int voice) { return juce::String (Drum::idStem[voice]) + levelSuffix; }
juce::String Params::tuneID (int voice)  { return juce::String (Drum::idStem[voice]) + tuneSuffix; }
juce::String Params::decayID (int voice) { return juce::String (Drum::idStem[voice]) + decaySuffix; }

// The order has to match createLayout(): three IDs per voice, then drive and volume. The snare's
// decay is therefore entry 1 * 3 + 2 = 5, the drive 21 and the volume 22.
const juce::StringArray& Params::ids()
{
    static const juce::StringArray all = []
    {
        juce::StringArray list;
        for (int voice = 0; voice < Drum::numVoices; ++voice)
        {
            list.add (levelID (voice));
            list.add (tuneID (voice));
            list.add (decayID (voice));
        }
        list.add (drive);
        list.add (volume);
        return list;
    }();
    return all;
}

juce::NormalisableRange<float> Params::rangeOf (const juce::String& id)
{
    // Whatever is not the volume counts as a percentage, an unknown ID included.
    return id == volume ? volumeRange() : percentRange();
}

juce::AudioProcessorValueTreeState::ParameterLayout Params::createLayout()
{
    std::vector<std::unique_ptr<juce::RangedAudioParameter>> parameters;

    for (int voice = 0; voice < Drum::numVoices; ++voice)
    {
        const juce::String name (Drum::shortName[voice]);
        parameters.push_back (makePercent (levelID (voice), name + " Level", levelDefault));
        parameters.push_back (makePercent (tuneID (voice), name + " Tune", controlDefault));
        parameters.push_back (makePercent (decayID (voice), name + " Decay", controlDefault));
    }

    parameters.push_back (makePercent (drive, "Drive", driveDefault));
    parameters.push_back (makeVolume());

    return { parameters.begin(), parameters.end() };
}

juce::String percentText (float value, int)
{
    // The cast drops the fraction, so 0.999 still shows as 99 %.
    return juce::String (static_cast<int> (value * 100.0f)) + " %";
}

juce::String decibelText (float value, int)
{
    return juce::String (static_cast<double> (value), 1) + " dB";
}

namespace
{
    // The leading number of a typed text ("50 %" gives 50), read the same way
    // whatever the locale. A text without a usable number, "nan" included,
    // reads as 0, so it cannot reach the engine.
    float typedNumber (const juce::String& text)
    {
        // from_chars accepts neither a leading plus sign nor a leading blank, so both go first;
        // "+3 dB" then reads as 3.
        const std::string digits = text.trim().trimCharactersAtStart ("+").toStdString();
        double number = 0.0;
        // A failed or out-of-range parse leaves number at 0.0, and text after the digits is
        // ignored.
        std::from_chars (digits.data(), digits.data() + digits.size(), number);
        return std::isnan (number) ? 0.0f : static_cast<float> (number);
    }
}

float percentValue (const juce::String& text)
{
    // Nothing is clamped here: "150" gives 1.5.
    return typedNumber (text) / 100.0f;
}

float decibelValue (const juce::String& text)
{
    return typedNumber (text);
}
