#include "PluginHost.h"
#include "../support/BufferComparison.h"
#include "../support/DeepPattern.h"
#include "../support/PatternSong.h"
#include "../support/SongChain.h"

#include <gtest/gtest.h>

#include <regex>

// The drum machine in both plug-ins, through their LV2 bundles: JUCE's LV2
// hosting (lilv underneath) turns the play head into time:Position atoms, in
// every block, or only when the transport starts, as hosts like jalv and
// Ardour send them. The patterns come with a restored LV2 state.
using comparison::identical;

namespace
{
    constexpr double tempo = 97.0;

    // Restores the plug-in's current LV2 state with a child added to the tree
    // the plug-in keeps in it (as "<size>.<base64>" text).
    ::testing::AssertionResult restoreWithChild (juce::AudioPluginInstance& plugin, const juce::ValueTree& child)
    {
        juce::MemoryBlock saved;
        plugin.getStateInformation (saved);
        const auto turtle = saved.toString().toStdString();

        std::smatch found;
        if (! std::regex_search (turtle, found, std::regex (R"re("([0-9]+\.[^"]*)")re")))
            return ::testing::AssertionFailure() << "no plug-in state in " << turtle;

        juce::MemoryBlock pluginState;
        if (! pluginState.fromBase64Encoding (juce::String (found[1].str())))
            return ::testing::AssertionFailure() << "unreadable plug-in state " << found[1].str();

        const auto changed = song::withChild (pluginState, child).toBase64Encoding().toStdString();
        const auto restored = found.prefix().str() + "\"" + changed + "\"" + found.suffix().str();
        plugin.setStateInformation (restored.data(), static_cast<int> (restored.size()));
        lv2host::exchangeValues (plugin);
        return ::testing::AssertionSuccess();
    }
}

// The pattern plays from the song's start as the same notes sent over MIDI
// would, on every output, whether the host sends the position in every block
// or only when its transport starts.
TEST (Lv2Sequencer, PlaysWithTheTransportAsTheSameNotesOverMidi)
{
    constexpr int numSamples = 300 * lv2host::blockSize;
    const song::PatternFile file (song::swungPatterns, 0);

    std::vector<song::Note> notes { { 9000, song::rowKeys[2], 100 } };
    for (const auto& note : song::notesOf (file, tempo, lv2host::sampleRate, numSamples - lv2host::blockSize))
        notes.push_back ({ note.sample + lv2host::blockSize, note.key, note.velocity });

    using Tells = song::Transport::Tells;
    for (const auto tells : { Tells::everyBlock, Tells::changesOnly })
        for (const auto create : { lv2host::createLv2Instance, lv2host::createMultiLv2Instance })
        {
            SCOPED_TRACE (tells == Tells::everyBlock ? "position in every block" : "position when the transport starts");
            const auto sequenced = create();
            const auto overMidi = create();
            ASSERT_NE (sequenced, nullptr);
            ASSERT_NE (overMidi, nullptr);
            SCOPED_TRACE (sequenced->getName().toStdString());
            ASSERT_TRUE (restoreWithChild (*sequenced, song::sequencerChild (file.text, true)));
            ASSERT_TRUE (restoreWithChild (*overMidi, song::sequencerChild (file.text, false)));

            const auto heard = song::playFromTheStart (*sequenced, numSamples, { notes.front() }, lv2host::sampleRate, lv2host::blockSize, tempo, tells);
            const auto expected = song::playFromTheStart (*overMidi, numSamples, notes, lv2host::sampleRate, lv2host::blockSize, tempo, tells);
            EXPECT_GT (expected.getMagnitude (0, numSamples), 0.1f);
            EXPECT_TRUE (identical (heard, expected));
        }
}

namespace
{
    // Two instances made by `create`, one playing `sequencing`'s patterns with
    // the host's transport, one given `overMidi`'s with the sequencer off;
    // `playBoth` plays them, and every output must match.
    template <typename PlayBoth>
    void expectPlaysAsOverMidi (std::unique_ptr<juce::AudioPluginInstance> (*create)(), const juce::ValueTree& sequencing,
                                const juce::ValueTree& overMidi, int numSamples, PlayBoth&& playBoth)
    {
        const auto sequenced = create();
        const auto hearing = create();
        ASSERT_NE (sequenced, nullptr);
        ASSERT_NE (hearing, nullptr);
        SCOPED_TRACE (sequenced->getName().toStdString());
        ASSERT_TRUE (restoreWithChild (*sequenced, sequencing));
        ASSERT_TRUE (restoreWithChild (*hearing, overMidi));

        const auto renders = playBoth (*sequenced, *hearing);
        EXPECT_GT (renders.overMidi.getMagnitude (0, numSamples), 0.1f);
        EXPECT_TRUE (identical (renders.sequenced, renders.overMidi));
    }
}

// Pattern A of version 2, with every kind of step, plays as the same notes
// sent over MIDI would: with fill off, held by note 32, and rows muted and
// soloed, in both plug-ins.
TEST (Lv2Sequencer, EveryKindOfStepFillMutesAndSolosPlayAsTheSameNotesOverMidi)
{
    constexpr int numSamples = 800 * lv2host::blockSize;
    using Deep = song::DeepPattern;

    for (const auto create : { lv2host::createLv2Instance, lv2host::createMultiLv2Instance })
        for (const auto& played : Deep::cases)
        {
            SCOPED_TRACE (played.name);
            expectPlaysAsOverMidi (create, Deep::sequencerChild (played), song::sequencerChild (Deep::fileText(), false), numSamples,
                                   [&] (auto& sequenced, auto& overMidi)
                                   { return Deep::playBoth (sequenced, overMidi, played, lv2host::sampleRate, lv2host::blockSize, numSamples); });
        }
}

// A song plays as the same notes sent over MIDI would: from its start and
// from inside its third entry across LOOP, and with LOOP off past its end,
// in both plug-ins.
TEST (Lv2Sequencer, ASongPlaysFromAnyPlaceAcrossLoopAndEndsAsTheSameNotesOverMidi)
{
    constexpr int numSamples = 540 * lv2host::blockSize;
    using Chain = song::SongChain;

    for (const auto create : { lv2host::createLv2Instance, lv2host::createMultiLv2Instance })
        for (const auto& played : Chain::cases)
        {
            SCOPED_TRACE (played.name);
            expectPlaysAsOverMidi (create, Chain::sequencerChild (played.loops, true), Chain::sequencerChild (played.loops, false), numSamples,
                                   [&] (auto& sequenced, auto& overMidi)
                                   { return Chain::playBoth (sequenced, overMidi, played, lv2host::sampleRate, lv2host::blockSize, numSamples); });
        }
}

// A host that counts its beats in eighths (time:beatUnit 8, as in 6/8) is
// followed in quarter notes: the pattern plays as at the same tempo in quarters.
TEST (Lv2Sequencer, AHostCountingInEighthsIsFollowedInQuarterNotes)
{
    constexpr int numSamples = 300 * lv2host::blockSize;
    const song::PatternFile file (song::swungPatterns, 0);
    std::vector<song::Note> notes;
    for (const auto& note : song::notesOf (file, tempo, lv2host::sampleRate, numSamples - lv2host::blockSize))
        notes.push_back ({ note.sample + lv2host::blockSize, note.key, note.velocity });

    using Tells = song::Transport::Tells;
    for (const auto tells : { Tells::everyBlock, Tells::changesOnly })
    {
        const auto sequenced = lv2host::createLv2Instance();
        const auto overMidi = lv2host::createLv2Instance();
        ASSERT_NE (sequenced, nullptr);
        ASSERT_NE (overMidi, nullptr);
        ASSERT_TRUE (restoreWithChild (*sequenced, song::sequencerChild (file.text, true)));
        ASSERT_TRUE (restoreWithChild (*overMidi, song::sequencerChild (file.text, false)));

        song::Transport inEighths (lv2host::sampleRate, tells);
        inEighths.countInEighths();
        const auto heard = song::playFromTheStart (*sequenced, numSamples, {}, lv2host::blockSize, tempo, inEighths);
        const auto expected = song::playFromTheStart (*overMidi, numSamples, notes, lv2host::sampleRate, lv2host::blockSize, tempo, tells);
        EXPECT_GT (expected.getMagnitude (0, numSamples), 0.1f);
        EXPECT_TRUE (identical (heard, expected));
    }
}

// A fresh instance plays only the host's notes with the transport running:
// what it plays without one.
TEST (Lv2Sequencer, AFreshInstancePlaysOnlyTheHostsNotesWithTheTransport)
{
    const auto plugin = lv2host::createLv2Instance();
    const auto withoutTransport = lv2host::createLv2Instance();
    ASSERT_NE (plugin, nullptr);
    ASSERT_NE (withoutTransport, nullptr);

    constexpr int numSamples = 200 * lv2host::blockSize;
    const std::vector<lv2host::Note> notes { { 3000, 36, 100 }, { 40000, 38, 90 } };
    const auto heard = song::playFromTheStart (*plugin, numSamples, { { 3000, 36, 100 }, { 40000, 38, 90 } },
                                               lv2host::sampleRate, lv2host::blockSize, tempo);
    EXPECT_TRUE (identical (heard, lv2host::render (*withoutTransport, numSamples, notes)));
}
