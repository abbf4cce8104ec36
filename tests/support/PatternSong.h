#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

// A song for the host-level tests of the drum machine: a host transport that
// plays it, the notes a pattern file's pattern plays on it (worked out here
// from the file alone, not by the plug-in's code), and the state child that
// hands the plug-in the patterns.
namespace song
{
    // The General MIDI keys of the rows of a pattern file, in voice order.
    inline constexpr const char* rowNames[7] { "kick", "snare", "clap", "chat", "ohat", "tom", "rim" };
    inline constexpr int rowKeys[7] { 36, 38, 39, 42, 46, 45, 37 };

    struct Note
    {
        int sample;
        int key;
        int velocity;
    };

    // A host's transport as a play head: stopped, or playing from a song
    // position at a tempo; the host moves it on after each block. It tells
    // its position in every block, or (as LV2 hosts send time:Position) only
    // in the block where it starts, stops or jumps. It counts in quarter
    // notes, or as a host in 6/8 counts its beats, in eighths (the framework's
    // LV2 hosting passes the count and the unit on as time:beat and
    // time:beatUnit).
    class Transport : public juce::AudioPlayHead
    {
    public:
        enum class Tells { everyBlock, changesOnly };

        explicit Transport (double rate, Tells tells = Tells::everyBlock) : sampleRate (rate), onlyChanges (tells == Tells::changesOnly) {}

        void play (double fromQuarters, double beatsPerMinute)
        {
            playing = true;
            quarters = fromQuarters;
            bpm = beatsPerMinute;
            changed = true;
        }

        void stop()
        {
            playing = false;
            changed = true;
        }

        void countInEighths() { beatUnit = 8; }

        void moveOn (int numSamples)
        {
            samples += numSamples;
            if (playing)
                quarters += numSamples * bpm / (60.0 * sampleRate);
            changed = false;
        }

        juce::Optional<PositionInfo> getPosition() const override
        {
            if (onlyChanges && ! changed)
                return {};

            PositionInfo info;
            info.setIsPlaying (playing);
            const double beatsPerQuarter = beatUnit / 4.0;
            info.setBpm (bpm * beatsPerQuarter);
            info.setPpqPosition (quarters * beatsPerQuarter);
            info.setTimeSignature (TimeSignature { beatUnit == 4 ? 4 : 6, beatUnit });
            info.setPpqPositionOfLastBarStart (std::floor (quarters / 4.0) * 4.0 * beatsPerQuarter);
            info.setTimeInSamples (samples);
            info.setTimeInSeconds (static_cast<double> (samples) / sampleRate);
            return info;
        }

    private:
        double sampleRate;
        bool onlyChanges;
        bool changed = true;
        bool playing = false;
        double quarters = 0.0, bpm = 120.0;
        int beatUnit = 4;
        std::int64_t samples = 0;
    };

