/*
 * Turns the command line into a RenderOptions value and builds the help and version texts.
 * parseOptions walks the arguments once, converting values with the small parse helpers, and only
 * afterwards checks how the options combine, so those checks do not depend on the order of the
 * arguments. A file option that was not given stays a default juce::File, which is what the checks
 * compare against. The first problem found ends the parse with a RenderError. The limits for rate,
 * block size, length and repeats come from the same constants in the parser and in the help.
 */
#include "RenderOptions.h"

#include "ParameterSummary.h"
#include "Presets.h"
#include "state/PatternMidiFile.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace
{
    // Both ends are allowed. A changed limit reaches the check and the help text together.
    constexpr int minimumRate = 8000, maximumRate = 384000;
    constexpr int maximumBlockSize = 65536;

    // Accepts the text only if all of it, apart from surrounding blanks, is one finite number;
    // `option` only names the culprit in the error.
    double parseNumber (const juce::String& option, const juce::String& text)
    {
        // The trimmed string has to stay alive until the checks are done, because `end` points
        // into its characters.
        const auto trimmed = text.trim();
        char* end = nullptr;
        // strtod sets errno on a range error but does not clear it on success, so a value left by
        // an earlier call would look like a failure here.
        errno = 0;
        const auto value = std::strtod (trimmed.toRawUTF8(), &end);

        // Each test catches something the others let through: empty text parses as 0 with `end` on
        // the terminator, "12abc" stops at the 'a', "1e999" sets errno, and "inf" and "nan" parse
        // without any error.
        if (trimmed.isEmpty() || *end != 0 || errno != 0 || ! std::isfinite (value))
            throw RenderError (option + ": '" + text + "' is not a number");

        return value;
    }

    // Goes through parseNumber, so "48000.0" and "4.8e4" are accepted as 48000, while 48000.5 is
    // refused.
    int parseInteger (const juce::String& option, const juce::String& text, int minimum, int maximum)
    {
        const auto value = parseNumber (option, text);

        // The range is compared while the value is still a double, since converting a double that
        // does not fit into an int is undefined. The cast below relies on this.
        if (value != std::floor (value) || value < minimum || value > maximum)
            throw RenderError (option + ": " + text + " is not a whole number from "
                               + juce::String (minimum) + " to " + juce::String (maximum));

        return static_cast<int> (value);
    }

    // A relative path is resolved against the working directory; an absolute path is taken as it
    // is.
    juce::File fileFromArgument (const juce::String& text)
    {
        return juce::File::getCurrentWorkingDirectory().getChildFile (text);
    }

    // Returns the index from 0, in either case of letter: "c" gives 2. The length is tested before
    // the letter, so "AB" is refused instead of being read as A. The error quotes the text as it
    // was typed.
    int parsePatternName (const juce::String& text)
    {
        const auto name = text.trim().toUpperCase();
        if (name.length() != 1 || name[0] < 'A' || name[0] >= 'A' + PatternBank::numPatterns)
            throw RenderError ("--pattern: expected a pattern from A to H, got '" + text + "'");
        return static_cast<int> (name[0] - 'A');
    }

    // Splits at the first '=': "kick_decay=0.8" gives kick_decay and 0.8. In "a=b=1" the value is
    // "b=1", which parseNumber refuses. Whether the ID exists is not checked here.
    std::pair<juce::String, double> parseSetting (const juce::String& text)
    {
        const auto id = text.upToFirstOccurrenceOf ("=", false, false).trim();

        // Without an '=' upToFirstOccurrenceOf returns the whole text, so an empty ID alone would
        // not reveal the missing sign.
        if (! text.contains ("=") || id.isEmpty())
            throw RenderError ("--set: expected id=value, got '" + text + "'");

        return { id, parseNumber ("--set " + id, text.fromFirstOccurrenceOf ("=", false, false)) };
    }
}

