/*
 * Runs the built command line renderer as a child process and judges it from outside, by its exit
 * code, its messages and the files it leaves. Each test gets a temporary directory of its own,
 * which is the tool's working directory, so arguments can be plain file names. Helpers write the
 * MIDI files, patterns and kits that go in and read the WAV files that come out. Many tests render
 * the same music in two ways and demand equal samples; a peak or length check beside the
 * comparison keeps two silent or empty renders from passing.
 */
#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_graphics/juce_graphics.h>

#include "../../../tests/support/TemporaryHome.h"
#include "Params.h"
#include "midi/MidiTargets.h"
#include "state/BindingDefaults.h"
#include "state/KitFile.h"
#include "state/PatternFile.h"

#include <gtest/gtest.h>

#include <map>

namespace
{
    // What one run of the tool left behind. The exit code is -1 when the process could not be
    // started, with the reason in output.
    struct RunResult
    {
        int exitCode;
        juce::String output;  // stderr, or stdout when asked for
    };

    // Captures one stream only, stderr unless told otherwise, so that a successful run can be
    // checked for having reported nothing there. The arguments go over as an array, which keeps a
    // name with a space such as "Deep Sub" in one piece.
    RunResult runRender (const juce::File& directory, const juce::StringArray& arguments, bool readStandardOutput = false)
    {
        juce::StringArray command { ZABRO_RENDER_PATH };
        command.addArray (arguments);

        // The tool resolves relative paths against its working directory.
        const auto previous = juce::File::getCurrentWorkingDirectory();
        // The working directory belongs to the whole test process and the child inherits it at
        // start, so it is changed just around start() and put back even if starting fails.
        directory.setAsCurrentWorkingDirectory();
        juce::ChildProcess process;
        const auto started = process.start (command, readStandardOutput ? juce::ChildProcess::wantStdOut
                                                                         : juce::ChildProcess::wantStdErr);
        previous.setAsCurrentWorkingDirectory();

        if (! started)
            return { -1, "could not start " ZABRO_RENDER_PATH };

        // Reading comes before waiting: it drains the pipe until the child closes it, so a long
        // message cannot fill the pipe and block the child while the test waits for it to end.
        const auto output = process.readAllProcessOutput();
        process.waitForProcessToFinish (120000);
        return { static_cast<int> (process.getExitCode()), output };
    }

    // A WAV file read into memory. The defaults stand for a file that could not be read as WAV:
    // rate 0 and no samples, which fails a caller's check of length or peak.
    struct Wav
    {
        double sampleRate = 0;
        int bitsPerSample = 0;
        bool isFloat = false;
        juce::AudioBuffer<float> samples;
    };

    Wav readWav (const juce::File& file)
    {
        // The reader takes over the stream, hence release(). The true has the format delete the
        // stream if it cannot open it as WAV.
        std::unique_ptr<juce::AudioFormatReader> reader (
            juce::WavAudioFormat().createReaderFor (file.createInputStream().release(), true));
        if (reader == nullptr)
            return {};

        Wav wav { reader->sampleRate, static_cast<int> (reader->bitsPerSample), reader->usesFloatingPointData, {} };
        // read() fills the buffer but does not size it, so the size must be set first. Integer
        // samples arrive as floats in the range -1 to 1.
        wav.samples.setSize (static_cast<int> (reader->numChannels), static_cast<int> (reader->lengthInSamples));
        reader->read (&wav.samples, 0, wav.samples.getNumSamples(), 0, true, true);
        return wav;
    }

    // The largest absolute sample over all channels from start up to, but not including, end. At
    // 44100 Hz, 9 * 44100 to 10 * 44100 is the tenth second. The range must lie within the buffer.
    float peak (const juce::AudioBuffer<float>& buffer, int start, int end)
    {
        float result = 0.0f;
        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
            result = juce::jmax (result, buffer.getMagnitude (channel, start, end - start));
        return result;
    }

