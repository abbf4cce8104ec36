/*
 * Checks the plug-in's parameters against a table of expected rows, then the conversion between
 * values and text. The rows follow the order in which ZabroProcessor lists its parameters, and the
 * later tests pick parameters by that position, 0 being the kick level and 22 the volume. Values
 * come in two scales, the plain one shown to a user and the normalised 0 to 1 one the host uses,
 * so the checks convert back to plain values before comparing. Each test that needs a processor
 * builds its own, so nothing set in one test reaches another.
 */
#include "dsp/Drum.h"
#include "Params.h"
#include "PluginProcessor.h"

#include <gtest/gtest.h>


namespace
{
    struct ExpectedParameter
    {
        const char* id;
        const char* name;
        float start, end, defaultValue;
        const char* defaultText;
    };

    // A row's position is the parameter's index: three rows for each of seven voices fill 0 to 20,
    // drive is 21 and volume 22. A row inserted in the middle shifts the indices that the tests
    // below write as numbers. start, end and defaultValue are plain values, so those of volume are
    // in dB.
    const ExpectedParameter expectedLayout[] {
        { "kick_level", "KICK Level", 0, 1, 0.8f, "80 %" },   { "kick_tune", "KICK Tune", 0, 1, 0.5f, "50 %" },   { "kick_decay", "KICK Decay", 0, 1, 0.5f, "50 %" },
        { "snare_level", "SNARE Level", 0, 1, 0.8f, "80 %" }, { "snare_tune", "SNARE Tune", 0, 1, 0.5f, "50 %" }, { "snare_decay", "SNARE Decay", 0, 1, 0.5f, "50 %" },
        { "clap_level", "CLAP Level", 0, 1, 0.8f, "80 %" },   { "clap_tune", "CLAP Tune", 0, 1, 0.5f, "50 %" },   { "clap_decay", "CLAP Decay", 0, 1, 0.5f, "50 %" },
        { "chat_level", "C.HAT Level", 0, 1, 0.8f, "80 %" },  { "chat_tune", "C.HAT Tune", 0, 1, 0.5f, "50 %" },  { "chat_decay", "C.HAT Decay", 0, 1, 0.5f, "50 %" },
        { "ohat_level", "O.HAT Level", 0, 1, 0.8f, "80 %" },  { "ohat_tune", "O.HAT Tune", 0, 1, 0.5f, "50 %" },  { "ohat_decay", "O.HAT Decay", 0, 1, 0.5f, "50 %" },
        { "tom_level", "TOM Level", 0, 1, 0.8f, "80 %" },     { "tom_tune", "TOM Tune", 0, 1, 0.5f, "50 %" },     { "tom_decay", "TOM Decay", 0, 1, 0.5f, "50 %" },
        { "rim_level", "RIM Level", 0, 1, 0.8f, "80 %" },     { "rim_tune", "RIM Tune", 0, 1, 0.5f, "50 %" },     { "rim_decay", "RIM Decay", 0, 1, 0.5f, "50 %" },
        { "drive", "Drive", 0, 1, 0.12f, "12 %" },
        { "volume", "Volume", -60, 6, -6.0f, "-6.0 dB" },
    };

    // index must be from 0 to 22, and the reference lasts no longer than the processor.
    juce::RangedAudioParameter& parameter (ZabroProcessor& processor, int index)
    {
        return *dynamic_cast<juce::RangedAudioParameter*> (processor.getParameters()[index]);
    }
}

TEST (Params, VoiceTablesNameEveryVoice)
{
    // Both arrays are indexed by voice, so a new voice needs an entry in each before the loop
    // reaches it. They differ in more than case: C.HAT goes with chat.
    const char* names[] { "KICK", "SNARE", "CLAP", "C.HAT", "O.HAT", "TOM", "RIM" };
    const char* stems[] { "kick", "snare", "clap", "chat", "ohat", "tom", "rim" };
    for (int v = 0; v < Drum::numVoices; ++v)
    {
        EXPECT_STREQ (Drum::shortName[v], names[v]);
        EXPECT_STREQ (Drum::idStem[v], stems[v]);
    }
}

TEST (Params, LayoutHasTwentyThreeParametersInOrderWithRangesDefaultsAndTexts)
{
    ZabroProcessor processor;
    ASSERT_EQ (processor.getParameters().size(), 23);

    for (int i = 0; i < 23; ++i)
    {
        const auto& expected = expectedLayout[i];
        auto& p = parameter (processor, i);
        SCOPED_TRACE (expected.id);
        EXPECT_EQ (p.paramID, expected.id);
        EXPECT_EQ (p.getName (100), expected.name);
        EXPECT_EQ (p.getNormalisableRange().start, expected.start);
        EXPECT_EQ (p.getNormalisableRange().end, expected.end);
        // getDefaultValue is normalised, so it is converted before it meets the table's plain
        // value.
        EXPECT_FLOAT_EQ (p.convertFrom0to1 (p.getDefaultValue()), expected.defaultValue);
        EXPECT_EQ (p.getCurrentValueAsText(), expected.defaultText);
        EXPECT_EQ (p.getLabel(), "");
        EXPECT_TRUE (p.isAutomatable());
        EXPECT_FALSE (p.isMetaParameter());
        EXPECT_EQ (p.getVersionHint(), 1);
    }

    auto& volume = parameter (processor, 22);
    EXPECT_FLOAT_EQ (volume.getNormalisableRange().interval, 0.1f);
    EXPECT_FLOAT_EQ (volume.getNormalisableRange().skew, 2.5f);
    // The skew bends the normalised default: -6 dB lies (-6 + 60) / 66 = 0.818 along the range,
    // and 0.818 to the power 2.5 is 0.6055.
    EXPECT_NEAR (volume.getDefaultValue(), 0.6055f, 1.0e-4f);
    EXPECT_FLOAT_EQ (parameter (processor, 0).getNormalisableRange().interval, 0.001f);
}

