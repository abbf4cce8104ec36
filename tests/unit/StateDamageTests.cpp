/*
 * Restores damaged saved states into a processor and checks what its parameters hold afterwards.
 * The fixture moves the parameters off their defaults and keeps those values as the baseline;
 * StateWriter then builds a state piece by piece, and restoring it may change just the parameters
 * a test names. The truncation and fuzz tests start instead from states a processor really saved.
 * After a restore the processor's state is also saved and loaded into a new instance, which must
 * arrive at the same values.
 */
#include "ProcessorTestSupport.h"
#include "state/StateGuard.h"

#include <gtest/gtest.h>

#include <random>

namespace
{
    // The largest int. As a compressed int it is a length byte of 4 followed by ff ff ff 7f, and
    // no state built here holds enough data to back such a count.
    constexpr int hugeCount = 0x7fffffff;

    // Each ranged parameter moves away from its default, in normalised terms: a default of 0.8
    // gives 0.3, one of 0.5 gives 0.7. A restore that fell back to the defaults would therefore
    // show. The result depends on the defaults alone, so a second call brings back the same
    // values.
    void setNonDefaultValues (ZabroProcessor& processor)
    {
        for (auto* p : processor.getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
                ranged->setValueNotifyingHost (ranged->getDefaultValue() > 0.5f ? 0.3f : 0.7f);
    }

    // The stored value is normalised, so it is converted to the parameter's own units before it is
    // held against the range. Every parameter has to be a RangedAudioParameter, as the cast is
    // used unchecked. A failing ASSERT leaves this helper only; the calling test runs on.
    void expectEveryValueInRange (ZabroProcessor& processor)
    {
        for (auto* p : processor.getParameters())
        {
            auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p);
            const float value = ranged->convertFrom0to1 (ranged->getValue());
            const auto& range = ranged->getNormalisableRange();
            ASSERT_TRUE (std::isfinite (value)) << ranged->paramID;
            ASSERT_GE (value, range.start) << ranged->paramID;
            ASSERT_LE (value, range.end) << ranged->paramID;
        }
    }

    // What a project saved right after the restore gives back in a fresh instance.
    void expectSavedStateReloadsTheSameValues (ZabroProcessor& processor)
    {
        ZabroProcessor fresh;
        restoreState (fresh, savedState (processor));
        // Compared exactly, without a tolerance: one more round of saving and loading must not
        // shift any value.
        ASSERT_EQ (allPlainValues (fresh), allPlainValues (processor));
    }

    // Hand-written state in the framework's value-tree format.
    struct StateWriter
    {
        // Calls append in the order the format is read: type name, property count, name and value
        // of each property, child count, children. No count is checked against what follows it,
        // which lets a test write a false one.
        juce::MemoryOutputStream out;

        StateWriter& name (const char* text) { out.writeString (text); return *this; }
        StateWriter& count (int n) { out.writeCompressedInt (n); return *this; }
        // A value is its size, a type marker and the data, and the size includes the marker: 1 + 8
        // = 9 for a double, 1 + 4 = 5 for an int.
        StateWriter& doubleValue (double v) { out.writeCompressedInt (9); out.writeByte (4); out.writeDouble (v); return *this; }
        StateWriter& param (const char* id, double value)
        {
            // The closing 0 is the child count. Without it the reader would take the start of the
            // next sibling for that count.
            return name ("PARAM").count (2).name ("id").stringValue (id).name ("value").doubleValue (value).count (0);
        }
        StateWriter& intValue (int v) { out.writeCompressedInt (5); out.writeByte (1); out.writeInt (v); return *this; }
        // A bindings child holding one binding; the binding with a child of its own when asked.
        StateWriter& midiMap (bool withGrandchild)
        {
            name ("MIDIMAP").count (0).count (1);
            name ("MAP").count (3).name ("cc").intValue (74).name ("channel").intValue (10).name ("target").stringValue ("drive");
            return withGrandchild ? count (1).name ("X").count (0).count (0) : count (0);
        }
        StateWriter& stringValue (const char* text)
        {
            // The size covers the marker, the text and its terminating zero, so "drive" gives 5 +
            // 2 = 7.
            out.writeCompressedInt (static_cast<int> (std::strlen (text)) + 2);
            out.writeByte (5);
            out.writeString (text);
            return *this;
        }
        StateWriter& raw (std::initializer_list<int> bytes)
        {
            for (int b : bytes)
                out.writeByte (static_cast<char> (b));
            return *this;
        }

