/*
 * Checks how the drum machine's patterns and settings travel with the processor's saved state, as
 * one extra child beside the parameters. The round-trip tests edit one processor, save it, restore
 * the block into a second and compare the two. The others restore a child built by hand, spoil the
 * saved bytes or leave the child out, then look at what the machine holds. A restore replaces what
 * the machine held before, so several tests dirty the receiving processor first. The last test
 * covers the notice a listener gets after an edit.
 */
#include "PatternExamples.h"
#include "ProcessorTestSupport.h"
#include "state/PatternFile.h"
#include "state/SequencerState.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
    using Step = PatternBank::Step;

    // Each call saves the processor anew and parses the block into a separate tree. A tree taken
    // earlier does not follow later edits, so a test must call this again after changing anything.
    juce::ValueTree savedTree (ZabroProcessor& processor)
    {
        const auto block = savedState (processor);
        return juce::ValueTree::readFromData (block.getData(), block.getSize());
    }

    // Moves patterns, swing, selection and both switches, so that a restore has something to carry
    // over or to wipe.
    void editTheDrumMachine (DrumMachine& machine)
    {
        machine.patterns().setStep (2, Drum::clap, 5, Step::accent());
        machine.patterns().setLength (2, 12);
        machine.sequencer().setSwing (0.62);
        machine.sequencer().selectPattern (2);
        machine.setPlayWithHost (true);
        machine.setPanelOpen (true);
    }

    // A state with the parameters' tree and the given sequencer child.
    juce::MemoryBlock stateWith (const juce::ValueTree& sequencer)
    {
        ZabroProcessor source;
        // A marker value: finding 0.25 after a restore shows that the parameters were read even
        // where the sequencer child was refused.
        setPlainValue (source, "kick_level", 0.25f);
        auto tree = savedTree (source);
        // The source is unedited and so has no sequencer child of its own; the one appended here
        // is the only one.
        tree.appendChild (sequencer, nullptr);
        return serialised (tree);
    }

    // A void value leaves its property out, which is how a test asks for a missing one. Values
    // keep the type they are given, so 1, 1.5 and "1" make different children.
    juce::ValueTree sequencerChild (const juce::var& patterns, const juce::var& pattern, const juce::var& playWithHost, const juce::var& panelOpen)
    {
        juce::ValueTree child (SequencerState::type);
        for (const auto& [name, value] : { std::pair<const char*, juce::var> { "patterns", patterns }, { "pattern", pattern },
                                           { "playWithHost", playWithHost }, { "panelOpen", panelOpen } })
            if (! value.isVoid())
                child.setProperty (name, value, nullptr);
        return child;
    }

    // A ValueTree is a handle to shared data, so this changes the caller's child too and returns
    // the same node. Pass a newly built child, as the calls here do, and not one that another case
    // also uses.
    juce::ValueTree with (juce::ValueTree child, const char* name, const juce::var& value)
    {
        child.setProperty (name, value, nullptr);
        return child;
    }

    // Patterns without a song, with a single step set so that the set differs from an empty one.
    PatternSet exampleSet()
    {
        PatternSet set;
        set.patterns[3].steps[Drum::kick][0] = Step::on();
        return set;
    }

    // With a song, for SONG to play.
    juce::String examplePatterns()
    {
        auto set = exampleSet();
        set.song = { { 3, 2 }, { 0, 1 } };
        return PatternFile::toText (set);
    }
}

TEST (SequencerState, AFreshInstanceSavesItsParametersOnly)
{
    ZabroProcessor processor;
    processor.getModel().drumMachine().sequencer().selectPattern (0);
    const auto tree = savedTree (processor);
    // 23 is the parameters' tree alone, and 24 the same tree with the sequencer child. Other tests
    // here repeat both counts, so they have to change together.
    EXPECT_EQ (tree.getNumChildren(), 23);
    EXPECT_FALSE (tree.getChildWithName (SequencerState::type).isValid());
}

