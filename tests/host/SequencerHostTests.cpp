#include "HostGroove.h"
#include "HostedPlugin.h"
#include "../support/BufferComparison.h"
#include "../support/DeepPattern.h"
#include "../support/PatternSong.h"
#include "../support/SongChain.h"

#include <gtest/gtest.h>

// The drum machine in both plug-ins, through their VST3 bundles: patterns
// played with the host's transport (JUCE's hosting hands the play head over
// as the VST3 ProcessContext) against the same notes sent as MIDI, what a
// fresh instance does with a running transport, and damaged state.
using comparison::identical;

namespace
{
    constexpr double tempo = 123.0;
    constexpr int patternB = 1;
    constexpr int selectB = 24 + patternB;      // notes 24 to 31 select A to H

    // Restores the plug-in's current state with a child added to its tree, as
    // a host restores a project.
    void restoreWithChild (juce::AudioPluginInstance& plugin, const juce::ValueTree& child)
    {
        juce::MemoryBlock hostState;
        plugin.getStateInformation (hostState);
        auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), static_cast<int> (hostState.getSize()));
        ASSERT_NE (xml, nullptr);
        auto* component = xml->getChildByName ("IComponent");
        ASSERT_NE (component, nullptr);

        const auto changed = song::withChild (host::componentState (hostState), child);
        component->deleteAllTextElements();
        component->addTextElement (changed.toBase64Encoding());

        juce::MemoryBlock restored;
        juce::AudioProcessor::copyXmlToBinary (*xml, restored);
        plugin.setStateInformation (restored.getData(), static_cast<int> (restored.getSize()));
        host::letPluginCatchUp (plugin);
    }

    juce::AudioBuffer<float> playWithTransport (juce::AudioPluginInstance& plugin, int numSamples, const std::vector<song::Note>& notes)
    {
        return song::playFromTheStart (plugin, numSamples, notes, host::sampleRate, host::blockSize, tempo);
    }

    std::vector<song::Note> hostNotes()
    {
        return { { 7000, host::voiceKeys[2], 90 }, { 50000, host::voiceKeys[5], 110 } };
    }

    bool isSilent (const juce::AudioBuffer<float>& buffer)
    {
        return buffer.getMagnitude (0, buffer.getNumSamples()) == 0.0f;
    }

    int numChildren (const juce::MemoryBlock& pluginState)
    {
        return juce::ValueTree::readFromData (pluginState.getData(), pluginState.getSize()).getNumChildren();
    }
}

// Pattern B (chosen by note 25 while the transport is stopped) plays from the
// song's start as the same notes sent over MIDI would, with the host's own
// notes beside it, on every output.
TEST (HostSequencer, PlaysWithTheTransportAsTheSameNotesOverMidi)
{
    constexpr int numSamples = 400 * host::blockSize;

    for (const auto& bundle : { host::bundle(), host::multiBundle() })
    {
        SCOPED_TRACE (bundle.getFileName());
        const song::PatternFile file (song::swungPatterns, patternB);

        const auto sequenced = host::createPreparedInstanceWithAllOutputs (bundle);
        const auto overMidi = host::createPreparedInstanceWithAllOutputs (bundle);
        ASSERT_NE (sequenced, nullptr);
        ASSERT_NE (overMidi, nullptr);
        restoreWithChild (*sequenced, song::sequencerChild (file.text, true));
        restoreWithChild (*overMidi, song::sequencerChild (file.text, false));

        auto hostsOwn = hostNotes();
        hostsOwn.push_back ({ 0, selectB, 100 });
        auto notes = hostsOwn;
        for (const auto& note : song::notesOf (file, tempo, host::sampleRate, numSamples - host::blockSize))
            notes.push_back ({ note.sample + host::blockSize, note.key, note.velocity });

        const auto heard = playWithTransport (*sequenced, numSamples, hostsOwn);
        const auto expected = playWithTransport (*overMidi, numSamples, notes);
        EXPECT_GT (expected.getMagnitude (0, numSamples), 0.1f);
        EXPECT_TRUE (identical (heard, expected));
    }
}

namespace
{
    // Two instances of the bundle with all outputs, one playing `sequencing`'s
    // patterns with the host's transport, one given `overMidi`'s with the
    // sequencer off; `playBoth` plays them, and every output must match.
    template <typename PlayBoth>
    void expectPlaysAsOverMidi (const juce::File& bundle, const juce::ValueTree& sequencing, const juce::ValueTree& overMidi,
                                int numSamples, PlayBoth&& playBoth)
    {
        const auto sequenced = host::createPreparedInstanceWithAllOutputs (bundle);
        const auto hearing = host::createPreparedInstanceWithAllOutputs (bundle);
        ASSERT_NE (sequenced, nullptr);
        ASSERT_NE (hearing, nullptr);
        restoreWithChild (*sequenced, sequencing);
        restoreWithChild (*hearing, overMidi);

        const auto renders = playBoth (*sequenced, *hearing);
        EXPECT_GT (renders.overMidi.getMagnitude (0, numSamples), 0.1f);
        EXPECT_TRUE (identical (renders.sequenced, renders.overMidi));
    }
}