    // A pattern file with swing, accents, the hat choke, a 16-step pattern A
    // and a 12-step pattern B (the others empty).
    inline const juce::String swungPatterns = [] {
        juce::String patterns;
        for (int pattern = 2; pattern < 8; ++pattern)
            patterns << R"(, { "length": 16, "kick": "................", "snare": "................", "clap": "................",
                         "chat": "................", "ohat": "................", "tom": "................", "rim": "................" })";

        return juce::String (R"({ "format": "OSK ZABRO patterns", "version": 1, "tempo": 120, "swing": 62, "patterns": [
            { "length": 16, "kick": "X.x.......x.....", "snare": "....X..x.x..X...", "clap": "............x...",
              "chat": "x.x.x.x.x.x.x...", "ohat": "..............x.", "tom": "...........x....", "rim": ".......x........" },
            { "length": 12, "kick": "X.....x..x......", "snare": "...X.....X......", "clap": "........X.......",
              "chat": "xxx.xx.xx.xxxxxx", "ohat": "..X.....x.......", "tom": ".....x......X...", "rim": "..........x....." })")
               + patterns + " ] }";
    }();

    // A pattern file's text, its swing and one of its patterns, read with the
    // framework's JSON reader.
    struct PatternFile
    {
        juce::String text;
        double swing = 0.5;
        int length = 16;
        std::array<juce::String, 7> rows;

        PatternFile (const juce::String& fileText, int pattern) : text (fileText)
        {
            const auto json = juce::JSON::parse (text);
            swing = static_cast<double> (json["swing"]) / 100.0;
            const auto chosen = json["patterns"][pattern];
            length = chosen["length"];
            for (size_t row = 0; row < rows.size(); ++row)
                rows[row] = chosen[rowNames[row]].toString();
        }
    };

    // The note-ons the pattern plays from the song's start for numSamples
    // samples: step k of every repeat k 16ths after the repeat's start, an odd
    // k late by (swing - 50 %) of two 16ths, at the nearest sample.
    inline std::vector<Note> notesOf (const PatternFile& file, double beatsPerMinute, double sampleRate, int numSamples)
    {
        const long double samplesPerQuarter = static_cast<long double> (sampleRate) * 60.0L / beatsPerMinute;
        std::vector<Note> notes;
        for (std::int64_t sixteenth = 0;; ++sixteenth)
        {
            const int index = static_cast<int> (sixteenth % file.length);
            const long double delay = index % 2 == 1 ? (static_cast<long double> (file.swing) - 0.5L) * 0.5L : 0.0L;
            const auto sample = static_cast<std::int64_t> (std::floor ((sixteenth / 4.0L + delay) * samplesPerQuarter + 0.5L));
            if (sample >= numSamples)
                return notes;

            for (size_t row = 0; row < file.rows.size(); ++row)
            {
                const auto step = file.rows[row][index];
                if (step == 'x' || step == 'X')
                    notes.push_back ({ static_cast<int> (sample), rowKeys[row], step == 'X' ? 127 : 100 });
            }
        }
    }

    // Plays numSamples in blocks with the notes at their samples and the host's
    // transport stopped for the first block, then playing from quarter
    // `fromQuarters` of the song at the tempo: the way a host plays a song
    // from a place in it.
    inline juce::AudioBuffer<float> playFrom (juce::AudioProcessor& plugin, int numSamples, const std::vector<Note>& notes,
                                              int blockSize, double beatsPerMinute, double fromQuarters, Transport& transport)
    {
        plugin.setPlayHead (&transport);

        const int numChannels = plugin.getTotalNumOutputChannels();
        juce::AudioBuffer<float> output (numChannels, numSamples), block (numChannels, blockSize);
        juce::MidiBuffer midi;
        for (int start = 0; start < numSamples; start += blockSize)
        {
            if (start == blockSize)
                transport.play (fromQuarters, beatsPerMinute);

            midi.clear();
            for (const auto& note : notes)
                if (note.sample >= start && note.sample < start + blockSize)
                    midi.addEvent (juce::MidiMessage::noteOn (1, note.key, static_cast<juce::uint8> (note.velocity)), note.sample - start);

            block.clear();
            plugin.processBlock (block, midi);
            for (int channel = 0; channel < numChannels; ++channel)
                output.copyFrom (channel, start, block, channel, 0, std::min (blockSize, numSamples - start));
            transport.moveOn (blockSize);
        }

        plugin.setPlayHead (nullptr);
        return output;
    }

    // From the song's start.
    inline juce::AudioBuffer<float> playFromTheStart (juce::AudioProcessor& plugin, int numSamples, const std::vector<Note>& notes,
                                                      int blockSize, double beatsPerMinute, Transport& transport)
    {
        return playFrom (plugin, numSamples, notes, blockSize, beatsPerMinute, 0.0, transport);
    }

    inline juce::AudioBuffer<float> playFrom (juce::AudioProcessor& plugin, int numSamples, const std::vector<Note>& notes,
                                              double sampleRate, int blockSize, double beatsPerMinute, double fromQuarters,
                                              Transport::Tells tells = Transport::Tells::everyBlock)
    {
        Transport transport (sampleRate, tells);
        return playFrom (plugin, numSamples, notes, blockSize, beatsPerMinute, fromQuarters, transport);
    }

    inline juce::AudioBuffer<float> playFromTheStart (juce::AudioProcessor& plugin, int numSamples, const std::vector<Note>& notes,
                                                      double sampleRate, int blockSize, double beatsPerMinute,
                                                      Transport::Tells tells = Transport::Tells::everyBlock)
    {
        return playFrom (plugin, numSamples, notes, sampleRate, blockSize, beatsPerMinute, 0.0, tells);
    }

    // The state's child that gives the plug-in these patterns, with pattern 0
    // selected and "play with host" on or off.
    inline juce::ValueTree sequencerChild (const juce::String& patternsText, bool playWithHost)
    {
        juce::ValueTree child ("SEQUENCER");
        child.setProperty ("patterns", patternsText, nullptr);
        child.setProperty ("pattern", 0, nullptr);
        child.setProperty ("playWithHost", playWithHost ? 1 : 0, nullptr);
        child.setProperty ("panelOpen", 0, nullptr);
        return child;
    }

    // The plug-in's own state bytes (a parameter tree, perhaps followed by a
    // wrapper's trailer) with a child added to the tree.
    inline juce::MemoryBlock withChild (const juce::MemoryBlock& pluginState, const juce::ValueTree& child)
    {
        auto tree = juce::ValueTree::readFromData (pluginState.getData(), pluginState.getSize());
        juce::MemoryBlock treeBytes, result;
        {
            juce::MemoryOutputStream stream (treeBytes, false);
            tree.writeToStream (stream);
        }
        tree.appendChild (child, nullptr);
        {
            juce::MemoryOutputStream stream (result, false);
            tree.writeToStream (stream);
            stream.write (static_cast<const char*> (pluginState.getData()) + treeBytes.getSize(), pluginState.getSize() - treeBytes.getSize());
        }
        return result;
    }
}