TEST (SequencerState, PatternsAndSettingsComeBackWithTheState)
{
    ZabroProcessor before;
    editTheDrumMachine (before.getModel().drumMachine());
    const auto tree = savedTree (before);
    const auto child = tree.getChildWithName (SequencerState::type);
    ASSERT_TRUE (child.isValid());
    EXPECT_EQ (tree.getNumChildren(), 24);
    EXPECT_EQ (static_cast<int> (child["pattern"]), 2);
    EXPECT_EQ (static_cast<int> (child["playWithHost"]), 1);
    EXPECT_EQ (static_cast<int> (child["panelOpen"]), 1);
    EXPECT_TRUE (PatternFile::fromText (child["patterns"].toString()).set.has_value());

    ZabroProcessor after;
    restoreState (after, serialised (tree));
    const auto& machine = after.getModel().drumMachine();
    // The snapshots compare the pattern data as a whole; the selection and the two switches are
    // checked one by one below.
    EXPECT_TRUE (machine.snapshot() == before.getModel().drumMachine().snapshot());
    EXPECT_EQ (machine.sequencer().selectedPattern(), 2);
    EXPECT_TRUE (machine.playsWithHost());
    EXPECT_TRUE (machine.isPanelOpen());

    // The child is not kept in the parameter tree: saved again, it is there once.
    EXPECT_EQ (savedTree (after).getNumChildren(), 24);
}

// Patterns of version 2 with their song in the child's text, the mutes,
// solos, the FILL latch and the SONG switch beside them, each written only
// while it is set.
TEST (SequencerState, Version2PatternsMutesSolosFillAndSongComeBackWithTheState)
{
    ZabroProcessor before;
    auto& edited = before.getModel().drumMachine();
    edited.load (PatternExamples::everyFeature());
    auto child = savedTree (before).getChildWithName (SequencerState::type);
    ASSERT_TRUE (child.isValid());
    EXPECT_TRUE (child["patterns"].toString().contains ("\"version\": 2,"));
    for (const auto* name : { "mutes", "solos", "fill", "song" })
        EXPECT_FALSE (child.hasProperty (name)) << name;

    // The masks hold one bit for each drum, bit n for drum n: 0b1000001 is 65, drums 0 and 6, and
    // 0b0000100 is 4, drum 2.
    edited.live().setMutes (0b1000001);
    edited.live().setSolos (0b0000100);
    edited.live().setFillLatched (true);
    edited.sequencer().setSongOn (true);
    // Saved again, because the child read above still shows the state before these four settings.
    child = savedTree (before).getChildWithName (SequencerState::type);
    EXPECT_EQ (static_cast<int> (child["mutes"]), 0b1000001);
    EXPECT_EQ (static_cast<int> (child["solos"]), 0b0000100);
    EXPECT_EQ (static_cast<int> (child["fill"]), 1);
    EXPECT_EQ (static_cast<int> (child["song"]), 1);

    ZabroProcessor after;
    restoreState (after, savedState (before));
    const auto& machine = after.getModel().drumMachine();
    EXPECT_TRUE (machine.snapshot() == edited.snapshot());
    EXPECT_EQ (machine.patterns().song().entries(), PatternExamples::everyFeature().song);
    EXPECT_FALSE (machine.patterns().song().loops());
    EXPECT_EQ (machine.live().mutes(), 0b1000001);
    EXPECT_EQ (machine.live().solos(), 0b0000100);
    EXPECT_TRUE (machine.live().isFillLatched());
    EXPECT_TRUE (machine.sequencer().isSongOn());
}

// SONG with no song to play saves as off, so that the state is no damaged
// one: the rest comes back, and SONG switched on before the restore goes off.
TEST (SequencerState, SongOnWithoutASongSavesAsOff)
{
    ZabroProcessor before;
    auto& edited = before.getModel().drumMachine();
    edited.load (exampleSet());
    edited.sequencer().setSongOn (true);
    const auto child = savedTree (before).getChildWithName (SequencerState::type);
    ASSERT_TRUE (child.isValid());
    // A missing property reads as off. Written as 1 beside patterns that hold no song, it would
    // make the whole child count as damaged and the patterns would be lost with it.
    EXPECT_FALSE (child.hasProperty ("song"));

    ZabroProcessor after;
    auto& machine = after.getModel().drumMachine();
    // These patterns do hold a song, so SONG is really on before the restore and the last check
    // shows that the restore turned it off.
    machine.load (PatternExamples::everyFeature());
    machine.sequencer().setSongOn (true);
    restoreState (after, savedState (before));
    EXPECT_TRUE (machine.snapshot() == edited.snapshot());
    EXPECT_FALSE (machine.sequencer().isSongOn());
}

