/*
 * Checks the contract of saving and restoring with well-formed states and a few unreadable ones.
 * Trees are built by treeWith, serialised and restored through restoreTree, so they take the same
 * byte path as a real saved state; savedTree goes the other way and parses what the processor
 * writes. Results are compared as plain parameter values or as the structure of the saved tree.
 */
#include "ProcessorTestSupport.h"

#include <gtest/gtest.h>

namespace
{
    // The order in which a fresh processor saves its children. It is not the order of the
    // parameters themselves, where kick_level comes first.
    const char* const idsInByteOrder[] {
        "chat_decay", "chat_level", "chat_tune", "clap_decay", "clap_level", "clap_tune", "drive",
        "kick_decay", "kick_level", "kick_tune", "ohat_decay", "ohat_level", "ohat_tune",
        "rim_decay", "rim_level", "rim_tune", "snare_decay", "snare_level", "snare_tune",
        "tom_decay", "tom_level", "tom_tune", "volume"
    };

    // Plain values, not normalised ones. The two exact names are tested first, and what is neither
    // a level nor one of these, the tunes and decays, defaults to 0.5.
    float expectedDefault (const juce::String& id)
    {
        if (id == "volume") return -6.0f;
        if (id == "drive") return 0.12f;
        if (id.endsWith ("_level")) return 0.8f;
        return 0.5f;
    }