        void restoreInto (ZabroProcessor& processor)
        {
            processor.setStateInformation (out.getData(), static_cast<int> (out.getDataSize()));
        }
    };

    struct DamagedStateTest : public ::testing::Test
    {
        // GoogleTest builds a new fixture for each test, so no test sees what another one
        // restored.
        DamagedStateTest()
        {
            setNonDefaultValues (processor);
            before = allPlainValues (processor);
        }

        // Checks that exactly the named parameters changed, to the given values.
        void expectOnlyChanged (std::initializer_list<std::pair<const char*, float>> changes)
        {
            // Starts from the values before any restore, not from the last check. A test that
            // restores twice must name the changes of both. An id that matches no parameter is
            // passed over and alters nothing here.
            auto expected = before;
            const auto& parameters = processor.getParameters();
            for (const auto& [id, value] : changes)
                for (int i = 0; i < parameters.size(); ++i)
                    if (dynamic_cast<juce::RangedAudioParameter*> (parameters[i])->paramID == id)
                        expected[static_cast<size_t> (i)] = value;
            const auto values = allPlainValues (processor);
            // The tolerance absorbs the rounding from the double in the state to the float the
            // parameter reports.
            for (size_t i = 0; i < values.size(); ++i)
                EXPECT_NEAR (values[i], expected[i], 1.0e-6f) << "parameter " << i;
            expectSavedStateReloadsTheSameValues (processor);
        }

        ZabroProcessor processor;
        std::vector<float> before;
    };
}

TEST_F (DamagedStateTest, HugeChildCountOfTheRootIsIgnored)
{
    // The one child is complete, yet kick_level must stay as it was: a false count at the root
    // discards the whole state, not just the missing children.
    StateWriter().name ("PARAMETERS").count (0).count (hugeCount).param ("kick_level", 0.1).restoreInto (processor);
    expectOnlyChanged ({});
}

TEST_F (DamagedStateTest, DamageInsideAChildKeepsTheChildrenBeforeIt)
{
    StateWriter state;
    state.name ("PARAMETERS").count (0).count (4)
         .param ("kick_level", 0.1)
         .param ("snare_level", 0.2)
         .name ("PARAM").count (hugeCount)           // a damaged property count
         .param ("tom_level", 0.4);
    state.restoreInto (processor);
    // tom_level is intact but comes after the damage, and nothing tells where the damaged child
    // ends, so it must keep its old value too.
    expectOnlyChanged ({ { "kick_level", 0.1f }, { "snare_level", 0.2f } });
}

TEST_F (DamagedStateTest, CountOfMagnitudeTwoToThe31IsIgnored)
{
    // A negative count whose magnitude no int holds.
    StateWriter state;
    // In the raw bytes, 0x84 means a negative number in four bytes, lowest first: 00 00 00 80 is
    // 0x80000000, one more than the largest int.
    state.name ("PARAMETERS").count (0).count (2)
         .param ("kick_level", 0.1)
         .name ("PARAM").raw ({ 0x84, 0, 0, 0, 0x80 })
         .param ("tom_level", 0.4);
    state.restoreInto (processor);
    expectOnlyChanged ({ { "kick_level", 0.1f } });
}

TEST_F (DamagedStateTest, HugeBinaryLengthIsIgnored)
{
    StateWriter state;
    // The value claims hugeCount bytes, but the stream ends three bytes after its marker. The id
    // before it is readable, yet rim_tune must not change.
    state.name ("PARAMETERS").count (0).count (2)
         .param ("clap_tune", 0.25)
         .name ("PARAM").count (2).name ("id").stringValue ("rim_tune").name ("value").count (hugeCount).raw ({ 8, 1, 2, 3 });
    state.restoreInto (processor);
    expectOnlyChanged ({ { "clap_tune", 0.25f } });
}

