#include "state/PatternFile.h"
#include "state/PatternMidiFile.h"
#include "seq/StepSequencer.h"

#include <gtest/gtest.h>

namespace
{
    using Step = PatternBank::Step;

    // Every pattern different: lengths, on and accented steps in every row.
    PatternSet exampleSet()
    {
        PatternSet set;
        set.tempo = 97.5;
        set.swing = 0.625;
        for (int p = 0; p < PatternBank::numPatterns; ++p)
        {
            auto& pattern = set.patterns[static_cast<size_t> (p)];
            pattern.length = 16 - 2 * p;
            for (int voice = 0; voice < Drum::numVoices; ++voice)
                for (int index = 0; index < PatternBank::defaultLength; ++index)
                    pattern.steps[static_cast<size_t> (voice)][static_cast<size_t> (index)] = std::array { Step::off(), Step::on(), Step::accent() }[static_cast<size_t> ((index + voice + p) % 3)];
        }
        return set;
    }

    juce::File scratchFile (const char* name)
    {
        return juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("zabro-pattern-tests").getChildFile (name);
    }
}

TEST (PatternFile, SetsSurviveTheTextAndTheFile)
{
    const auto set = exampleSet();
    const auto fromText = PatternFile::fromText (PatternFile::toText (set));
    ASSERT_TRUE (fromText.set.has_value()) << fromText.error;
    EXPECT_TRUE (*fromText.set == set);

    const auto file = scratchFile ("round-trip.zabropat");
    ASSERT_TRUE (file.getParentDirectory().createDirectory());
    ASSERT_TRUE (PatternFile::write (set, file));
    const auto fromFile = PatternFile::read (file);
    ASSERT_TRUE (fromFile.set.has_value()) << fromFile.error;
    EXPECT_TRUE (*fromFile.set == set);

    // A bank takes a set whole and gives back the same.
    PatternBank bank;
    set.copyTo (bank);
    EXPECT_TRUE (PatternSet::of (bank, set.tempo, set.swing) == set);
    file.getParentDirectory().deleteRecursively();
}

TEST (PatternFile, NumbersWithExponentsLoad)
{
    const auto good = PatternFile::toText (exampleSet());
    ASSERT_TRUE (good.contains ("\"tempo\": 97.5") && good.contains ("\"swing\": 62.5"));
    const auto text = good.replace ("\"tempo\": 97.5", "\"tempo\": 9.75E+1").replace ("\"swing\": 62.5", "\"swing\": 625e-1");

    const auto result = PatternFile::fromText (text);
    ASSERT_TRUE (result.set.has_value()) << result.error;
    EXPECT_DOUBLE_EQ (result.set->tempo, 97.5);
    EXPECT_DOUBLE_EQ (result.set->swing, 0.625);
}

TEST (PatternFile, BadFilesAreRefusedWithOneLine)
{
    const auto good = PatternFile::toText (exampleSet());
    const auto replaced = [&good] (const char* from, const char* to)
    {
        EXPECT_TRUE (good.contains (from)) << from;
        return good.replaceFirstOccurrenceOf (from, to);
    };

    const struct { const char* name; juce::String text; const char* says; } cases[] {
        { "empty", "", "not an OSK ZABRO pattern file" },
        { "not JSON", "kick: x...", "not an OSK ZABRO pattern file" },
        { "truncated", good.substring (0, good.length() / 2), "not an OSK ZABRO pattern file" },
        { "a list", "[1, 2, 3]", "not an OSK ZABRO pattern file" },
        { "foreign JSON", "{ \"name\": \"song\", \"tracks\": [] }", "not an OSK ZABRO pattern file" },
        { "nested deeply", juce::String::repeatedString ("[", 100000) + juce::String::repeatedString ("]", 100000), "nested too deeply" },
        { "newer version", replaced ("\"version\": 1", "\"version\": 2"), "newer" },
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
        EXPECT_FALSE (result.error.containsChar ('\n')) << result.error;
    }
}

