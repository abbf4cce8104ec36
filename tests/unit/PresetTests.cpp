/*
 * Checks the factory presets as plain data and then as the processor's programs. The preset tests
 * fix the names, the order of ids and a few values. The program tests choose presets through the
 * host interface and read the parameters back through the helpers of ProcessorTestSupport.h.
 * Together they hold to one rule: a program sets tune, decay and drive, and leaves levels and
 * volume alone.
 */
#include "Presets.h"
#include "ProcessorTestSupport.h"

#include <gtest/gtest.h>

namespace
{
    // Two values for each of seven voices plus drive make the 15 entries. An entry's position here
    // is also its index in a preset's values.
    const char* const presetOrder[] { "kick_tune", "kick_decay", "snare_tune", "snare_decay", "clap_tune", "clap_decay",
                                      "chat_tune", "chat_decay", "ohat_tune", "ohat_decay", "tom_tune", "tom_decay",
                                      "rim_tune", "rim_decay", "drive" };
}

TEST (Presets, FourNamedPresetsOfFifteenValuesInOrder)
{
    const auto& presets = Presets::getFactoryPresets();
    const char* names[] { "808 Kit", "909 Punch", "Deep Sub", "Tight & Dry" };

    ASSERT_EQ (presets.size(), 4u);
    // Equal addresses show that repeated calls return the same object, not a new copy.
    EXPECT_EQ (&presets, &Presets::getFactoryPresets());

    for (size_t p = 0; p < presets.size(); ++p)
    {
        EXPECT_EQ (presets[p].name, names[p]);
        ASSERT_EQ (presets[p].values.size(), 15u);
        for (size_t i = 0; i < 15; ++i)
            EXPECT_EQ (presets[p].values[i].first, presetOrder[i]) << names[p];
    }

    // Spot checks by position: Deep Sub has kick tune 0.10 and kick decay 0.95, Tight & Dry has
    // closed hat decay 0.12, and 909 Punch has drive 0.30.
    EXPECT_FLOAT_EQ (presets[2].values[0].second, 0.10f);
    EXPECT_FLOAT_EQ (presets[2].values[1].second, 0.95f);
    EXPECT_FLOAT_EQ (presets[3].values[7].second, 0.12f);
    EXPECT_FLOAT_EQ (presets[1].values[14].second, 0.30f);
}

TEST (Programs, NamesAndCount)
{
    ZabroProcessor processor;
    EXPECT_EQ (processor.getNumPrograms(), 4);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_EQ (processor.getProgramName (0), "808 Kit");
    EXPECT_EQ (processor.getProgramName (3), "Tight & Dry");
    // An index outside 0 to 3 gives an empty name. Renaming a program is accepted but has no
    // effect.
    EXPECT_EQ (processor.getProgramName (4), "");
    EXPECT_EQ (processor.getProgramName (-1), "");

    processor.changeProgramName (0, "x");
    EXPECT_EQ (processor.getProgramName (0), "808 Kit");
}

TEST (Programs, ChoosingAProgramSetsItsValuesAndLeavesLevelsAndVolume)
{
    ZabroProcessor processor;
    // These differ from the defaults of 0.8 and -6 dB, so a program that reset them would be
    // noticed.
    setPlainValue (processor, "kick_level", 0.33f);
    setPlainValue (processor, "volume", -12.0f);

    processor.setCurrentProgram (2);

    EXPECT_EQ (processor.getCurrentProgram(), 2);
    for (const auto& [id, value] : Presets::getFactoryPresets()[2].values)
        EXPECT_NEAR (plainValue (processor, id), value, 1.0e-6f) << id;
    EXPECT_FLOAT_EQ (plainValue (processor, "kick_level"), 0.33f);
    EXPECT_FLOAT_EQ (plainValue (processor, "volume"), -12.0f);
    EXPECT_FLOAT_EQ (plainValue (processor, "snare_level"), 0.8f);
}

TEST (Programs, OutOfRangeIndicesChangeNothing)
{
    ZabroProcessor processor;
    // Starting from program 1 makes a silent fall back to program 0 visible.
    processor.setCurrentProgram (1);
    const auto before = allPlainValues (processor);

    processor.setCurrentProgram (-1);
    processor.setCurrentProgram (4);

    EXPECT_EQ (processor.getCurrentProgram(), 1);
    EXPECT_EQ (allPlainValues (processor), before);
}

TEST (Programs, ALaterEditKeepsTheIndexAndTheHostIsNotified)
{
    // Counts parameter changes as a host would receive them. It is declared before the processor,
    // so it is destroyed after it.
    struct Recorder : juce::AudioProcessorListener
    {
        int changes = 0;
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override { ++changes; }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    } recorder;

    ZabroProcessor processor;
    processor.addListener (&recorder);
    processor.setCurrentProgram (1);
    processor.removeListener (&recorder);
    // One notification for each of the preset's 15 values.
    EXPECT_EQ (recorder.changes, 15);

    // Editing a value by hand must not alter which program counts as current.
    setPlainValue (processor, "snare_tune", 0.9f);
    EXPECT_EQ (processor.getCurrentProgram(), 1);
}