    // Largest difference between a[i] and scale × b[i] from sample `start` on.
    float largestDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int start = 0, float scale = 1.0f)
    {
        // Buffers of different shape count as infinitely far apart, which fails every check for
        // equality or for a small difference. Two empty buffers differ by 0, so a check for
        // equality needs a length or peak check beside it.
        if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
            return std::numeric_limits<float>::infinity();

        float result = 0.0f;
        for (int channel = 0; channel < a.getNumChannels(); ++channel)
            for (int i = start; i < a.getNumSamples(); ++i)
                result = juce::jmax (result, std::abs (a.getSample (channel, i) - scale * b.getSample (channel, i)));
        return result;
    }

    // How many samples differ between a and b; every sample when their shapes differ.
    int differingSamples (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
    {
        // Compares exactly, without a tolerance. For different shapes the larger sample count is
        // returned, so 2 channels of 100 samples against 1 channel of 150 give 200.
        if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
            return std::max (a.getNumChannels() * a.getNumSamples(), b.getNumChannels() * b.getNumSamples());

        int result = 0;
        for (int channel = 0; channel < a.getNumChannels(); ++channel)
            for (int i = 0; i < a.getNumSamples(); ++i)
                result += a.getSample (channel, i) != b.getSample (channel, i) ? 1 : 0;
        return result;
    }

    // A kit in which every parameter has a value of its own, none a default,
    // each a multiple of 1/128: exact in binary and in --set's seven decimals,
    // so that the kit file and --set both give the very same value.
    Kit distinctKit()
    {
        // The numerators 33, 35, 37 and so on are odd, so no fraction reduces to a round value
        // such as 0.25 or 0.5. The first is 33/128 = 0.2578125. Index 47 gives 127/128, the last
        // value below 1, so a parameter with a range of 0 to 1 needs an index no higher than that.
        // Volume is in decibels and gets a value of its own, which is exact in binary too.
        Kit kit;
        kit.name = "Distinct";
        const auto& ids = Params::ids();
        for (int index = 0; index < ids.size(); ++index)
            kit.values[static_cast<size_t> (index)] = ids[index] == Params::volume ? -7.5f : (33.0f + 2.0f * static_cast<float> (index)) / 128.0f;
        return kit;
    }

    // --set for each of the kit's values.
    juce::StringArray settingsOf (const Kit& kit)
    {
        // Seven decimals are what a multiple of 1/128 needs, as 1/128 is 0.0078125. With fewer,
        // the parsed value would be a different float and the sample-exact comparisons with a kit
        // would fail.
        juce::StringArray arguments;
        const auto& ids = Params::ids();
        for (int index = 0; index < ids.size(); ++index)
            arguments.addArray ({ "--set", ids[index] + "=" + juce::String (kit.values[static_cast<size_t> (index)], 7) });
        return arguments;
    }

    // Two grooves at 132 BPM with swing, of different lengths: B and C; the
    // other patterns are empty.
    PatternSet twoGrooves()
    {
        // Index 1 gives B a length of 12, index 2 gives C a length of 13. Voice 1 plays steps 2,
        // 5, 8 and 11 in B but 1, 4, 7 and 10 in C, so rendering the wrong pattern changes the
        // sound as well as the length.
        PatternSet set;
        set.tempo = 132.0;
        set.swing = 0.6;
        for (const int index : { 1, 2 })
        {
            auto& pattern = set.patterns[static_cast<size_t> (index)];
            pattern.length = 11 + index;
            for (int step = 0; step < pattern.length; ++step)
                for (int voice = 0; voice < Drum::numVoices; ++voice)
                    if ((step + voice * index) % 3 == 0)
                        pattern.steps[static_cast<size_t> (voice)][static_cast<size_t> (step)] = step % 4 == 0 ? PatternBank::Step::accent() : PatternBank::Step::on();
        }
        return set;
    }

    // One note for writeMidiFile. The tick counts from the start of the file at 480 to the beat,
    // and channels are numbered from 1.
    struct Note
    {
        int tick, channel, key;
    };

    // A MIDI file at 480 ticks per beat: 120 BPM, 60 BPM from beat 4, ending at beat 8
    // (2 s + 4 s). Type 1 keeps the tempo map and each note in tracks of their own.
    void writeMidiFile (const juce::File& file, int type, const std::vector<Note>& notes)
    {
        // Tempo events hold microseconds per quarter note: 500000 is 120 BPM and 1000000 is 60
        // BPM. The end tick is 3840, and every track is closed there, so the file lasts to beat 8
        // however early its last note is.
        constexpr int endTick = 8 * 480;
        juce::MidiMessageSequence conductor;
        conductor.addEvent (juce::MidiMessage::tempoMetaEvent (500000), 0);
        conductor.addEvent (juce::MidiMessage::tempoMetaEvent (1000000), 4 * 480);

        // The conductor comes first, so in type 0 the front track collects the notes next to the
        // tempo events, as a file of that type has one track.
        std::vector<juce::MidiMessageSequence> tracks { conductor };
        for (const auto& note : notes)
        {
            juce::MidiMessageSequence track;
            track.addEvent (juce::MidiMessage::noteOn (note.channel, note.key, (juce::uint8) 127), note.tick);
            // 60 ticks are an eighth of a beat, 62.5 ms at 120 BPM and 125 ms at 60 BPM.
            track.addEvent (juce::MidiMessage::noteOff (note.channel, note.key), note.tick + 60);

            if (type == 0)
                tracks.front().addSequence (track, 0);
            else
                tracks.push_back (track);
        }

        juce::MidiFile midiFile;
        midiFile.setTicksPerQuarterNote (480);
        for (auto& track : tracks)
        {
            track.addEvent (juce::MidiMessage::endOfTrack(), endTick);
            track.sort();
            midiFile.addTrack (track);
        }

        // FileOutputStream appends to a file that exists, so an earlier one has to go first.
        file.deleteFile();
        juce::FileOutputStream stream (file);
        midiFile.writeTo (stream, type);
    }

    // A type 0 file at 480 ticks per beat that plays every key in `keys` on tick 0, in order.
    void writeNotesOnFirstTick (const juce::File& file, const std::vector<int>& keys)
    {
        // addEvent puts an event behind those of the same time, so the keys keep the order given.
        // There is no tempo event, which in a MIDI file means 120 BPM, and the end of track on
        // tick 480 makes the file one beat long.
        juce::MidiMessageSequence track;
        for (const auto key : keys)
            track.addEvent (juce::MidiMessage::noteOn (10, key, (juce::uint8) 100), 0);
        track.addEvent (juce::MidiMessage::endOfTrack(), 480);

        juce::MidiFile midiFile;
        midiFile.setTicksPerQuarterNote (480);
        midiFile.addTrack (track);

        file.deleteFile();
        juce::FileOutputStream stream (file);
        midiFile.writeTo (stream, 0);
    }

    // Gives each test an empty directory and removes it afterwards with all that the tool wrote
    // there. Tests that want one WAV file call render(); those that expect a failure, or output of
    // another kind, call runRender() with the directory.
    class RenderTool : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // A name of its own: tests running at once in other processes
            // each find "no such folder yet" for the same next free name.
            directory = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getChildFile ("zabro-render-test-" + juce::Uuid().toString());
            // A failed ASSERT in SetUp keeps the test body from running, so no test works in a
            // directory that is not there.
            ASSERT_TRUE (directory.createDirectory().wasOk());
        }

        void TearDown() override { directory.deleteRecursively(); }

        // Renders and reads back the WAV; the run must succeed silently.
        Wav render (juce::StringArray arguments)
        {
            // Every call writes the same out.wav, so the samples are read into memory before the
            // next call replaces them. The checks are EXPECT and not ASSERT because ASSERT can
            // only be used in a function that returns nothing. As -o is added here, arguments with
            // --stems do not belong in this call: the tool refuses the two together.
            arguments.addArray ({ "-o", "out.wav" });
            const auto result = runRender (directory, arguments);
            EXPECT_EQ (result.exitCode, 0) << result.output;
            EXPECT_EQ (result.output, "");
            return readWav (file ("out.wav"));
        }

        // Also takes paths with a folder in them, such as "stems/mix.wav".
        juce::File file (const juce::String& name) const { return directory.getChildFile (name); }

        juce::File directory;
    };
}

TEST_F (RenderTool, DemoRendersFourBarsAndTheTailAsStereo24BitWav)
{
    // With no input file named, the tool plays its built-in demo. Channels and format are left at
    // their defaults, which the checks below pin down as stereo and 24 bits.
    const auto wav = render ({ "--rate", "44100" });

    EXPECT_EQ (wav.sampleRate, 44100.0);
    EXPECT_EQ (wav.bitsPerSample, 24);
    EXPECT_FALSE (wav.isFloat);
    ASSERT_EQ (wav.samples.getNumChannels(), 2);
    // 4 bars of 4 beats at 0.5 s each are 8 s, and the tail makes it 10 s.
    ASSERT_EQ (wav.samples.getNumSamples(), 10 * 44100);  // 4 bars at 120 BPM and 2 s of tail

    const auto loudest = peak (wav.samples, 0, wav.samples.getNumSamples());
    // A bar lasts 2 s, or 88200 samples. Checking each one by itself catches a demo that stops
    // early, which the total length would not show.
    for (int bar = 0; bar < 4; ++bar)
        EXPECT_GT (peak (wav.samples, bar * 88200, (bar + 1) * 88200), 0.1f) << "bar " << bar;

    EXPECT_LT (peak (wav.samples, 9 * 44100, 10 * 44100), 0.1f * loudest);  // the tail dies away

    // Hats and rim are panned, so the channels differ.
    juce::AudioBuffer<float> left (1, wav.samples.getNumSamples()), right (1, wav.samples.getNumSamples());
    // largestDifference compares channels of the same number, so each side is copied into a mono
    // buffer of its own to set left against right.
    left.copyFrom (0, 0, wav.samples, 0, 0, wav.samples.getNumSamples());
    right.copyFrom (0, 0, wav.samples, 1, 0, wav.samples.getNumSamples());
    EXPECT_GT (largestDifference (left, right), 0.01f);
}