TEST_F (DamagedStateTest, HugeArrayAndOversizedCountsAreIgnored)
{
    StateWriter state;
    state.name ("PARAMETERS").count (0).count (3)
         .param ("ohat_decay", 0.75)
         .name ("PARAM").count (1).name ("list").count (5).raw ({ 7 }).count (hugeCount).count (0)
         .param ("chat_decay", 0.6);
    state.restoreInto (processor);
    expectOnlyChanged ({ { "ohat_decay", 0.75f } });

    StateWriter oversized;
    // The root's child count claims five bytes, more than an int has, although its value is just
    // 1. The child after it must not be applied.
    oversized.name ("PARAMETERS").count (0).raw ({ 5, 1, 0, 0, 0, 0 }).param ("kick_tune", 0.9);
    oversized.restoreInto (processor);
    // ohat_decay is still listed because the first restore set it and the second must leave it
    // alone.
    expectOnlyChanged ({ { "ohat_decay", 0.75f } });
}

TEST_F (DamagedStateTest, DeepNestingIsCutWithoutRecursingIntoIt)
{
    StateWriter state;
    state.name ("PARAMETERS").count (0).count (2).param ("tom_decay", 0.85);
    // Each level opens one child and the last one never gets its own. A reader that called itself
    // once per level would go 200000 calls deep and could exhaust the stack.
    for (int depth = 0; depth < 200000; ++depth)
        state.name ("N").count (0).count (1);
    state.restoreInto (processor);
    expectOnlyChanged ({ { "tom_decay", 0.85f } });
}

TEST_F (DamagedStateTest, AChildsOwnChildrenAreReadAndSoIsWhatFollowsThem)
{
    StateWriter deeper;
    // The binding's own child lies three levels below the root. The bindings are then dropped, and
    // so is kick_tune behind them, while tom_decay before them is kept.
    deeper.name ("PARAMETERS").count (0).count (3).param ("tom_decay", 0.85).midiMap (true).param ("kick_tune", 0.9);
    deeper.restoreInto (processor);
    expectOnlyChanged ({ { "tom_decay", 0.85f } });
    EXPECT_TRUE (processor.getModel().midiLearn().bindings().empty());

    StateWriter state;
    // The same state without that third level is read to its end: the binding arrives and
    // kick_tune is applied.
    state.name ("PARAMETERS").count (0).count (3).param ("tom_decay", 0.85).midiMap (false).param ("kick_tune", 0.9);
    state.restoreInto (processor);
    expectOnlyChanged ({ { "tom_decay", 0.85f }, { "kick_tune", 0.9f } });
    EXPECT_EQ (processor.getModel().midiLearn().bindings().all().size(), 1u);
}

TEST_F (DamagedStateTest, EveryTruncationOfARealStateAppliesTheCompleteChildren)
{
    ZabroProcessor source;
    // 0.5 lies between the fixture's 0.3 and 0.7, so a continuous parameter shows which of the two
    // states its value came from.
    for (auto* p : source.getParameters())
        p->setValueNotifyingHost (0.5f);
    const auto blob = savedState (source);
    const auto sourceValues = allPlainValues (source);

    // Runs from no bytes at all up to and including the complete state.
    for (size_t length = 0; length <= blob.getSize(); ++length)
    {
        // Undoes the previous length's restore; otherwise values it applied would pass for ones
        // this length delivered.
        setNonDefaultValues (processor);
        processor.setStateInformation (blob.getData(), static_cast<int> (length));

        // Each parameter has either its saved value or the one it had before.
        const auto values = allPlainValues (processor);
        for (size_t i = 0; i < values.size(); ++i)
            ASSERT_TRUE (values[i] == sourceValues[i] || values[i] == before[i]) << "length " << length << " parameter " << i;

        expectSavedStateReloadsTheSameValues (processor);
    }
}