// A mute alone is worth saving: the child is written for it.
TEST (SequencerState, AMuteAloneIsSaved)
{
    ZabroProcessor before;
    before.getModel().drumMachine().live().setMuted (Drum::rim, true);
    ZabroProcessor after;
    restoreState (after, savedState (before));
    EXPECT_EQ (after.getModel().drumMachine().live().mutes(), 1 << Drum::rim);
}

// A tree read from XML holds its numbers as text.
TEST (SequencerState, ValuesGivenAsTextReadTheSame)
{
    ZabroProcessor processor;
    // The patterns must be the ones with a song, or "song" at "1" would get the child refused.
    // "127" is the highest mask allowed, with all seven bits set, and "0" has to read as a valid
    // off.
    const auto child = with (with (with (with (sequencerChild (examplePatterns(), "3", "1", "0"), "mutes", "127"), "solos", "64"), "fill", "1"), "song", "1");
    restoreState (processor, stateWith (child));
    const auto& machine = processor.getModel().drumMachine();
    EXPECT_EQ (machine.sequencer().selectedPattern(), 3);
    EXPECT_TRUE (machine.playsWithHost());
    EXPECT_FALSE (machine.isPanelOpen());
    EXPECT_EQ (machine.patterns().step (3, Drum::kick, 0), Step::on());
    EXPECT_EQ (machine.live().mutes(), 127);
    EXPECT_EQ (machine.live().solos(), 64);
    EXPECT_TRUE (machine.live().isFillLatched());
    EXPECT_TRUE (machine.sequencer().isSongOn());
}

TEST (SequencerState, AStateWithoutTheChildClearsThePatternsAndTurnsTheSequencerOff)
{
    ZabroProcessor processor;
    editTheDrumMachine (processor.getModel().drumMachine());
    // Playing is set as well, so that the restore has a running sequencer to stop.
    processor.getModel().drumMachine().sequencer().setPlaying (true);

    ZabroProcessor untouched;
    // The untouched processor saves no sequencer child, so this state holds parameters only.
    restoreState (processor, savedState (untouched));
    const auto& machine = processor.getModel().drumMachine();
    EXPECT_TRUE (machine.isFresh());
    EXPECT_FALSE (machine.sequencer().isPlaying());
}