TEST_F (RenderTool, DemoPlaysEveryVoice)
{
    // Float output keeps 24-bit rounding out of the comparison, and the low rate keeps the eight
    // renders short.
    const auto full = render ({ "--rate", "22050", "--format", "float" });

    for (const auto* stem : { "kick", "snare", "clap", "chat", "ohat", "tom", "rim" })
    {
        // Turning a voice down to level 0 must change the result. If the demo never played that
        // voice, both renders would be alike and the difference would be 0.
        const auto muted = render ({ "--rate", "22050", "--format", "float", "--set", juce::String (stem) + "_level=0" });
        EXPECT_GT (largestDifference (full.samples, muted.samples), 0.01f) << stem << " is not heard in the demo";
    }
}

TEST_F (RenderTool, MidiFilesOfType0And1FollowTheTempoMapAndMergeTracks)
{
    // A closed hat on beat 0 (channel 1) and on beat 6 (channel 10): beat 6 is at 4 s after the
    // tempo halves at beat 4 (2 s); the file ends at beat 8, 6 s.
    const std::vector<Note> notes { { 0, 1, 42 }, { 6 * 480, 10, 42 } };
    writeMidiFile (file ("type0.mid"), 0, notes);
    writeMidiFile (file ("type1.mid"), 1, notes);

    // The shortest hat decay leaves silence between the two notes, which the checks on the gap
    // below depend on.
    const juce::StringArray common { "--rate", "44100", "--channels", "1", "--format", "float", "--set", "chat_decay=0" };
    auto arguments = common;
    arguments.add ("type1.mid");
    const auto type1 = render (arguments);
    arguments = common;
    arguments.add ("type0.mid");
    const auto type0 = render (arguments);

    EXPECT_EQ (type1.bitsPerSample, 32);
    EXPECT_TRUE (type1.isFloat);
    ASSERT_EQ (type1.samples.getNumChannels(), 1);
    ASSERT_EQ (type1.samples.getNumSamples(), 8 * 44100);  // 6 s of music and 2 s of tail
    // Both types must give the very same samples, although one has the notes in the tempo track
    // and the other in tracks of their own. The notes are on different channels, so this also
    // covers a merge that would lose one.
    EXPECT_EQ (largestDifference (type0.samples, type1.samples), 0.0f);

    EXPECT_GT (peak (type1.samples, 0, 4410), 0.1f);
    // Silent from 0.5 s until the second hat at 4 s. If the tempo change were ignored, beat 6
    // would fall at 3 s and sound inside this stretch.
    EXPECT_LT (peak (type1.samples, 22050, 4 * 44100), 0.001f);
    // The window is 441 samples, 10 ms, so the hat has to start on time and not merely somewhere
    // in the rest of the file.
    EXPECT_GT (peak (type1.samples, 4 * 44100, 4 * 44100 + 441), 0.1f);
}

TEST_F (RenderTool, PrerollMakesTheFirstBeatSoundLikeTheSameBeatLater)
{
    // Two identical kicks, at 0 s and at 2 s (beat 4), the first one's short decay long gone
    // when the second one strikes.
    writeMidiFile (file ("kicks.mid"), 0, { { 0, 10, 36 }, { 4 * 480, 10, 36 } });
    const juce::StringArray common { "kicks.mid", "--format", "float", "--length", "3", "--set", "kick_decay=0" };

    // Returns the peak of the first second and that of the third, one kick in each. The windows
    // count 48000 samples to the second, the tool's default rate.
    const auto peaks = [&] (const juce::StringArray& extra)
    {
        auto arguments = common;
        arguments.addArray (extra);
        const auto wav = render (arguments);
        return std::pair { peak (wav.samples, 0, 48000), peak (wav.samples, 2 * 48000, 3 * 48000) };
    };

    // Both kicks start from the same settled state after the pre-roll, so their peaks agree but
    // for float rounding.
    const auto [first, second] = peaks ({});
    EXPECT_GT (second, 0.1f);
    EXPECT_NEAR (first, second, 1.0e-6f);

    // A fresh instance starts at unity drive and volume and ramps to its settings.
    const auto [freshFirst, freshSecond] = peaks ({ "--no-preroll" });
    // By the second kick the ramps are over even without a pre-roll, so it sounds as before and
    // only the first one stands out.
    EXPECT_NEAR (freshSecond, second, 1.0e-6f);
    EXPECT_GT (std::abs (freshFirst - freshSecond), 0.01f);
}

TEST_F (RenderTool, StemsAreEightFilesAlikeAndTheMixIsTheUsualRender)
{
    const juce::StringArray common { "--rate", "22050", "--format", "float", "--set", "drive=0.6" };

    auto arguments = common;
    arguments.addArray ({ "--stems", "stems" });
    // Called without render(), which would add -o. Only stderr text and the files in the new
    // directory tell how the run went.
    const auto result = runRender (directory, arguments);
    ASSERT_EQ (result.exitCode, 0) << result.output;

    const auto mix = render (common);
    const char* names[] { "mix", "kick", "snare", "clap", "closed-hat", "open-hat", "tom", "rim" };
    // Counts all files in the directory, so a temporary file left beside the eight stems fails the
    // test too.
    EXPECT_EQ (file ("stems").findChildFiles (juce::File::findFiles, false).size(), 8);

    for (const auto* name : names)
    {
        SCOPED_TRACE (name);
        const auto stem = readWav (file ("stems").getChildFile (juce::String (name) + ".wav"));
        // Every stem has the full length and format of the mix, 220500 samples at this rate, so
        // that the files line up when loaded side by side.
        EXPECT_EQ (stem.sampleRate, 22050.0);
        EXPECT_TRUE (stem.isFloat);
        EXPECT_EQ (stem.samples.getNumChannels(), 2);
        EXPECT_EQ (stem.samples.getNumSamples(), 10 * 22050);
        EXPECT_GT (peak (stem.samples, 0, stem.samples.getNumSamples()), 0.01f);  // the demo plays every voice
    }

    // Exact equality: asking for stems must not alter the mix in any sample. The drive setting is
    // on in both runs, so the processing behind it is compared as well.
    EXPECT_EQ (largestDifference (readWav (file ("stems/mix.wav")).samples, mix.samples), 0.0f);
}