RenderOptions parseOptions (const juce::StringArray& arguments)
{
    RenderOptions options;
    bool haveInput = false;

    for (int i = 0; i < arguments.size(); ++i)
    {
        const auto& argument = arguments[i];

        // Takes the next argument and moves `i` past it, so the loop does not read it as an
        // option. Whatever follows is taken, even with a leading hyphen: "-o --song" names an
        // output file "--song". `argument` still refers to the option itself afterwards, which
        // keeps the error messages right. Call it once per option.
        const auto value = [&]
        {
            if (i + 1 >= arguments.size())
                throw RenderError (argument + " needs a value");
            return arguments[++i];
        };

        // The loop goes on after --help or --version, so a faulty argument anywhere on the line
        // still throws. When an option is repeated the last value wins, except for --set, whose
        // values are collected in the order given.
        if (argument == "-h" || argument == "--help")
            options.showHelp = true;
        else if (argument == "--version")
            options.showVersion = true;
        else if (argument == "-o" || argument == "--output")
            options.output = fileFromArgument (value());
        else if (argument == "--stems")
            options.stemsDirectory = fileFromArgument (value());
        else if (argument == "--no-preroll")
            options.preroll = false;
        else if (argument == "--png")
            options.picture = fileFromArgument (value());
        else if (argument == "--rate")
            options.sampleRate = parseInteger (argument, value(), minimumRate, maximumRate);
        else if (argument == "--block")
            options.blockSize = parseInteger (argument, value(), 1, maximumBlockSize);
        else if (argument == "--channels")
            options.channels = parseInteger (argument, value(), 1, 2);
        else if (argument == "--preset")
            options.preset = value();
        else if (argument == "--set")
            options.settings.push_back (parseSetting (value()));
        else if (argument == "--kit")
            options.kit = fileFromArgument (value());
        else if (argument == "--length")
        {
            const auto text = value();
            const auto seconds = parseNumber (argument, text);
            // 0 is refused and exactly maximumLengthSeconds is accepted. The text is kept beside
            // the number so that the error can show what was typed.
            if (seconds <= 0.0 || seconds > maximumLengthSeconds)
                throw RenderError ("--length: " + text + " is not above 0 and at most "
                                   + juce::String (maximumLengthSeconds) + " seconds");
            options.lengthSeconds = seconds;
        }
        else if (argument == "--pattern-file")
            options.patternFile = fileFromArgument (value());
        else if (argument == "--pattern")
            options.pattern = parsePatternName (value());
        else if (argument == "--repeats")
            options.repeats = parseInteger (argument, value(), 1, PatternMidiFile::maximumRepeats);
        else if (argument == "--fill")
            options.fill = true;
        else if (argument == "--song")
            options.song = true;
        else if (argument == "--export-midi")
            options.exportMidi = fileFromArgument (value());
        else if (argument == "--format")
        {
            const auto text = value();
            if (text != "24" && text != "float")
                throw RenderError ("--format: expected 24 or float, got '" + text + "'");
            options.floatFormat = text == "float";
        }
        else if (argument.startsWith ("-"))
            throw RenderError ("unknown option '" + argument + "' (see --help)");
        else if (haveInput)
            throw RenderError ("more than one input file given: '" + argument + "'");
        else
        {
            options.input = fileFromArgument (argument);
            haveInput = true;
        }
    }

    // Leaves before the checks on combinations, so that --help alone does not fail for want of an
    // output file.
    if (options.showHelp || options.showVersion)
        return options;

    const bool haveKit = options.kit != juce::File();
    if (haveKit && options.preset.isNotEmpty())
        throw RenderError ("--kit and --preset cannot be used together: a kit sets every parameter");
    if (options.patternFile != juce::File() && haveInput)
        throw RenderError ("a MIDI file and --pattern-file cannot be used together");
    // With this check first, the next one can only concern a run without a MIDI file. A plain
    // "--repeats 1" equals the default and does not count as choosing a pattern.
    if (options.choosesPattern() && haveInput)
        throw RenderError ("--pattern, --repeats, --song, --fill and --export-midi do not apply to a MIDI file");
    // Only the presence of a kit can be seen here, as no file has been read yet. choosePatterns
    // throws later if the kit turns out to hold no patterns.
    if (options.choosesPattern() && options.patternFile == juce::File() && ! haveKit)
        throw RenderError ("--pattern, --repeats, --song, --fill and --export-midi need --pattern-file or a kit with patterns");
    if (options.song && (options.pattern.has_value() || options.repeats != 1))
        throw RenderError ("--song plays the song's own patterns and repeats: --pattern and --repeats do not apply");
    // An export writes no audio, so it needs neither -o nor --stems, and the output checks below
    // are skipped for it.
    if (options.exportMidi != juce::File())
        return options;

    const bool haveOutput = options.output != juce::File(), haveStems = options.stemsDirectory != juce::File();
    if (haveOutput && haveStems)
        throw RenderError ("--stems and -o cannot be used together: the stems directory holds the mix as mix.wav");
    if (! haveOutput && ! haveStems)
        throw RenderError ("no output file given (use -o FILE or --stems DIR, see --help)");

    return options;
}