    // Moves every parameter away from its default so "kept its value" and
    // "went back to the default" look different.
    void setNonDefaultValues (ZabroProcessor& processor)
    {
        for (auto* p : processor.getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
                ranged->setValueNotifyingHost (ranged->getDefaultValue() > 0.5f ? 0.2f : 0.9f);
    }

    // Values are passed as var, so a test can store an integer, NaN or infinity as well as an
    // ordinary double.
    juce::ValueTree treeWith (std::initializer_list<std::pair<const char*, juce::var>> children, const char* type = "PARAMETERS")
    {
        juce::ValueTree tree (type);
        for (const auto& [id, value] : children)
        {
            juce::ValueTree child ("PARAM");
            child.setProperty ("id", id, nullptr);
            child.setProperty ("value", value, nullptr);
            tree.appendChild (child, nullptr);
        }
        return tree;
    }

    void restoreTree (ZabroProcessor& processor, const juce::ValueTree& tree)
    {
        restoreState (processor, serialised (tree));
    }

    juce::ValueTree savedTree (ZabroProcessor& processor)
    {
        const auto block = savedState (processor);
        return juce::ValueTree::readFromData (block.getData(), block.getSize());
    }
}

TEST (State, FreshProcessorSavesTheDefaultsInIdOrder)
{
    ZabroProcessor processor;
    const auto tree = savedTree (processor);

    EXPECT_EQ (tree.getType().toString(), "PARAMETERS");
    EXPECT_EQ (tree.getNumProperties(), 0);
    // An ASSERT, as the loop below reads 23 children by index.
    ASSERT_EQ (tree.getNumChildren(), 23);

    for (int i = 0; i < 23; ++i)
    {
        const auto child = tree.getChild (i);
        EXPECT_EQ (child.getType().toString(), "PARAM");
        EXPECT_EQ (child.getProperty ("id").toString(), idsInByteOrder[i]);
        EXPECT_TRUE (child.getProperty ("value").isDouble());
        EXPECT_FLOAT_EQ (static_cast<float> (child.getProperty ("value")), expectedDefault (idsInByteOrder[i])) << idsInByteOrder[i];
    }
}

TEST (State, RestoringASavedStateBringsBackEveryValue)
{
    ZabroProcessor processor;
    setNonDefaultValues (processor);
    setPlainValue (processor, "volume", 3.7f);
    const auto saved = savedState (processor);
    const auto expected = allPlainValues (processor);

    ZabroProcessor fresh;
    restoreState (fresh, saved);
    EXPECT_EQ (allPlainValues (fresh), expected);

    // The second restore goes into the instance that made the state, so it also has to undo a
    // change made after saving.
    setPlainValue (processor, "kick_tune", 0.01f);
    restoreState (processor, saved);
    EXPECT_EQ (allPlainValues (processor), expected);
}

TEST (State, SavingReplacesTheBlockContent)
{
    ZabroProcessor processor;
    const auto expected = savedState (processor);

    // The block starts with 5000 zero bytes. The comparison fails if the state is appended to them
    // or if a part of them is left behind it.
    juce::MemoryBlock block (5000, true);
    processor.getStateInformation (block);
    EXPECT_EQ (block, expected);
}

TEST (State, EmptyOrUnreadableDataChangesNothing)
{
    ZabroProcessor processor;
    setNonDefaultValues (processor);
    const auto before = allPlainValues (processor);

    processor.setStateInformation (nullptr, 0);
    // A lone zero byte reads as an empty type name, which means no tree. The size of -1 further
    // down must be turned away as it is, since it would become a huge length as an unsigned
    // number.
    const char zeroByte = 0;
    processor.setStateInformation (&zeroByte, 1);
    processor.setStateInformation ("x", -1);

    EXPECT_EQ (allPlainValues (processor), before);
}

TEST (State, APartialTreeSetsWhatItNamesAndKeepsTheRest)
{
    ZabroProcessor processor;
    setNonDefaultValues (processor);
    auto expected = allPlainValues (processor);

    restoreTree (processor, treeWith ({ { "kick_level", 0.3 } }));

    // kick_level is the first parameter, so it has index 0 among the plain values.
    expected[0] = 0.3f;
    EXPECT_EQ (allPlainValues (processor), expected);

    const auto tree = savedTree (processor);
    ASSERT_EQ (tree.getNumChildren(), 23);
    // In id order kick_level would be child 8. Finding it at 0 shows that the restored tree is
    // kept and the 22 absent parameters are added behind its child.
    EXPECT_EQ (tree.getChild (0).getProperty ("id").toString(), "kick_level");

    ZabroProcessor fresh;
    restoreState (fresh, savedState (processor));
    EXPECT_EQ (allPlainValues (fresh), expected);
}

TEST (State, RestoredValuesAreSnappedAndClamped)
{
    ZabroProcessor processor;
    // Each value tests one rule: 2.0 is clamped down to 1, -80 is clamped up to -60, and 0.12345
    // is snapped to 0.123.
    restoreTree (processor, treeWith ({ { "snare_level", 2.0 }, { "volume", -80.0 }, { "tom_tune", 0.12345 } }));

    EXPECT_FLOAT_EQ (plainValue (processor, "snare_level"), 1.0f);
    EXPECT_FLOAT_EQ (plainValue (processor, "volume"), -60.0f);
    EXPECT_NEAR (plainValue (processor, "tom_tune"), 0.123f, 1.0e-6f);
}

TEST (State, NonNumericValuesKeepTheCurrentValue)
{
    ZabroProcessor processor;
    setPlainValue (processor, "rim_decay", 0.42f);
    setPlainValue (processor, "drive", 0.77f);

    // Infinity is not treated as a very large number: clamping would move drive to the end of its
    // range, but it has to stay at 0.77.
    restoreTree (processor, treeWith ({ { "rim_decay", std::numeric_limits<double>::quiet_NaN() },
                                        { "drive", std::numeric_limits<double>::infinity() } }));

    EXPECT_FLOAT_EQ (plainValue (processor, "rim_decay"), 0.42f);
    EXPECT_FLOAT_EQ (plainValue (processor, "drive"), 0.77f);
}

TEST (State, ForeignRootsAndUnknownChildrenAreKept)
{
    ZabroProcessor processor;
    auto foreign = treeWith ({ { "clap_decay", 0.9 }, { "not_a_parameter", 7 } }, "OtherPlugin");
    restoreTree (processor, foreign);

    EXPECT_FLOAT_EQ (plainValue (processor, "clap_decay"), 0.9f);

    const auto tree = savedTree (processor);
    EXPECT_EQ (tree.getType().toString(), "OtherPlugin");
    // The 23 parameters and the unknown child. clap_decay was already in the foreign tree and must
    // not be added a second time.
    EXPECT_EQ (tree.getNumChildren(), 24);
    EXPECT_EQ (static_cast<int> (tree.getChildWithProperty ("id", "not_a_parameter").getProperty ("value")), 7);
}

TEST (State, RestoringLeavesTheProgramIndexAlone)
{
    ZabroProcessor processor;
    processor.setCurrentProgram (3);
    const auto saved = savedState (processor);

    // The state was saved at program 3. Moving to 1 first makes a restored index visible: it would
    // read 3 here, and 3 instead of 0 in the fresh instance.
    processor.setCurrentProgram (1);
    restoreState (processor, saved);
    EXPECT_EQ (processor.getCurrentProgram(), 1);

    ZabroProcessor fresh;
    restoreState (fresh, saved);
    EXPECT_EQ (fresh.getCurrentProgram(), 0);
}