// A voice's stem holds that voice alone, placed as in the mix; a mono render
// makes every stem mono.
TEST_F (RenderTool, VoiceStemsHoldOnlyTheirVoice)
{
    // Key 46 is the open hat and the only note in the file.
    writeMidiFile (file ("hat.mid"), 0, { { 0, 10, 46 } });
    // At 0 dB the volume's gain is exactly 1, so the weights show unrounded.
    const auto result = runRender (directory, { "hat.mid", "--format", "float", "--length", "1", "--set", "volume=0", "--stems", "stereo" });
    ASSERT_EQ (result.exitCode, 0) << result.output;

    // The bound is exactly 0, not a small tolerance: a voice that is not played may leave no trace
    // of another in its stem.
    for (const auto* name : { "kick", "snare", "clap", "closed-hat", "tom", "rim" })
        EXPECT_EQ (peak (readWav (file ("stereo").getChildFile (juce::String (name) + ".wav")).samples, 0, 48000), 0.0f) << name;

    const auto hat = readWav (file ("stereo/open-hat.wav")).samples;
    ASSERT_EQ (hat.getNumChannels(), 2);
    // Shows that the hat is there at all. The ratio tested below would also hold for a silent
    // file, since 0 equals 0.75 times 0.
    EXPECT_GT (hat.getMagnitude (1, 0, 48000), 0.01f);
    // ASSERT ends the test at the first wrong sample, where EXPECT could report up to 48000 of
    // them. The comparison can be exact because the volume is set to 0 dB above.
    for (int i = 0; i < 48000; ++i)
        ASSERT_EQ (hat.getSample (0, i), 0.75f * hat.getSample (1, i)) << "sample " << i;  // a little right of centre

    const auto mono = runRender (directory, { "hat.mid", "--format", "float", "--length", "1", "--set", "volume=0", "--channels", "1", "--stems", "mono" });
    ASSERT_EQ (mono.exitCode, 0) << mono.output;
    for (const auto* name : { "mix", "open-hat", "kick" })
        EXPECT_EQ (readWav (file ("mono").getChildFile (juce::String (name) + ".wav")).samples.getNumChannels(), 1) << name;

    // A mono stem carries the stereo stem's left channel.
    juce::AudioBuffer<float> left (1, hat.getNumSamples());
    // hat holds two channels and the mono file one, so the left channel is copied out to give both
    // buffers the same shape.
    left.copyFrom (0, 0, hat, 0, 0, hat.getNumSamples());
    EXPECT_EQ (largestDifference (readWav (file ("mono/open-hat.wav")).samples, left), 0.0f);
}

TEST_F (RenderTool, BlockSizeDoesNotMoveEvents)
{
    // The pre-roll has let the gain ramps settle, so the files agree from the first sample.
    const auto small = render ({ "--format", "float", "--block", "64", "--length", "4" });
    // 64 and 997 share no factor, so past the start their block boundaries first meet again at
    // sample 63808. 4 s are 192000 samples: 3000 full blocks of 64, but 192 blocks of 997 and a
    // short one of 576, which covers the shorter last block as well.
    const auto odd = render ({ "--format", "float", "--block", "997", "--length", "4" });

    ASSERT_EQ (small.samples.getNumSamples(), 4 * 48000);
    // An event moved to the start of its block would shift a whole drum sound and differ by far
    // more than this. The small tolerance leaves room for float rounding.
    EXPECT_LT (largestDifference (small.samples, odd.samples), 1.0e-6f);
}

// Striking a voice again on the same sample starts it afresh, so a flood of
// notes on one tick sounds like its last note of each voice. Such a flood once
// took a time growing with the square of its size to render.
TEST_F (RenderTool, ManyNotesOnOneTickPlayLikeTheirLastNoteOfEachVoice)
{
    // One key for each voice. The two hats, 42 and 46, come in the same order in both files, so
    // any effect of one on the other is the same.
    const std::vector<int> everyVoice { 36, 38, 39, 42, 46, 45, 37 };
    std::vector<int> flood;
    // Adds whole rounds of seven until 50000 is reached: 7143 rounds, 50001 notes. Ending on a
    // whole round makes the last seven notes the same as those of once.mid.
    while (flood.size() < 50000)
        flood.insert (flood.end(), everyVoice.begin(), everyVoice.end());

    writeNotesOnFirstTick (file ("once.mid"), everyVoice);
    writeNotesOnFirstTick (file ("flood.mid"), flood);

    const auto once = render ({ "--format", "float", "once.mid" });
    const auto flooded = render ({ "--format", "float", "flood.mid" });

    ASSERT_EQ (flooded.samples.getNumSamples(), once.samples.getNumSamples());
    // Looks at the first 0.1 s, where all the notes strike. Without it two silent files would
    // satisfy the comparison.
    EXPECT_GT (peak (once.samples, 0, 4800), 0.1f);
    EXPECT_EQ (largestDifference (flooded.samples, once.samples), 0.0f);
}

TEST_F (RenderTool, PresetsAndParameterSettingsChangeTheSound)
{
    const juce::StringArray common { "--format", "float", "--length", "4" };
    // Hides the fixture's render(), adds the common arguments and returns the samples alone;
    // this-> reaches the one it hides.
    const auto render = [&] (const juce::StringArray& extra)
    {
        auto arguments = common;
        arguments.addArray (extra);
        return this->render (arguments).samples;
    };

    const auto defaults = render ({});
    const auto deepSub = render ({ "--preset", "Deep Sub" });
    EXPECT_GT (largestDifference (defaults, deepSub), 0.01f);
    // The same preset by its number, counted from 0, and by its name in lower case must give the
    // same samples as the exact name.
    EXPECT_EQ (largestDifference (render ({ "--preset", "2" }), deepSub), 0.0f);
    EXPECT_EQ (largestDifference (render ({ "--preset", "deep sub" }), deepSub), 0.0f);

    EXPECT_GT (largestDifference (defaults, render ({ "--set", "kick_decay=0.8" })), 0.01f);

    // Volume is the last gain: -12 dB instead of the default -6 dB halves every sample,
    // from the first on, as the pre-roll has let the gain ramp settle.
    const auto quieter = render ({ "--set", "volume=-12" });
    // The scale applies to the second buffer, so each default sample times about 0.501 is compared
    // with the quieter one. The exact factor for 6 dB is used, as a plain 0.5 would be off by more
    // than the tolerance on loud samples.
    EXPECT_LT (largestDifference (quieter, defaults, 0, std::pow (10.0f, -6.0f / 20.0f)), 1.0e-5f);

    // --set applies after the preset, whatever the order on the command line.
    const auto presetThenDrive = render ({ "--preset", "1", "--set", "drive=0.9" });
    EXPECT_EQ (largestDifference (render ({ "--set", "drive=0.9", "--preset", "1" }), presetThenDrive), 0.0f);
    // Shows that preset 1 does not already have this drive. If it did, the line above would hold
    // even with the --set value lost.
    EXPECT_GT (largestDifference (render ({ "--preset", "1" }), presetThenDrive), 0.01f);
}