juce::String helpText()
{
    juce::String text;
    // The defaults shown, such as 48000 and 512, are typed into the text. They have to be changed
    // together with the initialisers in RenderOptions.
    text << "Usage: zabro-render [options] [input.mid] -o output.wav\n"
         << "       zabro-render [options] [input.mid] --stems DIR\n"
         << "       zabro-render [options] --pattern-file FILE --export-midi OUT.mid\n"
         << "\n"
         << "Renders a standard MIDI file (type 0 or 1, all tracks, tempo map honoured)\n"
         << "through OSK ZABRO into a WAV file. With no input file a built-in demo groove\n"
         << "of 4 bars at 120 BPM plays every voice.\n"
         << "\n"
         << "Options:\n"
         << "  -o, --output FILE   the WAV file to write (this or --stems is required)\n"
         << "  --stems DIR         renders through OSK ZABRO Multi and writes each of its\n"
         << "                      outputs into DIR (made if missing): mix.wav, kick.wav,\n"
         << "                      snare.wav, clap.wav, closed-hat.wav, open-hat.wav, tom.wav\n"
         << "                      and rim.wav, all of the same length, rate and format.\n"
         << "                      A voice's file holds the voice at its level, placed as\n"
         << "                      in the mix, with the volume but without the drive\n"
         << "  --rate HZ           sample rate, " << minimumRate << " to " << maximumRate << " (default 48000)\n"
         << "  --block N           block size in samples, 1 to " << maximumBlockSize << " (default 512)\n"
         << "  --channels 1|2      mono or stereo output (default 2)\n"
         << "  --preset P          a factory preset, by name or program number (below)\n"
         << "  --kit FILE          renders with a kit's sound (.zabrokit): every parameter\n"
         << "                      as the kit sets it (not with --preset). When neither a\n"
         << "                      MIDI file nor --pattern-file is given, the kit's patterns\n"
         << "                      play as a pattern file's would, the kit's own selected\n"
         << "                      pattern unless --pattern chooses\n"
         << "  --set ID=VALUE      sets a parameter in its own units (repeatable), applied\n"
         << "                      after the preset or the kit, e.g. --set kick_decay=0.8\n"
         << "                      --set volume=-3\n"
         << "  --length SECONDS    length of the output (default: the input's length plus\n"
         << "                      the 2 s tail), at most " << maximumLengthSeconds << " s\n"
         << "  --format 24|float   24-bit PCM or 32-bit float samples (default 24)\n"
         << "  --png FILE          also writes a picture of the waveform (of the mix)\n"
         << "  --pattern-file FILE\n"
         << "                      renders a pattern of the app's pattern file (.zabropat)\n"
         << "                      at its tempo and swing, instead of a MIDI file\n"
         << "  --pattern A-H       the pattern to render (default A, or the kit's own)\n"
         << "  --repeats N         how often the pattern plays, 1 to " << PatternMidiFile::maximumRepeats << " (default 1)\n"
         << "  --song              plays the song of the pattern file (or the kit) once from\n"
         << "                      its start, whether or not it loops, instead of a pattern\n"
         << "  --fill              plays the pattern with fill on: its FILL steps play, its\n"
         << "                      !FILL steps do not (Export MIDI writes it with fill off)\n"
         << "  --export-midi FILE  writes the pattern (or with --song the song) as the app's\n"
         << "                      Export MIDI does (type 0, 480 ticks a quarter, channel 10)\n"
         << "                      instead of rendering\n"
         << "  --no-preroll        renders a fresh instance from its first sample; without it\n"
         << "                      " << juce::roundToInt (prerollSeconds * 1000.0) << " ms of silence, not written, come first, so that\n"
         << "                      the parameter ramps have settled as in a running host\n"
         << "  --version           prints the program's name and version\n"
         << "  -h, --help          shows this text\n"
         << "\n"
         << "Keys: 36 kick, 37 rim, 38 snare, 39 clap, 42 closed hat, 45 tom, 46 open hat.\n"
         << "\n"
         << "Presets:\n";

    // The number shown is the position in the factory list, counted from 0, so reordering the
    // presets changes the numbers users see.
    const auto& presets = Presets::getFactoryPresets();
    for (size_t i = 0; i < presets.size(); ++i)
        text << "  " << static_cast<int> (i) << "  " << presets[i].name << "\n";

    text << "\nParameters (ID: range, default):\n";

    for (const auto& parameter : summariseParameters())
        text << "  " << parameter.id.paddedRight (' ', 12) << " "
             << parameter.minimum << " to " << parameter.maximum << ", " << parameter.defaultValue << "\n";

    return text;
}

juce::String versionText()
{
    // The first operand is a juce::String because the version macro is a string literal, and two
    // character pointers cannot be added.
    return juce::String ("zabro-render ") + JucePlugin_VersionString + "\n";
}
