/*
 * Tests the text and file forms of a PatternSet, the writing of single rows, and the export to
 * MIDI. Sets are built in memory, turned into text by PatternFile::toText and read back by
 * fromText, which must give an equal set; for the error tests the text is damaged first and must
 * give an error and no set. Damage is done by replacing a known piece of text, so the tests check
 * that the piece is there. The MIDI tests compare the export with ticks worked out by hand and
 * with what StepSequencer plays. Tests that write files must create their scratch folder first.
 */
#include "PatternExamples.h"
#include "state/PatternFile.h"
#include "state/PatternFileRow.h"
#include "state/PatternMidiFile.h"
#include "seq/StepSequencer.h"

#include <gtest/gtest.h>

namespace
{
    using Step = PatternBank::Step;

    // Every pattern different: lengths, on and accented steps in every row.
    PatternSet exampleSet()
    {
        // This set must need nothing beyond version 1. A stored fixture holds its exact bytes, and
        // several tests search its text for literal pieces such as the tempo, so a change here
        // means changing those as well.
        PatternSet set;
        // 97.5 and 0.625 are exact in binary, so they can be compared exactly after a round trip.
        // The file shows the swing as a percentage, 62.5.
        set.tempo = 97.5;
        set.swing = 0.625;
        for (int p = 0; p < PatternBank::numPatterns; ++p)
        {
            auto& pattern = set.patterns[static_cast<size_t> (p)];
            // Pattern A gets 16 steps, B 14, and so on down to 2 for H. Tests find pattern A by
            // its length 16 and pattern B by its length 14.
            pattern.length = 16 - 2 * p;
            // Steps past a pattern's length are filled too, so that losing them in the file would
            // show. Off, on and accent take turns, shifted by voice and pattern: A's kick row
            // reads .xX.xX and so on, while its snare row starts one further, with xX.
            for (int voice = 0; voice < Drum::numVoices; ++voice)
                for (int index = 0; index < PatternBank::defaultLength; ++index)
                    pattern.steps[static_cast<size_t> (voice)][static_cast<size_t> (index)] = std::array { Step::off(), Step::on(), Step::accent() }[static_cast<size_t> ((index + voice + p) % 3)];
        }
        return set;
    }

    // In a folder of this run's own, as tests run at once in processes of their own.
    juce::File scratchFile (const char* name)
    {
        // Being static, the folder gets its random name once, and later calls in the same process
        // return files in the same folder. The call only makes a path; the caller creates the
        // folder.
        static const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                       .getChildFile ("zabro-pattern-tests-" + juce::Uuid().toString());
        return folder.getChildFile (name);
    }

    // A document of version 2 (pattern H has a seed) whose pattern A, of 16
    // steps, has the kick row given.
    juce::String version2WithKick (const juce::String& row)
    {
        // The seed in pattern H is there to force version 2, leaving pattern A plain. The row is
        // inserted as raw JSON, so a caller passes text with its quotes, or an object, list or
        // number as it stands.
        PatternSet set;
        set.patterns[7].seed = 1;
        const auto text = PatternFile::toText (set);
        const juce::String plainKick ("\"kick\": \"................\"");
        // Replacing does nothing when the piece is missing, and a caller would then test an
        // unchanged document. The check is an EXPECT because googletest's ASSERT macros return
        // without a value, which a function that returns a string cannot do.
        EXPECT_TRUE (text.contains (plainKick));
        // The same empty row stands in other patterns too. The first one belongs to pattern A,
        // which is why callers look for the result in patterns[0] and for errors that begin with
        // pattern A.
        return text.replaceFirstOccurrenceOf (plainKick, "\"kick\": " + row);
    }
}

// Sets of either version, the densest version 2 is written for among them.
TEST (PatternFile, SetsSurviveTheTextAndTheFile)
{
    const auto file = scratchFile ("round-trip.zabropat");
    ASSERT_TRUE (file.getParentDirectory().createDirectory());

    // The first set keeps to version 1 and the other two need version 2, so both writers and both
    // readers are run. The densest set also shows that the largest text written is still accepted
    // by the reader, which has a size limit.
    const std::pair<const char*, PatternSet> sets[] {
        { "version 1", exampleSet() }, { "every feature", PatternExamples::everyFeature() }, { "densest", PatternExamples::densest() } };
    for (const auto& [name, set] : sets)
    {
        SCOPED_TRACE (name);
        // Text is tried before the file, so that a failure tells whether the format or the file
        // handling is at fault. ASSERT is needed before the set is dereferenced: an optional
        // without a value must not be read.
        const auto fromText = PatternFile::fromText (PatternFile::toText (set));
        ASSERT_TRUE (fromText.set.has_value()) << fromText.error;
        EXPECT_TRUE (*fromText.set == set);

        // Each pass writes to the same path, so write must replace what the pass before left
        // there.
        ASSERT_TRUE (PatternFile::write (set, file));
        const auto fromFile = PatternFile::read (file);
        ASSERT_TRUE (fromFile.set.has_value()) << fromFile.error;
        EXPECT_TRUE (*fromFile.set == set);

        // A bank takes a set whole and gives back the same.
        PatternBank bank;
        // Tempo and swing are handed to PatternSet::of separately, from the set itself. What this
        // proves is that patterns, song and loop setting come through the bank unchanged.
        set.copyTo (bank);
        EXPECT_TRUE (PatternSet::of (bank, set.tempo, set.swing) == set);
    }
    // This removes the folder that the run's scratch files share, so another test that writes has
    // to create it again, as each of them does.
    file.getParentDirectory().deleteRecursively();
}