TEST_F (RenderTool, PngShowsOneLanePerChannel)
{
    const auto result = runRender (directory, { "--length", "4", "-o", "out.wav", "--png", "wave.png" });
    ASSERT_EQ (result.exitCode, 0) << result.output;

    const auto image = juce::ImageFileFormat::loadFrom (file ("wave.png"));
    ASSERT_TRUE (image.isValid());
    // The corner pixel is taken as the background colour, against which the drawn pixels are
    // counted below.
    const auto background = image.getPixelAt (0, 0);

    // Rows above and below each lane's centre line are touched only by the waveform.
    const auto laneHeight = image.getHeight() / 2;
    // Two stereo lanes share the height. In a picture 400 high a lane is 200, and the rows are 80
    // and 120 for the left channel, 280 and 320 for the right: a tenth of a lane to either side of
    // each centre line.
    for (const auto row : { laneHeight / 2 - laneHeight / 10, laneHeight / 2 + laneHeight / 10,
                            laneHeight * 3 / 2 - laneHeight / 10, laneHeight * 3 / 2 + laneHeight / 10 })
    {
        int drawn = 0;
        for (int x = 0; x < image.getWidth(); ++x)
            drawn += image.getPixelAt (x, row) != background ? 1 : 0;
        // More than ten columns must reach each row, so an empty lane fails, as does one with just
        // a stray mark.
        EXPECT_GT (drawn, 10) << "row " << row;
    }
}

TEST_F (RenderTool, BadInputFailsWithOneLineAndLeavesNoFile)
{
    // These files let each case below fail for the reason it names: the pattern and kit files are
    // valid, and so only the options given with them are at fault. kept.wav stands for an earlier
    // result that a failing run must not overwrite.
    file ("notes.txt").replaceWithText ("not a MIDI file\n");
    file ("kept.wav").replaceWithText ("an earlier render");
    file ("subdir").createDirectory();
    ASSERT_TRUE (PatternFile::write (PatternSet {}, file ("empty.zabropat")));
    ASSERT_TRUE (KitFile::write (distinctKit(), file ("plain.zabrokit")));

    // Type 2 holds independent sequences, which have no common timeline to render. The file is
    // well formed otherwise.
    juce::MemoryOutputStream type2;
    juce::MidiFile twoTracks;
    twoTracks.addTrack ({});
    twoTracks.addTrack ({});
    twoTracks.writeTo (type2, 2);
    file ("type2.mid").replaceWithData (type2.getData(), type2.getDataSize());

    juce::MidiMessageSequence lateNote;
    // Without a tempo event two beats pass in a second, which makes 960 ticks a second and tick
    // 3840000 for this note.
    lateNote.addEvent (juce::MidiMessage::noteOn (1, 36, (juce::uint8) 100), 480.0 * 2 * 4000);  // at 4000 s
    juce::MidiFile longFile;
    longFile.setTicksPerQuarterNote (480);
    longFile.addTrack (lateNote);
    juce::FileOutputStream longStream (file ("long.mid"));
    longFile.writeTo (longStream, 0);
    // The stream stays open until the test ends, so its data must be flushed before the snapshot
    // is taken and the tool reads the file.
    longStream.flush();

    // Keyed by the case's name, so a second entry with a name already used would be dropped
    // without notice. Some cases depend on limits kept elsewhere: preset "4" must stay one past
    // the last factory preset or beyond, and pattern "I" must stay unknown. "/proc" serves as a
    // directory that exists on Linux but takes no new files.
    const std::map<juce::String, juce::StringArray> cases {
        { "missing input", { "missing.mid", "-o", "out.wav" } },
        { "input is a directory", { "subdir", "-o", "out.wav" } },
        { "not a MIDI file", { "notes.txt", "-o", "out.wav" } },
        { "MIDI type 2", { "type2.mid", "-o", "out.wav" } },
        { "MIDI too long", { "long.mid", "-o", "out.wav" } },
        { "two inputs", { "type2.mid", "notes.txt", "-o", "out.wav" } },
        { "no output", { "--rate", "48000" } },
        { "unknown option", { "--loud", "-o", "out.wav" } },
        { "option without value", { "-o", "out.wav", "--rate" } },
        { "unknown preset name", { "--preset", "Nope", "-o", "out.wav" } },
        { "unknown preset number", { "--preset", "4", "-o", "out.wav" } },
        { "unknown parameter", { "--set", "cowbell_level=1", "-o", "out.wav" } },
        { "setting without value", { "--set", "kick_decay", "-o", "out.wav" } },
        { "value not a number", { "--set", "kick_decay=long", "-o", "out.wav" } },
        { "value above range", { "--set", "kick_decay=1.5", "-o", "out.wav" } },
        { "volume below range", { "--set", "volume=-61", "-o", "out.wav" } },
        { "volume above range", { "--set", "volume=7", "-o", "out.wav" } },
        { "rate zero", { "--rate", "0", "-o", "out.wav" } },
        { "rate too high", { "--rate", "1000000", "-o", "out.wav" } },
        { "rate not a number", { "--rate", "fast", "-o", "out.wav" } },
        { "block zero", { "--block", "0", "-o", "out.wav" } },
        { "block negative", { "--block", "-64", "-o", "out.wav" } },
        { "block fractional", { "--block", "64.5", "-o", "out.wav" } },
        { "three channels", { "--channels", "3", "-o", "out.wav" } },
        { "length zero", { "--length", "0", "-o", "out.wav" } },
        { "length too long", { "--length", "100000", "-o", "out.wav" } },
        { "16-bit format", { "--format", "16", "-o", "out.wav" } },
        { "output directory missing", { "-o", "nowhere/out.wav" } },
        { "output under a file", { "-o", "notes.txt/out.wav" } },
        { "output is a directory", { "-o", "subdir" } },
        { "picture directory missing", { "-o", "kept.wav", "--png", "nowhere/out.png" } },
        { "stems and output together", { "--stems", "stems", "-o", "out.wav" } },
        { "stems directory is a file", { "--stems", "notes.txt" } },
        { "stems directory under a file", { "--stems", "notes.txt/stems" } },
        { "stems directory not writable", { "--stems", "/proc" } },
        { "stems with an unknown preset", { "--stems", "stems", "--preset", "Nope" } },
        { "stems with an unwritable picture", { "--stems", "stems", "--png", "nowhere/out.png" } },
        { "not a pattern file", { "--pattern-file", "notes.txt", "-o", "out.wav" } },
        { "missing pattern file", { "--pattern-file", "missing.zabropat", "-o", "out.wav" } },
        { "pattern I", { "--pattern-file", "empty.zabropat", "--pattern", "I", "-o", "out.wav" } },
        { "repeats zero", { "--pattern-file", "empty.zabropat", "--repeats", "0", "-o", "out.wav" } },
        { "pattern without a pattern file", { "--pattern", "B", "-o", "out.wav" } },
        { "MIDI file and pattern file", { "type2.mid", "--pattern-file", "empty.zabropat", "-o", "out.wav" } },
        { "MIDI export of a bad pattern file", { "--pattern-file", "notes.txt", "--export-midi", "out.mid" } },
        { "MIDI export into a missing folder", { "--pattern-file", "empty.zabropat", "--export-midi", "nowhere/out.mid" } },
        { "song of patterns without one", { "--pattern-file", "empty.zabropat", "--song", "-o", "out.wav" } },
        { "song export of patterns without one", { "--pattern-file", "empty.zabropat", "--song", "--export-midi", "out.mid" } },
        { "song and a pattern", { "--pattern-file", "empty.zabropat", "--song", "--pattern", "B", "-o", "out.wav" } },
        { "song and repeats", { "--pattern-file", "empty.zabropat", "--song", "--repeats", "2", "-o", "out.wav" } },
        { "song of a MIDI file", { "type2.mid", "--song", "-o", "out.wav" } },
        { "kit and preset", { "--kit", "plain.zabrokit", "--preset", "1", "-o", "out.wav" } },
        { "pattern of a kit without patterns", { "--kit", "plain.zabrokit", "--pattern", "B", "-o", "out.wav" } },
        { "MIDI export of a kit without patterns", { "--kit", "plain.zabrokit", "--export-midi", "out.mid" } },
        { "pattern with a MIDI file and a kit", { "type2.mid", "--kit", "plain.zabrokit", "--pattern", "B", "-o", "out.wav" } },
    };

    // Maps every path below the test directory to its content, and folders to "dir". Comparing two
    // snapshots therefore shows files and folders that were added or removed, and files that were
    // changed in place.
    const auto snapshot = [this]
    {
        std::map<juce::String, juce::String> files;
        for (const auto& entry : juce::RangedDirectoryIterator (directory, true, "*", juce::File::findFilesAndDirectories))
            files[entry.getFile().getRelativePathFrom (directory)] = entry.isDirectory() ? "dir" : entry.getFile().loadFileAsString();
        return files;
    };
    // Taken once, after all the input files are written. Each case is compared with this same
    // state, so whatever one case leaves behind also fails those that follow.
    const auto before = snapshot();

    for (const auto& [name, arguments] : cases)
    {
        const auto result = runRender (directory, arguments);
        // A tool that did not start gives -1 and would pass this line, but its message lacks the
        // prefix that the next line asks for.
        EXPECT_NE (result.exitCode, 0) << name;
        EXPECT_TRUE (result.output.startsWith ("zabro-render: ")) << name << ": " << result.output;
        // The final newline is trimmed before the lines are counted and then asked for by itself,
        // so the message must be one complete line.
        EXPECT_EQ (juce::StringArray::fromLines (result.output.trimEnd()).size(), 1) << name << ": " << result.output;
        EXPECT_TRUE (result.output.endsWithChar ('\n')) << name;
        EXPECT_TRUE (snapshot() == before) << name << " changed the files";
    }
}