TEST (PatternFile, OversizedUnreadableAndMissingFilesAreRefused)
{
    const auto folder = scratchFile ("bad");
    ASSERT_TRUE (folder.createDirectory());

    const auto large = folder.getChildFile ("large.zabropat");
    ASSERT_TRUE (large.replaceWithText (juce::String::repeatedString (" ", static_cast<int> (PatternFile::maximumBytes) + 1)));
    EXPECT_TRUE (PatternFile::read (large).error.contains ("larger"));

    const auto binary = folder.getChildFile ("binary.zabropat");
    const unsigned char bytes[] { 0xff, 0xfe, 0x00, 0x7b, 0x80 };
    ASSERT_TRUE (binary.replaceWithData (bytes, sizeof bytes));
    EXPECT_FALSE (PatternFile::read (binary).set.has_value());

    EXPECT_TRUE (PatternFile::read (folder.getChildFile ("missing.zabropat")).error.contains ("no such file"));
    folder.deleteRecursively();
}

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
    ASSERT_TRUE (PatternMidiFile::write (set, 2, 3, file));
    EXPECT_FALSE (PatternMidiFile::write (set, 2, 0, file));

    juce::MidiFile midi;
    int type = -1;
    juce::FileInputStream stream (file);
    ASSERT_TRUE (midi.readFrom (stream, true, &type));
    EXPECT_EQ (type, 0);
    EXPECT_EQ (midi.getTimeFormat(), 480);
    ASSERT_EQ (midi.getNumTracks(), 1);

    struct Heard { double tick; int key; int velocity; double endTick; };
    std::vector<Heard> notes;
    double tempo = 0.0;
    const auto& track = *midi.getTrack (0);
    for (const auto* event : track)
    {
        const auto& message = event->message;
        if (message.isTempoMetaEvent())
            tempo = 60.0 / message.getTempoSecondsPerQuarterNote();
        if (message.isNoteOn())
        {
            EXPECT_EQ (message.getChannel(), 10);
            notes.push_back ({ message.getTimeStamp(), message.getNoteNumber(), message.getVelocity(),
                               event->noteOffObject != nullptr ? event->noteOffObject->message.getTimeStamp() : -1.0 });
        }
    }

    EXPECT_NEAR (tempo, 125.0, 1.0e-3);
    ASSERT_EQ (notes.size(), 9u);
    // Step 1 of each repeat is late by (60 % - 50 %) of two 16ths: 24 ticks.
    const double firstRepeat[3][3] { { 0, 36, 127 }, { 120 + 24, 42, 100 }, { 240, 38, 100 } };
    for (int repeat = 0; repeat < 3; ++repeat)
        for (int n = 0; n < 3; ++n)
        {
            const auto& heard = notes[static_cast<size_t> (3 * repeat + n)];
            EXPECT_EQ (heard.tick, firstRepeat[n][0] + repeat * 480);
            EXPECT_EQ (heard.key, static_cast<int> (firstRepeat[n][1]));
            EXPECT_EQ (heard.velocity, static_cast<int> (firstRepeat[n][2]));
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
    sequencer.setTempo (set.tempo);
    sequencer.setSwing (set.swing);
    sequencer.setPlaying (true);

    std::vector<int> played;
    juce::MidiBuffer notes;
    notes.ensureSize (1024);
    for (int start = 0; played.size() < repeats * 7u; start += 256)
    {
        notes.clear();
        sequencer.process ({}, FillSwitch {}, notes, 256);
        for (const auto event : notes)
            played.push_back (start + event.samplePosition);
    }
    played.resize (repeats * 7u);

    const auto exported = PatternMidiFile::sequence (set, 0, repeats);
    const double samplesPerTick = rate * 60.0 / (set.tempo * PatternMidiFile::ticksPerQuarterNote);
    size_t n = 0;
    for (const auto* event : exported)
        if (event->message.isNoteOn())
        {
            ASSERT_LT (n, played.size());
            EXPECT_LE (std::abs (event->message.getTimeStamp() * samplesPerTick - played[n]), 0.5 * samplesPerTick) << "step " << n;
            ++n;
        }
    EXPECT_EQ (n, played.size());
}

TEST (PatternFile, ShippedExamplesLoadAndOneIsStraight)
{
    const auto files = juce::File (ZABRO_PATTERNS_DIR).findChildFiles (juce::File::findFiles, false, juce::String ("*") + PatternFile::extension);
    ASSERT_GE (files.size(), 3);

    bool anyStraight = false;
    for (const auto& file : files)
    {
        SCOPED_TRACE (file.getFileName());
        const auto result = PatternFile::read (file);
        ASSERT_TRUE (result.set.has_value()) << result.error;
        anyStraight = anyStraight || result.set->swing == 0.5;

        bool anyStep = false;
        for (const auto& row : result.set->patterns[0].steps)
            for (const auto step : row)
                anyStep = anyStep || step != Step::off();
        EXPECT_TRUE (anyStep) << "pattern A is empty";
    }
    EXPECT_TRUE (anyStraight);
}