TEST (PatternFile, NumbersWithExponentsLoad)
{
    const auto good = PatternFile::toText (exampleSet());
    // Without this check, a change in how numbers are written would leave the replacements below
    // with nothing to do, and the test would pass on plain decimals.
    ASSERT_TRUE (good.contains ("\"tempo\": 97.5") && good.contains ("\"swing\": 62.5"));
    // 9.75E+1 is 97.5 and 625e-1 is 62.5. Between them they cover both cases of the letter and
    // both signs of the exponent.
    const auto text = good.replace ("\"tempo\": 97.5", "\"tempo\": 9.75E+1").replace ("\"swing\": 62.5", "\"swing\": 625e-1");

    const auto result = PatternFile::fromText (text);
    ASSERT_TRUE (result.set.has_value()) << result.error;
    EXPECT_DOUBLE_EQ (result.set->tempo, 97.5);
    EXPECT_DOUBLE_EQ (result.set->swing, 0.625);
}

TEST (PatternFile, BadFilesAreRefusedWithOneLine)
{
    const auto good = PatternFile::toText (exampleSet());
    // Fails the test when the piece to damage is not in the document. The first occurrence is
    // replaced, so damage to a row or to length 16 lands in pattern A.
    const auto replaced = [&good] (const char* from, const char* to)
    {
        EXPECT_TRUE (good.contains (from)) << from;
        return good.replaceFirstOccurrenceOf (from, to);
    };

    // The last field is a fragment that the error must contain, not the whole message. The tempo
    // that wraps is 2 to the power 64 plus 120, which would pass as a valid 120 if its digits were
    // allowed to overflow. The short row case closes the kick row after one step and gives the
    // remaining text to a key named x, which keeps the JSON well formed. The missing row case
    // renames tom, so that the row is absent while an unknown one is present.
    const struct { const char* name; juce::String text; const char* says; } cases[] {
        { "empty", "", "not an OSK ZABRO pattern file" },
        { "not JSON", "kick: x...", "not an OSK ZABRO pattern file" },
        { "truncated", good.substring (0, good.length() / 2), "not an OSK ZABRO pattern file" },
        { "a list", "[1, 2, 3]", "not an OSK ZABRO pattern file" },
        { "foreign JSON", "{ \"name\": \"song\", \"tracks\": [] }", "not an OSK ZABRO pattern file" },
        { "nested deeply", juce::String::repeatedString ("[", 100000) + juce::String::repeatedString ("]", 100000), "nested too deeply" },
        { "newer version", replaced ("\"version\": 1", "\"version\": 3"), "newer" },
        { "version as text", replaced ("\"version\": 1", "\"version\": \"1\""), "version" },
        { "tempo too slow", replaced ("\"tempo\": 97.5", "\"tempo\": 29.9"), "tempo" },
        { "tempo too fast", replaced ("\"tempo\": 97.5", "\"tempo\": 300.5"), "tempo" },
        { "tempo as text", replaced ("\"tempo\": 97.5", "\"tempo\": \"120\""), "tempo" },
        { "tempo that wraps around 64 bits to 120", replaced ("\"tempo\": 97.5", "\"tempo\": 18446744073709551736"), "digits" },
        { "tempo with an exponent no int holds", replaced ("\"tempo\": 97.5", "\"tempo\": 1e5000000000"), "digits" },
        { "minus sign at the end", "[-", "minus sign" },
        { "minus sign before a space", replaced ("\"tempo\": 97.5", "\"tempo\": - 97.5"), "minus sign" },
        { "swing too small", replaced ("\"swing\": 62.5", "\"swing\": 49"), "swing" },
        { "swing too large", replaced ("\"swing\": 62.5", "\"swing\": 76"), "swing" },
        { "length 0", replaced ("\"length\": 16", "\"length\": 0"), "pattern A: length" },
        { "length 17", replaced ("\"length\": 16", "\"length\": 17"), "pattern A: length" },
        { "length 3.5", replaced ("\"length\": 14", "\"length\": 3.5"), "pattern B: length" },
        { "short row", replaced ("\"kick\": \"", "\"kick\": \".\", \"x\": \""), "pattern A" },
        { "bad step", replaced ("\"rim\": \"", "\"rim\": \"o"), "pattern A: rim" },
        { "missing row", replaced ("\"tom\":", "\"tomtom\":"), "pattern A: tom" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto result = PatternFile::fromText (c.text);
        EXPECT_FALSE (result.set.has_value());
        EXPECT_TRUE (result.error.contains (c.says)) << result.error;
        // The message must stay on one line whatever the damaged text held.
        EXPECT_FALSE (result.error.containsChar ('\n')) << result.error;
    }
}

TEST (PatternFile, OversizedUnreadableAndMissingFilesAreRefused)
{
    const auto folder = scratchFile ("bad");
    ASSERT_TRUE (folder.createDirectory());

    const auto large = folder.getChildFile ("large.zabropat");
    // One byte over the limit, as each space takes one byte. The error has to speak of the size,
    // which shows that the file is refused for that and not for having no JSON in it.
    ASSERT_TRUE (large.replaceWithText (juce::String::repeatedString (" ", static_cast<int> (PatternFile::maximumBytes) + 1)));
    EXPECT_TRUE (PatternFile::read (large).error.contains ("larger"));

    const auto binary = folder.getChildFile ("binary.zabropat");
    const unsigned char bytes[] { 0xff, 0xfe, 0x00, 0x7b, 0x80 };
    ASSERT_TRUE (binary.replaceWithData (bytes, sizeof bytes));
    // Only the refusal is checked here; the wording of the error is left open.
    EXPECT_FALSE (PatternFile::read (binary).set.has_value());

    EXPECT_TRUE (PatternFile::read (folder.getChildFile ("missing.zabropat")).error.contains ("no such file"));
    folder.deleteRecursively();
}

// Writes one pattern three times over and reads the file back with JUCE's own MIDI reader, so that
// the file is judged by code other than the exporter. The pattern has three notes in four steps:
// an accented kick on step 0, a hat on step 1, which swing delays, and a snare on step 2, which it
// does not.
TEST (PatternMidiFile, ReadsBackAsType0WithTempoAndSwungDrumNotes)
{
    PatternSet set;
    set.tempo = 125.0;
    set.swing = 0.6;
    auto& pattern = set.patterns[2];
    pattern.length = 4;
    pattern.steps[Drum::kick][0] = Step::accent();
    pattern.steps[Drum::closedHat][1] = Step::on();
    pattern.steps[Drum::snare][2] = Step::on();

    const auto file = scratchFile ("export.mid");
    ASSERT_TRUE (file.getParentDirectory().createDirectory());
    // The arguments are the set, the pattern's index, here 2 for C, and the number of repeats.
    ASSERT_TRUE (PatternMidiFile::write (set, 2, 3, file));
    // No repeats means nothing to write, so the call must return false. It names the same file,
    // and the checks below still expect the three repeats, so the refused call must leave the
    // earlier export alone.
    EXPECT_FALSE (PatternMidiFile::write (set, 2, 0, file));

    juce::MidiFile midi;
    // Starts at a value that is no MIDI file type, so the check for 0 passes only if the reader
    // has set it.
    int type = -1;
    juce::FileInputStream stream (file);
    // true asks the reader to pair each note-on with its note-off; noteOffObject below depends on
    // that.
    ASSERT_TRUE (midi.readFrom (stream, true, &type));
    EXPECT_EQ (type, 0);
    EXPECT_EQ (midi.getTimeFormat(), 480);
    ASSERT_EQ (midi.getNumTracks(), 1);

    // Holds one note as read back, with times in ticks. endTick is -1 when a note has no note-off,
    // which then fails the check of its length.
    struct Heard { double tick; int key; int velocity; double endTick; };
    std::vector<Heard> notes;
    double tempo = 0.0;
    const auto& track = *midi.getTrack (0);
    for (const auto* event : track)
    {
        const auto& message = event->message;
        // The tempo event holds the time of a quarter note: at 125 beats a minute that is 0.48 s,
        // and 60 / 0.48 gives 125 again.
        if (message.isTempoMetaEvent())
            tempo = 60.0 / message.getTempoSecondsPerQuarterNote();
        if (message.isNoteOn())
        {
            // Channels count from 1 here, and 10 is the percussion channel of General MIDI.
            EXPECT_EQ (message.getChannel(), 10);
            notes.push_back ({ message.getTimeStamp(), message.getNoteNumber(), message.getVelocity(),
                               event->noteOffObject != nullptr ? event->noteOffObject->message.getTimeStamp() : -1.0 });
        }
    }

    EXPECT_NEAR (tempo, 125.0, 1.0e-3);
    // Three notes in each of three repeats. A wrong count must stop the test, since the loops
    // below index up to 8.
    ASSERT_EQ (notes.size(), 9u);
    // Step 1 of each repeat is late by (60 % - 50 %) of two 16ths: 24 ticks.
    const double firstRepeat[3][3] { { 0, 36, 127 }, { 120 + 24, 42, 100 }, { 240, 38, 100 } };
    // The columns of firstRepeat are tick, key and velocity. With 480 ticks to a quarter note a
    // 16th takes 120, so a pattern of four steps repeats every 480 ticks, and the delayed hat is
    // expected at 144, 624 and 1104.
    for (int repeat = 0; repeat < 3; ++repeat)
        for (int n = 0; n < 3; ++n)
        {
            const auto& heard = notes[static_cast<size_t> (3 * repeat + n)];
            EXPECT_EQ (heard.tick, firstRepeat[n][0] + repeat * 480);
            EXPECT_EQ (heard.key, static_cast<int> (firstRepeat[n][1]));
            EXPECT_EQ (heard.velocity, static_cast<int> (firstRepeat[n][2]));
            // Every note lasts 60 ticks, half a 16th, and a delayed one keeps that length because
            // its end moves with it.
            EXPECT_EQ (heard.endTick, heard.tick + 60);
        }
    file.getParentDirectory().deleteRecursively();
}

// Ticks are coarser than samples: with swing, each exported note lies within
// half a tick of the sample where the sequencer plays it.
TEST (PatternMidiFile, SwungNotesLieWithinHalfATickOfThePlayedOnes)
{
    PatternSet set;
    set.tempo = 133.0;
    set.swing = 0.67;
    auto& pattern = set.patterns[0];
    // With an odd length, every second repeat starts on an odd 16th. Exporter and sequencer must
    // therefore agree on which 16ths swing delays across the seam between repeats, not only inside
    // one pattern.
    pattern.length = 7;
    for (auto& step : pattern.steps[Drum::kick])
        step = Step::on();

    constexpr double rate = 48000.0;
    constexpr int repeats = 5;
    PatternBank bank;
    set.copyTo (bank);
    const LiveControls live;
    StepSequencer sequencer (bank, live);
    sequencer.prepare (rate);
    // The sequencer gets tempo and swing by calls of their own, from the same set that is exported
    // below. A value given to one side alone would make the two drift apart.
    sequencer.setTempo (set.tempo);
    sequencer.setSwing (set.swing);
    sequencer.setPlaying (true);

    std::vector<int> played;
    juce::MidiBuffer notes;
    notes.ensureSize (1024);
    // Runs until at least 5 * 7 = 35 notes have been heard. start is the sample at which the
    // current block begins, so adding the position inside the block gives a time counted from the
    // start of playing.
    for (int start = 0; played.size() < repeats * 7u; start += 256)
    {
        // The buffer is emptied before each block, so that the loop below counts the notes of this
        // block alone.
        notes.clear();
        sequencer.process ({}, FillSwitch {}, notes, 256);
        for (const auto event : notes)
            played.push_back (start + event.samplePosition);
    }
    // The last block may bring more notes than were asked for. The loop ends with at least 35, so
    // this can shorten the list but not pad it with zeros.
    played.resize (repeats * 7u);

    const auto exported = PatternMidiFile::sequence (set, 0, repeats);
    // Converts ticks to samples: 48000 * 60 / (133 * 480) is about 45.1 samples to a tick, so the
    // tolerance of half a tick is about 22.6 samples.
    const double samplesPerTick = rate * 60.0 / (set.tempo * PatternMidiFile::ticksPerQuarterNote);
    // Counts note-ons alone, since the exported sequence can hold other events between them. It
    // serves as the index of the played note that belongs to each exported one.
    size_t n = 0;
    for (const auto* event : exported)
        if (event->message.isNoteOn())
        {
            // Guards the index on the next line: an export with too many notes stops here and does
            // not read past the end of played.
            ASSERT_LT (n, played.size());
            EXPECT_LE (std::abs (event->message.getTimeStamp() * samplesPerTick - played[n]), 0.5 * samplesPerTick) << "step " << n;
            ++n;
        }
    // Catches an export with too few notes, which the loop by itself would accept.
    EXPECT_EQ (n, played.size());
}

TEST (PatternFile, ShippedExamplesLoadOneIsStraightAndOneNeedsVersion2)
{
    // The folder comes from a macro set by the build. The search does not go into subfolders and
    // takes only files with the pattern file's extension.
    const auto files = juce::File (ZABRO_PATTERNS_DIR).findChildFiles (juce::File::findFiles, false, juce::String ("*") + PatternFile::extension);
    // Stops the test if the folder is wrong or nearly empty.
    ASSERT_GE (files.size(), 4);

    bool anyStraight = false, anyVersion2 = false;
    for (const auto& file : files)
    {
        SCOPED_TRACE (file.getFileName());
        const auto result = PatternFile::read (file);
        ASSERT_TRUE (result.set.has_value()) << result.error;
        // 0.5 means that both 16ths of a pair are equally long, so nothing is delayed. It is exact
        // in binary, which allows the plain comparison.
        anyStraight = anyStraight || result.set->swing == 0.5;
        // Writing the set again shows whether it needs version 2. The number in the shipped file
        // would show only what the file declares.
        anyVersion2 = anyVersion2 || PatternFile::toText (*result.set).contains ("\"version\": 2,");

        bool anyStep = false;
        for (const auto& row : result.set->patterns[0].steps)
            for (const auto step : row)
                anyStep = anyStep || step != Step::off();
        EXPECT_TRUE (anyStep) << "pattern A is empty";
    }
    EXPECT_TRUE (anyStraight);
    EXPECT_TRUE (anyVersion2);
}

// A set that needs nothing of version 2 is written byte for byte as before
// (the fixture is the file version 1 was written as), so that readers of
// version 1 read it.
TEST (PatternFile, ASetThatNeedsNothingNewIsWrittenAsVersion1WasByteForByte)
{
    juce::MemoryBlock expected;
    // The bytes are loaded unconverted, so a difference in line breaks alone would fail the
    // comparison as well.
    ASSERT_TRUE (juce::File (ZABRO_UNIT_FIXTURES_DIR).getChildFile ("example-set-version-1.zabropat").loadFileAsData (expected));

    const auto file = scratchFile ("version-1.zabropat");
    ASSERT_TRUE (file.getParentDirectory().createDirectory());
    ASSERT_TRUE (PatternFile::write (exampleSet(), file));
    juce::MemoryBlock written;
    ASSERT_TRUE (file.loadFileAsData (written));
    EXPECT_TRUE (written == expected) << written.toString();

    // The text a state holds: the same, with the framework's line breaks.
    EXPECT_EQ (PatternFile::toText (exampleSet()).replace ("\r\n", "\n"), expected.toString());
    file.getParentDirectory().deleteRecursively();
}

// Any one thing that version 1 cannot hold makes the file version 2.
TEST (PatternFile, AnythingVersion1CannotHoldMakesTheFileVersion2)
{
    using Pattern = PatternSet::Pattern;
    // Each function makes one change to one pattern. A row length equal to the pattern's length
    // still counts as a change, because a row that follows its pattern holds the separate value
    // followsPattern; if it were written as version 1, the row would start to follow the pattern
    // again after loading.
    const std::pair<const char*, std::function<void (Pattern&)>> cases[] {
        { "a velocity of its own", [] (Pattern& p) { p.steps[Drum::kick][0] = Step::withVelocity (64); } },
        { "a chance", [] (Pattern& p) { p.steps[Drum::snare][1].chance = 50; } },
        { "a condition", [] (Pattern& p) { p.steps[Drum::clap][2].condition = StepCondition::fill(); } },
        { "a ratchet", [] (Pattern& p) { p.steps[Drum::closedHat][2].ratchet = 2; } },
        { "a nudge", [] (Pattern& p) { p.steps[Drum::openHat][1].nudge = -1; } },
        { "an off step that keeps a chance", [] (Pattern& p) { p.steps[Drum::kick][0].chance = 10; } },
        { "a row's own length, even the pattern's", [] (Pattern& p) { p.rowLengths[Drum::tom] = p.length; } },
        { "a pattern of 17 steps", [] (Pattern& p) { p.length = 17; } },
        { "a seed", [] (Pattern& p) { p.seed = 1; } },
        { "a step past the 16th", [] (Pattern& p) { p.steps[Drum::rim][16] = Step::on(); } },
        { "an off step past the 16th that keeps a nudge", [] (Pattern& p) { p.steps[Drum::rim][40].nudge = 3; } },
    };

    // Shows that the unchanged set is written as version 1, so that version 2 in the loop can come
    // only from the one change made there.
    ASSERT_TRUE (PatternFile::toText (exampleSet()).contains ("\"version\": 1,"));
    for (const auto& [what, change] : cases)
    {
        SCOPED_TRACE (what);
        // A fresh set for each case, or the first change would keep all later cases at version 2.
        auto set = exampleSet();
        change (set.patterns[5]);
        const auto text = PatternFile::toText (set);
        EXPECT_TRUE (text.contains ("\"version\": 2,"));
        const auto read = PatternFile::fromText (text);
        ASSERT_TRUE (read.set.has_value()) << read.error;
        // Declaring version 2 is not enough: the change itself must also survive being written and
        // read.
        EXPECT_TRUE (*read.set == set);
    }
}

// A song makes the file version 2 whatever its patterns: after them, an entry
// a line, with LOOP beside it. A file that leaves LOOP out loops.
TEST (PatternFile, ASongIsWrittenAsVersion2AnEntryALineAndLoopsUnlessToldNot)
{
    auto set = exampleSet();
    // Patterns are numbers from 0 in memory and letters in the file: 0, 2 and 7 are written as A,
    // C and H. The last entry uses the highest number of repeats, which is 16.
    set.song = { { 0, 4 }, { 2, 1 }, { 7, Song::maximumRepeats } };
    const auto text = PatternFile::toText (set).replace ("\r\n", "\n");
    EXPECT_TRUE (text.contains ("\"version\": 2,"));
    // The end of the text is compared literally, down to spaces and line breaks, so any change of
    // layout shows here. songLoop is written even when it is true, although a reader would assume
    // that value.
    EXPECT_TRUE (text.endsWith ("  ],\n"
                                "  \"song\": [\n"
                                "    {\"pattern\": \"A\", \"repeats\": 4},\n"
                                "    {\"pattern\": \"C\", \"repeats\": 1},\n"
                                "    {\"pattern\": \"H\", \"repeats\": 16}\n"
                                "  ],\n"
                                "  \"songLoop\": true\n"
                                "}\n")) << text;
    const auto read = PatternFile::fromText (text);
    ASSERT_TRUE (read.set.has_value()) << read.error;
    EXPECT_TRUE (*read.set == set);

    set.songLoop = false;
    const auto withLoopOff = PatternFile::toText (set).replace ("\r\n", "\n");
    // As with the other replacements, the piece must be there, or the next line would read a
    // document that still says false.
    ASSERT_TRUE (withLoopOff.contains (",\n  \"songLoop\": false"));
    // The comma before songLoop is removed with it, since a comma left before the closing brace
    // would be invalid JSON.
    const auto withoutLoop = PatternFile::fromText (withLoopOff.replace (",\n  \"songLoop\": false", ""));
    ASSERT_TRUE (withoutLoop.set.has_value()) << withoutLoop.error;
    EXPECT_TRUE (withoutLoop.set->song == set.song);
    // The set had LOOP off, so true can come only from the reader's default.
    EXPECT_TRUE (withoutLoop.set->songLoop);
}

// A row is written as text where it needs no more, else as an object, on one
// line, with the lists in which some step differs from the default; its steps
// run as far as it plays or any step holds something. Here in a pattern of 4.
TEST (PatternFileRow, Version2WritesWhatARowNeedsAndNoMore)
{
    using Steps = PatternFileRow::Steps;
    using PatternExamples::stepWith;
    // Each function edits an empty row and its length, and the text is the JSON expected for it.
    // In a velocity list, 0 means that the character already says the velocity: 64, 1, an accent
    // and an off step give xxX. with [64, 1, 0, 0]. The text grows as far as needed: a step at
    // index 6 makes it seven characters in a pattern of 4, and an off step at index 5 with a nudge
    // makes it six. A row shortened to 2 with a step at index 3 still writes four.
    const struct { const char* what; std::function<void (Steps&, int&)> row; const char* written; } cases[] {
        { "no step", [] (Steps&, int&) {}, "\"....\"" },
        { "plain steps", [] (Steps& s, int&) { s[0] = Step::on(); s[3] = Step::accent(); }, "\"x..X\"" },
        { "a plain step past the pattern's length", [] (Steps& s, int&) { s[6] = Step::on(); }, "\"......x\"" },
        { "velocities", [] (Steps& s, int&) { s[0] = Step::withVelocity (64); s[1] = Step::withVelocity (1); s[2] = Step::accent(); },
          "{\"steps\": \"xxX.\", \"velocity\": [64, 1, 0, 0]}" },
        { "an off step that keeps its chance and ratchet", [] (Steps& s, int&) { s[1].chance = 50; s[1].ratchet = 3; },
          "{\"steps\": \"....\", \"chance\": [100, 50, 100, 100], \"ratchet\": [1, 3, 1, 1]}" },
        { "conditions", [] (Steps& s, int&) { s[0] = stepWith (100, 100, StepCondition::cycle (3, 4), 1, 0);
                                               s[1] = stepWith (100, 100, StepCondition::fill(), 1, 0);
                                               s[2] = stepWith (100, 100, StepCondition::withoutFill(), 1, 0); },
          "{\"steps\": \"xxx.\", \"condition\": [\"3:4\", \"FILL\", \"!FILL\", \"\"]}" },
        { "nudges", [] (Steps& s, int&) { s[0] = stepWith (100, 100, {}, 1, -12); s[3] = stepWith (127, 100, {}, 1, 12); },
          "{\"steps\": \"x..X\", \"nudge\": [-12, 0, 0, 12]}" },
        { "a length of its own, longer", [] (Steps& s, int& length) { s[0] = Step::on(); length = 6; }, "{\"steps\": \"x.....\", \"length\": 6}" },
        { "a length of its own, shorter, a step kept past it", [] (Steps& s, int& length) { s[3] = Step::on(); length = 2; },
          "{\"steps\": \"...x\", \"length\": 2}" },
        { "an off step past the length that keeps a nudge", [] (Steps& s, int&) { s[5].nudge = 3; },
          "{\"steps\": \"......\", \"nudge\": [0, 0, 0, 0, 0, 3]}" },
        { "every list, in order", [] (Steps& s, int&) { s[0] = stepWith (64, 50, StepCondition::fill(), 2, 1); },
          "{\"steps\": \"x...\", \"velocity\": [64, 0, 0, 0], \"chance\": [50, 100, 100, 100], \"condition\": [\"FILL\", \"\", \"\", \"\"], "
          "\"ratchet\": [2, 1, 1, 1], \"nudge\": [1, 0, 0, 0]}" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Steps steps {};
        // The row follows its pattern unless the case sets a length, and toVersion2 then leaves
        // the length out.
        int rowLength = PatternBank::followsPattern;
        c.row (steps, rowLength);
        // 4 is the length of the pattern, which decides how far a row runs when it has no length
        // of its own.
        const auto written = PatternFileRow::toVersion2 (steps, rowLength, 4);
        EXPECT_EQ (juce::JSON::toString (written), c.written);

        Steps read;
        // -1 is not a length any case uses, so the comparison below fails if read does not set it.
        int readLength = -1;
        // read returns its error as text and hands back steps and length through its last two
        // arguments. The 2 is the version whose rules apply.
        EXPECT_EQ (PatternFileRow::read (written, 2, "kick", read, readLength), "");
        EXPECT_TRUE (read == steps);
        EXPECT_EQ (readLength, rowLength);
    }
}

// What version 2 reads beyond what it writes: text rows of 1 to 64 steps, the
// steps past a row's text off, a character's velocity given again, whole
// numbers written as decimals, and an off step that stays off whatever its
// velocity says.
TEST (PatternFile, Version2ReadsEveryFormOfARow)
{
    using PatternExamples::stepWith;
    // 32 pairs give a row of exactly 64 steps, the longest allowed.
    const auto alternating = juce::String::repeatedString ("x.", 32);
    // An empty list of steps stands for the alternating row, which is built in the loop. Where a
    // velocity and its character disagree, the number wins: 127 on an x reads as an accent and 100
    // on an X as a plain step. For an off step the character wins, so its velocity of 90 is
    // dropped while its chance of 5 is kept. The last case writes 64, 50 and -10 as 64.0, 5e1 and
    // -1E1.
    const struct { const char* what; juce::String row; std::vector<Step> steps; int rowLength; } cases[] {
        { "one step", "\"X\"", { Step::accent() }, PatternBank::followsPattern },
        { "64 steps", "\"" + alternating + "\"", {}, PatternBank::followsPattern },
        { "an object of steps alone", "{\"steps\": \"x.x\"}", { Step::on(), Step::off(), Step::on() }, PatternBank::followsPattern },
        { "velocities that the characters say", "{\"steps\": \"xX\", \"velocity\": [127, 100]}", { Step::accent(), Step::on() }, PatternBank::followsPattern },
        { "an off step given a velocity", "{\"steps\": \"..\", \"velocity\": [90, 0], \"chance\": [5, 100]}",
          { stepWith (0, 5, {}, 1, 0), Step::off() }, PatternBank::followsPattern },
        { "whole numbers as decimals", "{\"steps\": \"x\", \"length\": 64.0, \"chance\": [5e1], \"nudge\": [-1E1]}",
          { stepWith (100, 50, {}, 1, -10) }, 64 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto read = PatternFile::fromText (version2WithKick (c.row));
        ASSERT_TRUE (read.set.has_value()) << read.error;
        const auto& kick = read.set->patterns[0].steps[Drum::kick];
        auto expected = c.steps;
        // Builds what the alternating row should give: on at even indices, off at odd ones.
        if (expected.empty())
            for (int index = 0; index < PatternBank::maxLength; ++index)
                expected.push_back (index % 2 == 0 ? Step::on() : Step::off());
        // The expected row is filled up to 64 steps, so the comparison also covers the steps after
        // the end of the text and would notice one left on there.
        expected.resize (PatternBank::maxLength, Step::off());
        EXPECT_TRUE (std::equal (expected.begin(), expected.end(), kick.begin()));
        EXPECT_EQ (read.set->patterns[0].rowLengths[Drum::kick], c.rowLength);
    }
}

// Unlike the test of version 1 files, which looks for a fragment, this one compares the whole
// message. Anyone rewording an error must change it here too. The messages name the pattern, the
// row and the entry, and count steps and song entries from 1, so the step at index 1 is called
// step 2.
TEST (PatternFile, BadVersion2FilesAreRefusedWithOneLineThatSaysWhatIsWrong)
{
    const auto rowError = "pattern A: kick must be 1 to 64 steps of '.', 'x' or 'X', or an object of them";
    const auto stepsError = "pattern A: kick: steps must be 1 to 64 of '.', 'x' or 'X'";
    const auto lengthError = "pattern A: kick: length must be a whole number from 1 to 64";
    const auto velocityError = "pattern A: kick: velocity of step 2 must be a whole number from 0 to 127";
    const auto conditionError = "pattern A: kick: condition of step 1 must be \"\", \"A:B\" (B from 2 to 8, A from 1 to B), \"FILL\" or \"!FILL\"";
    const auto seedError = "pattern A: seed must be a whole number from 0 to 65535";
    const auto songError = "song must be a list of 1 to 64 entries";
    const auto songPatternError = "song entry 1: pattern must be one letter from \"A\" to \"H\"";
    const auto repeatsError = "song entry 2: repeats must be a whole number from 1 to 16";
    const auto loopError = "songLoop must be true or false";

    // Passing the plain row back in gives an undamaged document of version 2, the base for damage
    // outside the kick row.
    const auto version2 = version2WithKick ("\"................\"");
    const auto version1 = PatternFile::toText (exampleSet());
    // Takes the document as an argument because the cases damage texts of both versions. The first
    // occurrence is again the one in pattern A.
    const auto replaced = [] (const juce::String& text, const char* from, const juce::String& to)
    {
        EXPECT_TRUE (text.contains (from)) << from;
        return text.replaceFirstOccurrenceOf (from, to);
    };
    // The document of version 2 with entries of its own beside the patterns.
    const auto version2With = [&] (const juce::String& entries) { return replaced (version2, "\"version\": 2,", "\"version\": 2, " + entries + ","); };
    const auto withSong = [&] (const juce::String& list) { return version2With ("\"song\": " + list); };
    // The first entry is good and only the second is damaged, so the error must name entry 2. This
    // shows that the reader goes on past the first entry and counts as it does.
    const auto withSecondRepeats = [&] (const juce::String& repeats)
    {
        return withSong ("[{\"pattern\": \"A\", \"repeats\": 1}, {\"pattern\": \"B\", \"repeats\": " + repeats + "}]");
    };
    // Makes a list of any number of good entries. 65 goes one past the limit; 63, with its closing
    // bracket cut off and a bad entry added, puts the damage in the 64th, the last one allowed.
    const auto entries = [] (int count)
    {
        juce::StringArray list;
        for (int n = 0; n < count; ++n)
            list.add ("{\"pattern\": \"C\", \"repeats\": 2}");
        return "[" + list.joinIntoString (", ") + "]";
    };

    // Numbers are tried just outside their limits: 65 steps, chances 0 and 101, nudges 13 and -13.
    // Types are strict, so "64" and true are not numbers, 1 is not a boolean, and null does not
    // count as an entry left out. A velocity of 128 is refused even on an off step, where a valid
    // one would be ignored. The last cases, and those on seeds and rows, check that features of
    // version 2 are errors in a file that declares version 1, so the declared version decides what
    // may appear.
    const struct { const char* what; juce::String text; juce::String says; } cases[] {
        { "a row of 65 steps", version2WithKick ("\"" + juce::String::repeatedString (".", 65) + "\""), rowError },
        { "an empty row", version2WithKick ("\"\""), rowError },
        { "a row that is a number", version2WithKick ("16"), rowError },
        { "a row that is a list", version2WithKick ("[\"x\"]"), rowError },
        { "steps of another character", version2WithKick ("{\"steps\": \"x-x\"}"), stepsError },
        { "steps of 65", version2WithKick ("{\"steps\": \"" + juce::String::repeatedString ("x", 65) + "\"}"), stepsError },
        { "no steps", version2WithKick ("{\"length\": 4}"), stepsError },
        { "a row's length 0", version2WithKick ("{\"steps\": \"x\", \"length\": 0}"), lengthError },
        { "a row's length 65", version2WithKick ("{\"steps\": \"x\", \"length\": 65}"), lengthError },
        { "a row's length with a fraction", version2WithKick ("{\"steps\": \"x\", \"length\": 12.5}"), lengthError },
        { "a row's length as text", version2WithKick ("{\"steps\": \"x\", \"length\": \"12\"}"), lengthError },
        { "a row's length null", version2WithKick ("{\"steps\": \"x\", \"length\": null}"), lengthError },
        { "a list shorter than the steps", version2WithKick ("{\"steps\": \"x.\", \"velocity\": [0]}"),
          "pattern A: kick: velocity must be a list as long as its steps (2)" },
        { "a list longer than the steps", version2WithKick ("{\"steps\": \"x.\", \"nudge\": [0, 0, 0]}"),
          "pattern A: kick: nudge must be a list as long as its steps (2)" },
        { "a number for a list", version2WithKick ("{\"steps\": \"x\", \"chance\": 50}"), "pattern A: kick: chance must be a list as long as its steps (1)" },
        { "velocity 128, on an off step", version2WithKick ("{\"steps\": \"x.\", \"velocity\": [0, 128]}"), velocityError },
        { "velocity -1", version2WithKick ("{\"steps\": \"xx\", \"velocity\": [0, -1]}"), velocityError },
        { "velocity with a fraction", version2WithKick ("{\"steps\": \"xx\", \"velocity\": [0, 64.5]}"), velocityError },
        { "velocity as text", version2WithKick ("{\"steps\": \"xx\", \"velocity\": [0, \"64\"]}"), velocityError },
        { "velocity true", version2WithKick ("{\"steps\": \"xx\", \"velocity\": [0, true]}"), velocityError },
        { "chance 0", version2WithKick ("{\"steps\": \"x\", \"chance\": [0]}"), "pattern A: kick: chance of step 1 must be a whole number from 1 to 100" },
        { "chance 101", version2WithKick ("{\"steps\": \"x\", \"chance\": [101]}"), "pattern A: kick: chance of step 1 must be a whole number from 1 to 100" },
        { "condition 5:4", version2WithKick ("{\"steps\": \"x\", \"condition\": [\"5:4\"]}"), conditionError },
        { "condition 1:1", version2WithKick ("{\"steps\": \"x\", \"condition\": [\"1:1\"]}"), conditionError },
        { "condition 0:2", version2WithKick ("{\"steps\": \"x\", \"condition\": [\"0:2\"]}"), conditionError },
        { "condition 1:9", version2WithKick ("{\"steps\": \"x\", \"condition\": [\"1:9\"]}"), conditionError },
        { "condition 1:2 with a space", version2WithKick ("{\"steps\": \"x\", \"condition\": [\"1: 2\"]}"), conditionError },
        { "condition fill in lower case", version2WithKick ("{\"steps\": \"x\", \"condition\": [\"fill\"]}"), conditionError },
        { "condition as a number", version2WithKick ("{\"steps\": \"x\", \"condition\": [0]}"), conditionError },
        { "ratchet 0", version2WithKick ("{\"steps\": \"x\", \"ratchet\": [0]}"), "pattern A: kick: ratchet of step 1 must be a whole number from 1 to 4" },
        { "ratchet 5", version2WithKick ("{\"steps\": \"x\", \"ratchet\": [5]}"), "pattern A: kick: ratchet of step 1 must be a whole number from 1 to 4" },
        { "nudge 13", version2WithKick ("{\"steps\": \"x\", \"nudge\": [13]}"), "pattern A: kick: nudge of step 1 must be a whole number from -12 to 12" },
        { "nudge -13", version2WithKick ("{\"steps\": \"x\", \"nudge\": [-13]}"), "pattern A: kick: nudge of step 1 must be a whole number from -12 to 12" },
        { "an unknown entry in a row", version2WithKick ("{\"steps\": \"x\", \"accent\": [1]}"), "pattern A: kick: unknown entry \"accent\"" },
        { "a list nested deeper", version2WithKick ("{\"steps\": \"x\", \"velocity\": [[0]]}"), "not an OSK ZABRO pattern file (nested too deeply)" },
        { "a pattern of 65 steps", replaced (version2, "\"length\": 16", "\"length\": 65"), "pattern A: length must be a whole number from 1 to 64" },
        { "a seed of -1", replaced (version2, "\"length\": 16,", "\"length\": 16, \"seed\": -1,"), seedError },
        { "a seed of 65536", replaced (version2, "\"length\": 16,", "\"length\": 16, \"seed\": 65536,"), seedError },
        { "a seed with a fraction", replaced (version2, "\"length\": 16,", "\"length\": 16, \"seed\": 1.5,"), seedError },
        { "a seed as text", replaced (version2, "\"length\": 16,", "\"length\": 16, \"seed\": \"7\","), seedError },
        { "version 3", replaced (version2, "\"version\": 2", "\"version\": 3"),
          "the pattern file's version 3 is newer than this version of OSK ZABRO reads (2)" },
        { "a seed in version 1", replaced (version1, "\"length\": 16,", "\"length\": 16, \"seed\": 1,"), "pattern A: unknown entry \"seed\"" },
        { "a row object in version 1", replaced (version1, "\"kick\": \".xX.xX.xX.xX.xX.\"", "\"kick\": {\"steps\": \".xX.xX.xX.xX.xX.\"}"),
          "pattern A: kick must be 16 steps of '.', 'x' or 'X'" },
        { "a row of 64 steps in version 1", replaced (version1, "\"kick\": \".xX.xX.xX.xX.xX.\"", "\"kick\": \"" + juce::String::repeatedString ("x", 64) + "\""),
          "pattern A: kick must be 16 steps of '.', 'x' or 'X'" },
        { "a pattern of 64 steps in version 1", replaced (version1, "\"length\": 16", "\"length\": 64"), "pattern A: length must be a whole number from 1 to 16" },
        { "a song that is an entry, not a list", withSong ("{\"pattern\": \"A\", \"repeats\": 1}"), songError },
        { "a song of no entries", withSong ("[]"), songError },
        { "a song of 65 entries", withSong (entries (65)), songError },
        { "a song null", withSong ("null"), songError },
        { "a song entry that is a letter", withSong ("[\"A\"]"), "song entry 1: expected an object" },
        { "a song entry without its pattern", withSong ("[{\"repeats\": 2}]"), songPatternError },
        { "a song entry of pattern I", withSong ("[{\"pattern\": \"I\", \"repeats\": 2}]"), songPatternError },
        { "a song entry's pattern in lower case", withSong ("[{\"pattern\": \"a\", \"repeats\": 2}]"), songPatternError },
        { "a song entry's pattern of two letters", withSong ("[{\"pattern\": \"AB\", \"repeats\": 2}]"), songPatternError },
        { "a song entry's pattern as its number", withSong ("[{\"pattern\": 0, \"repeats\": 2}]"), songPatternError },
        { "a song entry without its repeats", withSong ("[{\"pattern\": \"A\", \"repeats\": 1}, {\"pattern\": \"B\"}]"), repeatsError },
        { "repeats 0", withSecondRepeats ("0"), repeatsError },
        { "repeats 17", withSecondRepeats ("17"), repeatsError },
        { "repeats with a fraction", withSecondRepeats ("2.5"), repeatsError },
        { "repeats as text", withSecondRepeats ("\"4\""), repeatsError },
        { "repeats true", withSecondRepeats ("true"), repeatsError },
        { "an unknown entry in a song entry", withSong ("[{\"pattern\": \"A\", \"repeats\": 1, \"mute\": true}]"), "song entry 1: unknown entry \"mute\"" },
        { "the 64th entry damaged", withSong (entries (63).dropLastCharacters (1) + ", {\"pattern\": \"C\", \"repeats\": -2}]"),
          "song entry 64: repeats must be a whole number from 1 to 16" },
        { "songLoop as a number", version2With ("\"song\": " + entries (1) + ", \"songLoop\": 1"), loopError },
        { "songLoop as text", version2With ("\"song\": " + entries (1) + ", \"songLoop\": \"true\""), loopError },
        { "songLoop null", version2With ("\"song\": " + entries (1) + ", \"songLoop\": null"), loopError },
        { "songLoop without a song", version2With ("\"songLoop\": false"), "songLoop is given, but the file has no song" },
        { "a song in version 1", replaced (version1, "\"version\": 1,", "\"version\": 1, \"song\": " + entries (1) + ","), "unknown entry \"song\"" },
        { "songLoop in version 1", replaced (version1, "\"version\": 1,", "\"version\": 1, \"songLoop\": true,"), "unknown entry \"songLoop\"" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto result = PatternFile::fromText (c.text);
        EXPECT_FALSE (result.set.has_value());
        // The exact comparison also ensures that one error is reported and nothing is added to it.
        EXPECT_EQ (result.error, c.says);
    }
}