TEST_F (RenderTool, HelpDocumentsEveryOption)
{
    // Help goes to standard output, since it was asked for and is no error, so that stream is the
    // one to read here.
    const auto result = runRender (directory, { "--help" }, true);
    EXPECT_EQ (result.exitCode, 0);

    // Besides the options the list has a stem's file name, two preset names and two parameter ids,
    // as a user can look these up only here.
    for (const auto* option : { "--output", "--rate", "--block", "--channels", "--preset", "--set",
                                "--length", "--format", "--png", "--no-preroll", "--stems", "--version",
                                "--pattern-file", "--pattern", "--repeats", "--song", "--fill", "--export-midi", "--kit", "closed-hat.wav", "808 Kit", "Tight & Dry", "kick_decay", "volume" })
        EXPECT_TRUE (result.output.contains (option)) << option;
}

// A pattern played by the app's sequencer and the same pattern exported as a
// MIDI file sound the same, sample for sample, at a tempo a MIDI file holds
// exactly (125 BPM: 480000 us a quarter note) and without swing.
TEST_F (RenderTool, PatternRendersAsItsExportedMidiFile)
{
    PatternSet set;
    set.tempo = 125.0;
    auto& pattern = set.patterns[1];
    // Twelve steps of 0.12 s, played three times, last 4.32 s before the tail. Each voice plays
    // every fourth step, shifted by its number, and each third step is accented, so both loudness
    // levels are compared.
    pattern.length = 12;
    for (int index = 0; index < pattern.length; ++index)
        for (int voice = 0; voice < Drum::numVoices; ++voice)
            if ((index + voice) % 4 == 0)
                pattern.steps[static_cast<size_t> (voice)][static_cast<size_t> (index)] = index % 3 == 0 ? PatternBank::Step::accent() : PatternBank::Step::on();
    ASSERT_TRUE (PatternFile::write (set, file ("groove.zabropat")));

    const auto fromPattern = render ({ "--pattern-file", "groove.zabropat", "--pattern", "B", "--repeats", "3", "--rate", "44100" });
    // An export writes no audio, so the run goes through runRender. The pattern and the repeats
    // must be the same as in the render above.
    const auto exported = runRender (directory, { "--pattern-file", "groove.zabropat", "--pattern", "B", "--repeats", "3", "--export-midi", "groove.mid" });
    ASSERT_EQ (exported.exitCode, 0) << exported.output;
    // The rate has to be given again: a MIDI file does not hold one, and the default of 48000
    // would change the length.
    const auto fromMidi = render ({ "groove.mid", "--rate", "44100" });

    ASSERT_GT (fromPattern.samples.getNumSamples(), 44100 * 3);
    EXPECT_GT (peak (fromPattern.samples, 0, fromPattern.samples.getNumSamples()), 0.1f);
    // Exact equality needs each note on the same sample by both ways, which is why the test keeps
    // to a tempo that the file can state without rounding.
    EXPECT_EQ (largestDifference (fromPattern.samples, fromMidi.samples), 0.0f);
}

// Steps of every kind (velocities, ratchets, nudges, chance, A:B, FILL and
// !FILL, a row of its own length) render as their exported MIDI file with
// fill off, and --fill plays the FILL steps in place of the !FILL ones.
TEST_F (RenderTool, StepsOfEveryKindRenderAsTheirExportAndFillChangesThem)
{
    PatternSet set;
    set.tempo = 125.0;
    auto& pattern = set.patterns[0];
    pattern.length = 16;
    pattern.seed = 31;
    pattern.rowLengths[Drum::rim] = 5;
    // Fills each row up to maxLength whatever pattern.length is, so the data holds more than the
    // row lengths let play.
    for (int index = 0; index < PatternBank::maxLength; ++index)
        for (int voice = 0; voice < Drum::numVoices; ++voice)
        {
            if ((index + voice) % 3 != 0)
                continue;
            // Spreads the values over their ranges: velocity 30 to 127, ratchet 1 to 4, nudge -12
            // to 12. Step 6 of voice 0 gets velocity 34, ratchet 3 and nudge 5, and as 6 % 5 is 1
            // and 6 % 4 is 2, also a chance of 50 and the FILL condition.
            auto step = PatternBank::Step::withVelocity (30 + (index * 17 + voice * 5) % 98);
            step.ratchet = 1 + (index + voice) % 4;
            step.nudge = (index * 7 + voice) % 25 - 12;
            step.chance = index % 5 == 1 ? 50 : 100;
            step.condition = index % 4 == 1 ? StepCondition::cycle (2, 3)
                           : index % 4 == 2 ? StepCondition::fill()
                           : index % 4 == 3 ? StepCondition::withoutFill() : StepCondition::always();
            pattern.steps[static_cast<size_t> (voice)][static_cast<size_t> (index)] = step;
        }
    ASSERT_TRUE (PatternFile::write (set, file ("deep.zabropat")));

    // A cycle of three passes needs three repeats to go round, and the fourth begins it anew. No
    // --pattern is given: the steps are in the first pattern and the others are empty, so another
    // choice would show as silence.
    const juce::StringArray common { "--pattern-file", "deep.zabropat", "--repeats", "4", "--rate", "44100" };
    auto withFill = common;
    withFill.add ("--fill");
    auto exporting = common;
    exporting.addArray ({ "--export-midi", "deep.mid" });

    const auto played = render (common);
    const auto filled = render (withFill);
    const auto exported = runRender (directory, exporting);
    ASSERT_EQ (exported.exitCode, 0) << exported.output;
    const auto fromMidi = render ({ "deep.mid", "--rate", "44100" });

    EXPECT_GT (peak (played.samples, 0, played.samples.getNumSamples()), 0.1f);
    // The two runs are separate processes, so the steps with a chance of 50 must fall the same way
    // in each for the samples to agree.
    EXPECT_EQ (largestDifference (played.samples, fromMidi.samples), 0.0f);
    // The FILL steps and the !FILL steps are on different step numbers, so switching fill on moves
    // notes and must be heard.
    EXPECT_GT (largestDifference (played.samples, filled.samples), 0.01f);
}