TEST (StateGuard, PrefixOfIntactStateIsTheWholeTree)
{
    ZabroProcessor processor;
    const auto blob = savedState (processor);
    EXPECT_EQ (StateGuard::consistentPrefixLength (blob.getData(), blob.getSize()), blob.getSize());

    juce::MemoryBlock withTrailer (blob);
    // Seven bytes of text without the terminating zero; the prefix must end where the tree does
    // and leave them out.
    withTrailer.append ("garbage", 7);
    EXPECT_EQ (StateGuard::consistentPrefixLength (withTrailer.getData(), withTrailer.getSize()), blob.getSize());
}

TEST (StateGuard, RootTypesThatDoNotSurviveRewritingAreRenamed)
{
    // An overlong encoding of a zero character: it reads as a non-empty type
    // but is written back as an empty one, which would read as no tree at all.
    StateWriter state;
    state.raw ({ 0xC0, 0x80, 0x41, 0 }).count (0).count (1).param ("kick_decay", 0.35);

    ZabroProcessor processor;
    state.restoreInto (processor);
    EXPECT_FLOAT_EQ (plainValue (processor, "kick_decay"), 0.35f);
    expectSavedStateReloadsTheSameValues (processor);
}

// Random damage to real saved states: bit flips, overwritten bytes, huge
// counts, truncation, duplicated and inserted spans. Whatever arrives, the
// parameters stay in range and the state saved afterwards reloads the same.
TEST (StateFuzz, RandomDamageNeverEscapesTheRanges)
{
    // A fixed seed makes a failing iteration repeat with the same standard library.
    std::mt19937 random (1234);
    std::vector<juce::MemoryBlock> seeds;
    {
        ZabroProcessor source;
        seeds.push_back (savedState (source));
        setNonDefaultValues (source);
        seeds.push_back (savedState (source));
    }

    // Both ends are included: uniform (4) gives 0 to 4, hence one to five mutations, and uniform
    // (5) picks among the six cases below.
    const auto uniform = [&random] (size_t limit) { return std::uniform_int_distribution<size_t> (0, limit) (random); };

    for (int iteration = 0; iteration < 1500; ++iteration)
    {
        auto bytes = seeds[static_cast<size_t> (iteration) % seeds.size()];
        auto* data = static_cast<unsigned char*> (bytes.getData());
        const int numMutations = 1 + static_cast<int> (uniform (4));

        // Truncation or removal can empty the block. The size check then ends the loop, as
        // getSize() - 1 would wrap around to a huge index.
        for (int m = 0; m < numMutations && bytes.getSize() > 0; ++m)
        {
            const size_t at = uniform (bytes.getSize() - 1);
            switch (uniform (5))
            {
                case 0: data[at] ^= static_cast<unsigned char> (1u << uniform (7)); break;
                case 1: data[at] = static_cast<unsigned char> (uniform (255)); break;
                case 2:
                {
                    const unsigned char huge[] { 0x04, 0xff, 0xff, 0xff, 0x7f };
                    bytes.insert (huge, sizeof (huge), at);
                    break;
                }
                case 3: bytes.setSize (at); break;
                case 4:
                {
                    // Cut off at the end of the block: with 100 bytes and a start at 90, a drawn
                    // length of 40 becomes 10.
                    const size_t length = std::min<size_t> (uniform (40), bytes.getSize() - at);
                    // The span is copied out first, because inserting can move the block's memory
                    // while the source still points into it.
                    juce::MemoryBlock span (data + at, length);
                    bytes.insert (span.getData(), span.getSize(), uniform (bytes.getSize()));
                    break;
                }
                default:
                    bytes.removeSection (at, uniform (8));
                    break;
            }
            // Any of the mutations that resize the block may have moved its memory, so the pointer
            // is fetched again before the next one writes through it.
            data = static_cast<unsigned char*> (bytes.getData());
        }

        ZabroProcessor processor;
        setNonDefaultValues (processor);
        restoreState (processor, bytes);

        SCOPED_TRACE (iteration);
        expectEveryValueInRange (processor);
        expectSavedStateReloadsTheSameValues (processor);
    }
}