// Pattern A of version 2, with every kind of step, plays from the song's
// start as the same notes sent over MIDI would, on every output: with fill
// off, with fill held by note 32 (on and released on other channels), and
// with rows muted and soloed.
TEST (HostSequencer, EveryKindOfStepFillMutesAndSolosPlayAsTheSameNotesOverMidi)
{
    constexpr int numSamples = 800 * host::blockSize;     // 17 quarter notes: a row of 64 steps and more
    using Deep = song::DeepPattern;

    for (const auto& bundle : { host::bundle(), host::multiBundle() })
        for (const auto& played : Deep::cases)
        {
            SCOPED_TRACE (bundle.getFileName() + ", " + played.name);
            expectPlaysAsOverMidi (bundle, Deep::sequencerChild (played), song::sequencerChild (Deep::fileText(), false), numSamples,
                                   [&] (auto& sequenced, auto& overMidi)
                                   { return Deep::playBoth (sequenced, overMidi, played, host::sampleRate, host::blockSize, numSamples); });
        }
}

// A song of entries of different lengths and repeats plays as the same notes
// sent over MIDI would, on every output: from its start and from inside its
// third entry across LOOP, and with LOOP off past its end.
TEST (HostSequencer, ASongPlaysFromAnyPlaceAcrossLoopAndEndsAsTheSameNotesOverMidi)
{
    constexpr int numSamples = 540 * host::blockSize;     // 23 quarter notes: the song's 16.5 and more
    using Chain = song::SongChain;

    for (const auto& bundle : { host::bundle(), host::multiBundle() })
        for (const auto& played : Chain::cases)
        {
            SCOPED_TRACE (bundle.getFileName() + ", " + played.name);
            expectPlaysAsOverMidi (bundle, Chain::sequencerChild (played.loops, true), Chain::sequencerChild (played.loops, false), numSamples,
                                   [&] (auto& sequenced, auto& overMidi)
                                   { return Chain::playBoth (sequenced, overMidi, played, host::sampleRate, host::blockSize, numSamples); });
        }
}

// Nothing changes for a user who never opens the sequencer: with the
// transport running, a fresh instance plays what it plays without one.
TEST (HostSequencer, AFreshInstancePlaysNothingWithTheTransportAndSavesItsParametersOnly)
{
    for (const auto& bundle : { host::bundle(), host::multiBundle() })
    {
        SCOPED_TRACE (bundle.getFileName());
        const auto plugin = host::createPreparedInstanceWithAllOutputs (bundle);
        const auto withoutTransport = host::createPreparedInstanceWithAllOutputs (bundle);
        ASSERT_NE (plugin, nullptr);
        ASSERT_NE (withoutTransport, nullptr);

        std::vector<host::Note> sameNotes;
        for (const auto& note : hostNotes())
            sameNotes.push_back ({ note.sample, note.key, note.velocity });
        EXPECT_TRUE (identical (playWithTransport (*plugin, 200 * host::blockSize, hostNotes()),
                                host::play (*withoutTransport, 200 * host::blockSize, sameNotes)));
        EXPECT_EQ (numChildren (host::componentState (*plugin)), host::numPluginParameters);
    }
}

// A damaged sequencer child is ignored whole: the parameters restore, the
// sequencer stays empty and off, and the next save has no child.
TEST (HostSequencer, ADamagedSequencerChildBreaksNothing)
{
    const song::PatternFile file (song::swungPatterns, 0);
    auto badPattern = song::sequencerChild (file.text, true);
    badPattern.setProperty ("pattern", 9, nullptr);

    for (const auto& child : { song::sequencerChild (file.text.dropLastCharacters (20), true), badPattern })
    {
        const auto plugin = host::createPreparedInstanceWithAllOutputs (host::bundle());
        ASSERT_NE (plugin, nullptr);
        host::parameter (*plugin, 0)->setValueNotifyingHost (0.3f);
        host::letPluginCatchUp (*plugin);
        restoreWithChild (*plugin, child);

        EXPECT_NEAR (host::pluginSideValues (*plugin)[host::parameterStringID (0)], 0.3, 1.0e-6);
        EXPECT_TRUE (isSilent (playWithTransport (*plugin, 200 * host::blockSize, {})));
        EXPECT_EQ (numChildren (host::componentState (*plugin)), host::numPluginParameters);
    }
}