// --song plays the song once from PLAY, LOOP on or off, as its exported MIDI
// file does: entries of different patterns and repeats, each counting its
// rows and rolling its chance from its own start.
TEST_F (RenderTool, ASongRendersOnceAsItsExportWhateverItsLoop)
{
    PatternSet set;
    set.tempo = 125.0;
    for (const int p : { 0, 1 })
    {
        auto& pattern = set.patterns[static_cast<size_t> (p)];
        pattern.length = p == 0 ? 8 : 12;
        // Each pattern has its own length, seed and offset, p, in the rule for its hits. Entries
        // played in the wrong order or with the wrong pattern therefore change the result.
        pattern.seed = 5 + p;
        for (int index = 0; index < pattern.length; ++index)
            for (int voice = 0; voice < Drum::numVoices; ++voice)
                if ((index + voice + p) % 3 == 0)
                {
                    // Velocities run from 40 to 127. Only steps with index % 4 of 1 depend on
                    // chance and only those with 2 on the cycle, so no step depends on both.
                    auto step = PatternBank::Step::withVelocity (40 + (index * 13 + voice * 7) % 88);
                    step.chance = index % 4 == 1 ? 50 : 100;
                    step.condition = index % 4 == 2 ? StepCondition::cycle (1, 2) : StepCondition::always();
                    pattern.steps[static_cast<size_t> (voice)][static_cast<size_t> (index)] = step;
                }
    }
    // Each entry is a pattern and its repeats: A twice, B three times, A once. The first pattern
    // comes back at the end, which shows whether its counts start afresh.
    set.song = { { 0, 2 }, { 1, 3 }, { 0, 1 } };
    ASSERT_TRUE (PatternFile::write (set, file ("looped.zabropat")));
    // The two files hold the same set but for this flag; the first was written with the value a
    // new PatternSet has.
    set.songLoop = false;
    ASSERT_TRUE (PatternFile::write (set, file ("once.zabropat")));

    const auto looped = render ({ "--pattern-file", "looped.zabropat", "--song", "--rate", "44100" });
    const auto once = render ({ "--pattern-file", "once.zabropat", "--song", "--rate", "44100" });
    const auto exported = runRender (directory, { "--pattern-file", "looped.zabropat", "--song", "--export-midi", "song.mid" });
    ASSERT_EQ (exported.exitCode, 0) << exported.output;
    const auto fromMidi = render ({ "song.mid", "--rate", "44100" });

    // 16 + 36 + 8 16ths at 125 BPM, and the tail.
    const double songSeconds = 60 * 60.0 / (4.0 * 125.0);
    // 60 steps of 0.12 s are 7.2 s, and with 2 s of tail 9.2 s or 405720 samples. The allowance of
    // a quarter second is far less than another pass of the song would add.
    EXPECT_NEAR (looped.samples.getNumSamples(), (songSeconds + 2.0) * 44100.0, 0.25 * 44100.0);
    EXPECT_GT (peak (looped.samples, 0, looped.samples.getNumSamples()), 0.1f);
    EXPECT_EQ (largestDifference (looped.samples, once.samples), 0.0f);
    EXPECT_EQ (largestDifference (looped.samples, fromMidi.samples), 0.0f);
}

// A user's default MIDI learn bindings do not reach a render: a MIDI file's
// CCs change nothing, as in a fresh instance without them.
TEST_F (RenderTool, TheUsersDefaultBindingsLeaveRendersAlone)
{
    // Controller 7 at value 0 comes on tick 0, ahead of both notes, so a binding to the volume
    // would turn it down before anything sounds. It is on channel 1, and the binding written below
    // accepts any channel.
    juce::MidiMessageSequence track;
    track.addEvent (juce::MidiMessage::controllerEvent (1, 7, 0), 0.0);
    track.addEvent (juce::MidiMessage::noteOn (10, 36, static_cast<juce::uint8> (100)), 10.0);
    track.addEvent (juce::MidiMessage::noteOn (10, 38, static_cast<juce::uint8> (100)), 480.0);
    juce::MidiFile midi;
    midi.setTicksPerQuarterNote (480);
    midi.addTrack (track);
    {
        // The inner scope closes the stream, so the file is complete on disk before the tool opens
        // it.
        juce::FileOutputStream stream (file ("cc.mid"));
        ASSERT_TRUE (stream.openedOk() && midi.writeTo (stream));
    }
    const juce::StringArray arguments { "cc.mid", "--format", "float", "--length", "2" };
    // The reference has to be rendered before the default binding is written further down.
    const auto withoutDefaults = render (arguments);

    const TemporaryHome home;   // the tool starts with the test's environment
    // The name is looked up and checked first, as an empty optional must not be dereferenced in
    // the binding below.
    const auto volume = MidiTargets::fromName (Params::volume);
    ASSERT_TRUE (volume.has_value());
    ASSERT_TRUE (BindingDefaults::write ({ { 7, MidiBinding::anyChannel, *volume } }));
    // Read back to prove that a default binding really is in place. Without one, the two renders
    // would agree and the test would show nothing.
    ASSERT_EQ (BindingDefaults::read().size(), 1u);
    const auto withDefaults = render (arguments);

    // A render silenced in both runs would also compare as equal, so the reference has to be
    // audible.
    EXPECT_GT (peak (withoutDefaults.samples, 0, withoutDefaults.samples.getNumSamples()), 0.1f);
    EXPECT_EQ (largestDifference (withDefaults.samples, withoutDefaults.samples), 0.0f);
}

