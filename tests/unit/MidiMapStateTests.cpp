/*
 * Checks how MidiMapState turns a list of bindings into a ValueTree child and back, and how
 * MidiTargets names what a binding drives. Reading is strict: one bad entry makes the whole child
 * unreadable. Two helpers build such children by hand, so the tests can feed the reader shapes
 * that a plain write and read would not reach.
 */
#include "ProcessorTestSupport.h"
#include "midi/MidiTargets.h"
#include "state/MidiMapState.h"

#include <gtest/gtest.h>

namespace
{
    // The properties are vars so that a case can give the wrong type, and a void one, written {},
    // is left out of the tree.
    juce::ValueTree map (const juce::var& cc, const juce::var& channel, const juce::var& target)
    {
        juce::ValueTree child (MidiMapState::mapType);
        for (const auto& [name, value] : { std::pair<const char*, juce::var> { "cc", cc }, { "channel", channel }, { "target", target } })
            if (! value.isVoid())
                child.setProperty (name, value, nullptr);
        return child;
    }

    // Copies each map, since a ValueTree node has one parent at a time and `good` goes under a new
    // parent for each case.
    juce::ValueTree midiMap (std::initializer_list<juce::ValueTree> maps)
    {
        juce::ValueTree child (MidiMapState::type);
        for (const auto& m : maps)
            child.appendChild (m.createCopy(), nullptr);
        return child;
    }

    const MidiBinding volumeOn74 { 74, 10, *MidiTargets::fromName ("volume") };
}

TEST (MidiMapState, NoBindingsWriteNothing)
{
    EXPECT_FALSE (MidiMapState::write ({}).isValid());
}

TEST (MidiMapState, EveryKindOfTargetSurvivesAWriteAndARead)
{
    const MidiBindings::List bindings { { 0, 0, 0 }, { 119, 16, MidiTargets::fill }, { 7, 1, MidiTargets::mute (6) }, volumeOn74 };
    const auto child = MidiMapState::write (bindings);

    EXPECT_EQ (child.getChild (1)["target"].toString(), "fill");
    EXPECT_EQ (child.getChild (2)["target"].toString(), "mute.rim");
    EXPECT_EQ (MidiMapState::read (child), bindings);

    // XML carries each property as text, so the reader has to take "74" as well as 74.
    const auto throughXml = juce::ValueTree::fromXml (*child.createXml());
    EXPECT_TRUE (throughXml.getChild (0)["cc"].isString());
    EXPECT_EQ (MidiMapState::read (throughXml), bindings);
}

TEST (MidiMapState, TargetsAreNamedByParameterIDFillAndMuteOfAVoice)
{
    EXPECT_EQ (MidiTargets::fromName ("kick_level"), 0);
    EXPECT_EQ (MidiTargets::fromName ("fill"), MidiTargets::fill);
    EXPECT_EQ (MidiTargets::fromName ("mute.kick"), MidiTargets::mute (0));
    EXPECT_EQ (MidiTargets::fromName ("mute.chat"), MidiTargets::mute (3));
    EXPECT_FALSE (MidiTargets::fromName ("mute.cowbell"));
    EXPECT_FALSE (MidiTargets::fromName ("Volume"));
    // Each target's name must lead back to its own number, so a name shared by two targets would
    // fail here.
    for (int target = 0; target < MidiTargets::count; ++target)
        EXPECT_EQ (MidiTargets::fromName (MidiTargets::name (target)), target) << target;
}

TEST (MidiMapState, AnyDamagedMapIgnoresTheChildWhole)
{
    const auto good = map (74, 10, "volume");
    // The good map goes in first, so an empty result shows that one bad map drops it as well.
    // Types count strictly: a lenient conversion would turn true into 1 and 7.5 into 7.
    const struct { const char* what; juce::ValueTree damaged; } cases[] {
        { "cc missing", map ({}, 10, "volume") },
        { "channel missing", map (74, {}, "volume") },
        { "target missing", map (74, 10, {}) },
        { "cc above 119", map (120, 10, "volume") },
        { "cc negative", map (-1, 10, "volume") },
        { "channel above 16", map (74, 17, "volume") },
        { "cc not whole", map (7.5, 10, "volume") },
        { "cc text not a number", map ("7a", 10, "volume") },
        { "channel text with a sign", map (74, "-1", "volume") },
        { "cc a bool", map (true, 10, "volume") },
        { "unknown target", map (74, 10, "cowbell") },
        { "target a number", map (74, 10, 3) },
        { "an extra property", map (74, 10, "volume").setProperty ("curve", 1, nullptr) },
        { "a child", [] { auto m = map (74, 10, "volume"); m.appendChild (juce::ValueTree ("X"), nullptr); return m; }() },
        { "not a MAP", [] { juce::ValueTree m ("BIND"); m.copyPropertiesFrom (map (74, 10, "volume"), nullptr); return m; }() },
    };

    for (const auto& c : cases)
        EXPECT_FALSE (MidiMapState::read (midiMap ({ good, c.damaged }))) << c.what;

    EXPECT_EQ (MidiMapState::read (midiMap ({ good, map ("5", "0", "fill") })),
               (MidiBindings::List { volumeOn74, { 5, 0, MidiTargets::fill } }));
}

TEST (MidiMapState, WhereMapsOverlapTheLastHolds)
{
    // Drive takes CC 74 on channel 10 from the volume, and fill moves from CC 20 to CC 21, so four
    // maps leave two bindings.
    const auto bindings = MidiMapState::read (midiMap ({ map (74, 10, "volume"), map (74, 10, "drive"),
                                                         map (20, 0, "fill"), map (21, 0, "fill") }));
    ASSERT_TRUE (bindings);

    MidiBindings table;
    table.replace (*bindings);
    EXPECT_EQ (table.all(), (MidiBindings::List { { 74, 10, *MidiTargets::fromName ("drive") }, { 21, 0, MidiTargets::fill } }));
}