TEST (Params, ValueTexts)
{
    // Percentages are cut, not rounded: 0.999 must show 99 %.
    const std::pair<float, const char*> percentCases[] { { 0.8f, "80 %" }, { 0.12f, "12 %" }, { 0.999f, "99 %" }, { 1.0f, "100 %" }, { 0.0f, "0 %" } };
    for (const auto& [value, text] : percentCases)
        EXPECT_EQ (percentText (value, 10), text) << value;

    // Decibels are rounded to the nearest tenth, so -9.96 shows as -10.0.
    const std::pair<float, const char*> decibelCases[] { { -6.0f, "-6.0 dB" }, { -60.0f, "-60.0 dB" }, { 6.0f, "6.0 dB" }, { -9.96f, "-10.0 dB" } };
    for (const auto& [value, text] : decibelCases)
        EXPECT_EQ (decibelText (value, 10), text) << value;
}

TEST (Params, TypedPercentTextIsReadAsShown)
{
    ZabroProcessor processor;
    auto& level = parameter (processor, 0);

    for (const char* typed : { "50", "50 %", "50%", " 50 % ", "+50", "50.0" })
    {
        level.setValueNotifyingHost (level.getValueForText (typed));
        EXPECT_FLOAT_EQ (level.convertFrom0to1 (level.getValue()), 0.5f) << typed;
    }

    // Numbers beyond the range land on its nearer end: 250 % gives 1 and -5 gives 0.
    level.setValueNotifyingHost (level.getValueForText ("250 %"));
    EXPECT_FLOAT_EQ (level.convertFrom0to1 (level.getValue()), 1.0f);
    level.setValueNotifyingHost (level.getValueForText ("-5"));
    EXPECT_FLOAT_EQ (level.convertFrom0to1 (level.getValue()), 0.0f);

    auto& volume = parameter (processor, 22);
    volume.setValueNotifyingHost (volume.getValueForText ("-12.3 dB"));
    EXPECT_NEAR (volume.convertFrom0to1 (volume.getValue()), -12.3f, 1.0e-4f);

    // Texts without a usable number never produce a value outside the range.
    for (auto* p : processor.getParameters())
        for (const char* typed : { "nan", "-nan %", "abc", "", "inf", "-inf dB", "1e40", "39999999999999999999999", "1e-400" })
        {
            // NaN fails both comparisons, so the check catches it as well as numbers outside 0 to
            // 1.
            const float normalised = p->getValueForText (typed);
            EXPECT_TRUE (normalised >= 0.0f && normalised <= 1.0f) << p->getName (30) << " from " << typed;
        }
}

TEST (Params, ShownTextParsesBackToTheSameStepForEveryParameter)
{
    ZabroProcessor processor;

    for (int index = 0; index < 23; ++index)
    {
        auto& p = parameter (processor, index);
        const auto& range = p.getNormalisableRange();
        // Every value the text can show exactly: whole percentages, tenths of a dB.
        const float step = index == 22 ? 0.1f : 0.01f;
        // 100 steps for a percentage, 66 / 0.1 = 660 for the volume. Rounding keeps float error in
        // the division from losing the last step.
        const int numSteps = juce::roundToInt ((range.end - range.start) / step);

        for (int k = 0; k <= numSteps; ++k)
        {
            // Snapping removes the float error of k times step, so the value compared is one the
            // parameter can hold.
            const float shown = range.snapToLegalValue (range.start + static_cast<float> (k) * step);
            const auto text = p.getText (p.convertTo0to1 (shown), 100);
            const float parsed = p.convertFrom0to1 (p.getValueForText (text));
            ASSERT_FLOAT_EQ (parsed, shown) << p.paramID << " text " << text;
        }
    }
}

TEST (Params, ValuesSnapToTheirStep)
{
    ZabroProcessor processor;
    auto& level = parameter (processor, 0);
    const std::pair<float, float> cases[] { { 0.0004f, 0.0f }, { 0.0006f, 0.001f }, { 0.25f, 0.25f } };

    for (const auto& [set, expected] : cases)
    {
        level.setValueNotifyingHost (level.convertTo0to1 (set));
        EXPECT_NEAR (level.convertFrom0to1 (level.getValue()), expected, 1.0e-6f) << set;
    }

    auto& volume = parameter (processor, 22);
    // 0.5 to the power 1 / 2.5 is 0.758; times 66, minus 60, that is -9.98, which snaps to -10.0.
    EXPECT_NEAR (volume.convertFrom0to1 (0.5f), -10.0f, 1.0e-4f);
}