// A kit sets every parameter as --set would: the same values given with --set
// render the same samples, and --set applies on top of the kit.
TEST_F (RenderTool, KitRendersAsItsValuesGivenWithSet)
{
    const auto kit = distinctKit();
    ASSERT_TRUE (KitFile::write (kit, file ("distinct.zabrokit")));
    const juce::StringArray common { "--format", "float", "--length", "3" };

    // The extra arguments go to both sides of the comparison.
    struct Case
    {
        const char* name;
        juce::StringArray extra;
    };
    const Case cases[] { { "the kit alone", {} },
                         { "the kit and --set", { "--set", "drive=0.9", "--set", "kick_level=1" } } };

    for (const auto& [name, extra] : cases)
    {
        SCOPED_TRACE (name);
        auto withKit = common;
        withKit.addArray ({ "--kit", "distinct.zabrokit" });
        withKit.addArray (extra);
        auto withSet = common;
        // extra comes after the kit's values. Settings apply in order, so of two --set for drive
        // the later one, 0.9, holds, just as it does on top of --kit.
        withSet.addArray (settingsOf (kit));
        withSet.addArray (extra);

        const auto fromKit = render (withKit).samples;
        ASSERT_EQ (fromKit.getNumSamples(), 3 * 48000);
        EXPECT_GT (peak (fromKit, 0, fromKit.getNumSamples()), 0.01f);
        // Counts differing samples instead of measuring them, so a failure tells whether a few
        // samples or the whole render went wrong.
        EXPECT_EQ (differingSamples (fromKit, render (withSet).samples), 0);
    }
}

// A kit's patterns play as a pattern file of them would, with the kit's own
// selected pattern unless --pattern chooses; a MIDI file given plays instead.
TEST_F (RenderTool, KitPatternsPlayAsThePatternFileOfThem)
{
    // The kit selects index 2, which is C, and the pattern file gets the same set of patterns.
    // Only the way in differs between the two.
    auto kit = distinctKit();
    kit.patterns = twoGrooves();
    kit.pattern = 2;
    ASSERT_TRUE (KitFile::write (kit, file ("grooves.zabrokit")));
    ASSERT_TRUE (PatternFile::write (*kit.patterns, file ("grooves.zabropat")));
    writeNotesOnFirstTick (file ("hits.mid"), { 36, 39 });

    // The arguments that should give the same sound by way of the kit and by way of the pattern
    // file.
    struct Case
    {
        const char* name;
        juce::StringArray withKit, withPatternFile;  // both with the kit's values
    };
    // The first case names C on one side only, so it tests the kit's own selection. The second
    // overrides that with B. In the third the MIDI file has to win over the patterns in the kit.
    const Case cases[] {
        { "the selected pattern", {}, { "--pattern-file", "grooves.zabropat", "--pattern", "C" } },
        { "--pattern and --repeats", { "--pattern", "B", "--repeats", "2" }, { "--pattern-file", "grooves.zabropat", "--pattern", "B", "--repeats", "2" } },
        { "a MIDI file", { "hits.mid" }, { "hits.mid" } },
    };

    for (const auto& [name, withKit, withPatternFile] : cases)
    {
        SCOPED_TRACE (name);
        auto kitArguments = juce::StringArray { "--format", "float", "--kit", "grooves.zabrokit" };
        kitArguments.addArray (withKit);
        auto fileArguments = juce::StringArray { "--format", "float" };
        fileArguments.addArray (withPatternFile);
        // The pattern file has no parameter values, so those of the kit are added with --set to
        // make the sound comparable.
        fileArguments.addArray (settingsOf (kit));

        const auto expected = render (fileArguments).samples;
        EXPECT_GT (peak (expected, 0, expected.getNumSamples()), 0.01f);
        EXPECT_EQ (differingSamples (render (kitArguments).samples, expected), 0);
    }

    const auto fromKit = runRender (directory, { "--kit", "grooves.zabrokit", "--export-midi", "kit.mid" });
    const auto fromFile = runRender (directory, { "--pattern-file", "grooves.zabropat", "--pattern", "C", "--export-midi", "file.mid" });
    ASSERT_EQ (fromKit.exitCode, 0) << fromKit.output;
    ASSERT_EQ (fromFile.exitCode, 0) << fromFile.output;
    // Compared byte for byte. The second run is given none of the kit's parameter values, so equal
    // files also show that those do not enter the MIDI export.
    EXPECT_TRUE (file ("kit.mid").hasIdenticalContentTo (file ("file.mid")));
}

// A kit that cannot be read is refused with the reason the kit file gives,
// before any output is written.
TEST_F (RenderTool, RefusedKitSaysWhyAndWritesNothing)
{
    // Starts from the text of a valid kit and replaces one parameter, so that value is the only
    // fault in the file. getDynamicObject() gives the object that the document itself holds, which
    // is why the change shows in the text made from it.
    const auto kitWith = [] (const juce::String& id, const juce::var& value)
    {
        auto document = juce::JSON::parse (KitFile::toText (distinctKit()));
        document["parameters"].getDynamicObject()->setProperty (id, value);
        return juce::JSON::toString (document);
    };

    struct Case
    {
        const char* fileName;
        std::optional<juce::String> text;  // none: no such file
    };
    // A value above its range, one below, one that is no number, a file that is no kit, and no
    // file at all.
    const Case cases[] {
        { "loud.zabrokit", kitWith ("kick_decay", 1.5) },
        { "quiet.zabrokit", kitWith (Params::volume, -61) },
        { "wordy.zabrokit", kitWith ("drive", "much") },
        { "notes.zabrokit", "not a kit\n" },
        { "missing.zabrokit", std::nullopt },
    };

    for (const auto& [fileName, text] : cases)
        ASSERT_TRUE (! text.has_value() || file (fileName).replaceWithText (*text)) << fileName;

    // One set of arguments for each kind of output, as each has to be refused before its files are
    // made.
    const juce::StringArray outputs[] { { "-o", "out.wav", "--png", "wave.png" }, { "--stems", "stems" }, { "--export-midi", "out.mid" } };
    // Counted after the four kit files are written and compared after each run, so one file or
    // folder left behind fails the test.
    const auto kitFiles = directory.getNumberOfChildFiles (juce::File::findFilesAndDirectories);

    for (const auto& [fileName, text] : cases)
    {
        // The expected reason comes from reading the same file here, so the wording can change in
        // KitFile without a change to this test. What is fixed is the frame around it: the tool's
        // name, the file's name and the reason, on one line.
        const auto reason = KitFile::read (file (fileName)).error;
        ASSERT_TRUE (reason.isNotEmpty()) << fileName << " was read";

        for (const auto& output : outputs)
        {
            SCOPED_TRACE (juce::String (fileName) + " " + output.joinIntoString (" "));
            auto arguments = juce::StringArray { "--kit", fileName };
            arguments.addArray (output);
            const auto result = runRender (directory, arguments);
            EXPECT_NE (result.exitCode, 0);
            EXPECT_EQ (result.output, "zabro-render: " + juce::String (fileName) + ": " + reason + "\n");
            EXPECT_EQ (directory.getNumberOfChildFiles (juce::File::findFilesAndDirectories), kitFiles);
        }
    }
}