// A damaged child is ignored whole: the parameters restore, the sequencer is
// left empty and off.
TEST (SequencerState, ADamagedChildIsIgnoredWhole)
{
    const juce::var none;
    const auto good = examplePatterns();
    const auto withoutASong = PatternFile::toText (exampleSet());
    // The replacement depends on the exact spelling of the written text and turns one ratchet of 2
    // into 5. If that spelling changes, nothing is replaced and the patterns stay valid; the
    // assertion below stops the test there with a clear cause.
    const auto badVersion2 = PatternFile::toText (PatternExamples::everyFeature()).replace ("\"ratchet\": [1, 1, 1, 1, 2", "\"ratchet\": [1, 1, 1, 1, 5");
    ASSERT_NE (badVersion2, PatternFile::toText (PatternExamples::everyFeature()));
    // Each row but the last two has one bad or missing property and is otherwise valid, so a
    // failure points at one check. 128 is the first mask with an eighth bit, one above the
    // accepted 127. "1x", "12x" and "1 " start with a valid number, so a reader that stops at the
    // first other character would wrongly take them. The last two rows join values that are valid
    // apart but contradict each other.
    const std::pair<const char*, juce::ValueTree> damaged[] {
        { "unreadable patterns", sequencerChild (good.dropLastCharacters (30), 1, 1, 1) },
        { "patterns not text", sequencerChild (42, 1, 1, 1) },
        { "no patterns", sequencerChild (none, 1, 1, 1) },
        { "pattern 8", sequencerChild (good, 8, 1, 1) },
        { "pattern -1", sequencerChild (good, -1, 1, 1) },
        { "pattern 1.5", sequencerChild (good, 1.5, 1, 1) },
        { "pattern as text with more", sequencerChild (good, "1x", 1, 1) },
        { "no pattern", sequencerChild (good, none, 1, 1) },
        { "playWithHost 2", sequencerChild (good, 1, 2, 1) },
        { "playWithHost NaN", sequencerChild (good, 1, std::numeric_limits<double>::quiet_NaN(), 1) },
        { "panelOpen as text -1", sequencerChild (good, 1, 1, "-1") },
        { "panelOpen missing", sequencerChild (good, 1, 1, none) },
        { "version 2 patterns with a value out of its range", sequencerChild (badVersion2, 1, 1, 1) },
        { "mutes 128", with (sequencerChild (good, 1, 1, 1), "mutes", 128) },
        { "mutes -1", with (sequencerChild (good, 1, 1, 1), "mutes", -1) },
        { "mutes as text with more", with (sequencerChild (good, 1, 1, 1), "mutes", "12x") },
        { "solos 1.5", with (sequencerChild (good, 1, 1, 1), "solos", 1.5) },
        { "solos as text 1000", with (sequencerChild (good, 1, 1, 1), "solos", "1000") },
        { "fill 2", with (sequencerChild (good, 1, 1, 1), "fill", 2) },
        { "fill empty", with (sequencerChild (good, 1, 1, 1), "fill", "") },
        { "song 2", with (sequencerChild (good, 1, 1, 1), "song", 2) },
        { "song as text with more", with (sequencerChild (good, 1, 1, 1), "song", "1 ") },
        { "song 1 with patterns that hold no song", with (sequencerChild (withoutASong, 1, 1, 1), "song", 1) },
        { "song as text 1 with patterns that hold no song", with (sequencerChild (withoutASong, 1, 1, 1), "song", "1") },
    };

    for (const auto& [name, child] : damaged)
    {
        SCOPED_TRACE (name);
        ZabroProcessor processor;
        // The machine is dirtied first, so that isFresh below proves the restore cleared it and
        // did not merely skip the child.
        editTheDrumMachine (processor.getModel().drumMachine());
        processor.getModel().drumMachine().live().setSolos (1);
        processor.getModel().drumMachine().sequencer().setSongOn (true);
        restoreState (processor, stateWith (child));
        EXPECT_FLOAT_EQ (plainValue (processor, "kick_level"), 0.25f);
        EXPECT_TRUE (processor.getModel().drumMachine().isFresh());
        // Back to 23: the refused child is not carried into the next save.
        EXPECT_EQ (savedTree (processor).getNumChildren(), 23);
    }
}

// Patterns whose text ends in half a UTF-8 character, which only damaged
// bytes carry (the framework writes text as UTF-8), are ignored before any
// of the text is read.
TEST (SequencerState, PatternsThatAreNoUtf8AreIgnored)
{
    ZabroProcessor edited;
    editTheDrumMachine (edited.getModel().drumMachine());
    const auto block = savedState (edited);
    // The size is passed because the block is binary and may hold zero bytes, at which a plain C
    // string would end.
    std::string bytes (static_cast<const char*> (block.getData()), block.getSize());

    // The last closing brace followed by a newline is taken as the end of the patterns' text.
    const auto textEnd = bytes.rfind ("}\n");
    ASSERT_NE (textEnd, std::string::npos);
    // 0xF0 opens a four-byte UTF-8 character, so a decoder that trusts it would read on past the
    // text. It overwrites the newline, which keeps the block's size and any lengths stored in it
    // unchanged.
    bytes[textEnd + 1] = '\xf0';

    ZabroProcessor processor;
    restoreState (processor, juce::MemoryBlock (bytes.data(), bytes.size()));
    EXPECT_TRUE (processor.getModel().drumMachine().isFresh());
}

// An edit made in the panel marks the host's project as modified.
TEST (SequencerState, AnEditTellsTheHostThatTheStateChanged)
{
    struct Listener : juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
        {
            // Counts only notices that carry the non-parameter flag; other changes reported
            // through this callback add nothing.
            nonParameterChanges += details.nonParameterStateChanged ? 1 : 0;
        }
        int nonParameterChanges = 0;
    } listener;

    ZabroProcessor processor;
    // Added after construction, so that nothing reported while the processor is being built is
    // counted.
    processor.addListener (&listener);
    processor.getModel().drumMachine().patterns().setStep (0, Drum::kick, 0, Step::on());
    processor.getModel().drumMachineChanged();
    processor.removeListener (&listener);
    // Exactly one: the edit and the call after it must together give a single notice.
    EXPECT_EQ (listener.nonParameterChanges, 1);
}
