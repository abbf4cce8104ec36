/*
 * Sorts the command line in two passes and hands back an exit code when the app should end without
 * a window. answer() first checks the arguments, then looks for one that asks for printed text;
 * zoom() reads the level separately, once answer() has returned nothing. ZoomSetting parses and
 * describes the levels, so the check, the refusal and the help text rely on the same source.
 */
#include "AppCommandLine.h"

#include "state/SettingsFiles.h"
#include "ui/ZoomSetting.h"

#include <iostream>

namespace
{
    constexpr int usageErrorExitCode = 2;
    constexpr const char* versionOption = "--version";
    constexpr const char* zoomOption = "--zoom";

    // These arguments stand alone and lead to printed text; --zoom is left out because it takes a
    // value and lets the app start.
    bool isAnswered (const juce::String& argument)
    {
        return argument == versionOption || argument == "--help" || argument == "-h";
    }

    int refuse (const juce::String& problem)
    {
        std::cerr << AppCommandLine::programName << ": " << problem << " (see --help)" << std::endl;
        return usageErrorExitCode;
    }
}

std::optional<int> AppCommandLine::answer (const juce::StringArray& arguments)
{
    // The arguments are all checked before any answer is printed, so one bad argument outweighs a
    // request for help: "--help extra" is refused with exit code 2 and prints no help.
    for (int i = 0; i < arguments.size(); ++i)
    {
        const auto& argument = arguments[i];
        if (argument == zoomOption)
        {
            // The increment steps over the level, so that the loop does not take it for an
            // argument of its own. When --zoom comes last, StringArray gives an empty string for
            // the index past the end, and trimEnd() takes the space after the option out of the
            // message.
            const auto level = arguments[++i];
            if (! ZoomSetting::parseLevel (level))
                return refuse ("'" + (juce::String (zoomOption) + " " + level).trimEnd() + "': the zoom is one of "
                               + ZoomSetting::describeLevels());
        }
        else if (! isAnswered (argument))
        {
            const auto what = argument.startsWith ("-") ? "unknown option" : "unexpected argument";
            return refuse (juce::String (what) + " '" + argument + "'");
        }
    }

    // The first such argument decides: "--version --help" prints the version alone.
    for (const auto& argument : arguments)
        if (isAnswered (argument))
        {
            std::cout << (argument == versionOption ? versionText() : helpText()) << std::flush;
            return 0;
        }

    return std::nullopt;
}

std::optional<int> AppCommandLine::zoom (const juce::StringArray& arguments)
{
    // indexOf() gives -1 when --zoom is absent, hence the test before the next argument is read.
    // With several --zoom options the first one counts, although answer() checks the later ones
    // too.
    const int index = arguments.indexOf (zoomOption);
    return index >= 0 ? ZoomSetting::parseLevel (arguments[index + 1]) : std::nullopt;
}

juce::String AppCommandLine::versionText()
{
    return juce::String (programName) + " " + JucePlugin_VersionString + "\n";
}

juce::String AppCommandLine::helpText()
{
    const auto settingsFile = SettingsFiles::app().getDefaultFile().getFullPathName();

    juce::String text;
    text << "Usage: " << programName << " [--zoom PERCENT] [--help | --version]\n"
         << "\n"
         << JucePlugin_Name << " " << JucePlugin_VersionString << " by " << JucePlugin_Manufacturer << ", an analog-style drum machine with\n"
         << "seven synthesised voices, as an app of its own: it opens the plug-in's window,\n"
         << "whose buttons play the voices, and plays through the computer's audio\n"
         << "devices. MIDI keyboards play the voices too (on Linux through the ALSA\n"
         << "sequencer).\n"
         << "\n"
         << "Options:\n"
         << "  --zoom PERCENT  opens the window at this zoom (" << ZoomSetting::describeLevels() << ")\n"
         << "                  for this run; the default stays as it is\n"
         << "  --version       prints the program's name and version\n"
         << "  -h, --help      shows this text\n"
         << "\n"
         << "Audio: in the window, Options > Audio/MIDI Settings... chooses the device type\n"
         << "(on Linux ALSA or JACK, on Windows WASAPI or DirectSound), the output, the\n"
         << "sample rate and the buffer size; the choice is kept for the next start in\n"
         << "  " << settingsFile << "\n"
         << "On Linux the app first plays through ALSA when the machine has a sound card\n"
         << "(or PipeWire's ALSA device), otherwise through a running JACK server; started\n"
         << "as \"pw-jack " << programName << "\", it plays through PipeWire's JACK. More in " << programName << "(1)\n"
         << "and in the README's section on the Standalone app.\n"
         << "\n"
         << "Zoom: the program box's list ends with Zoom, which sets the window's size for\n"
         << "this and every later window of the app and the plug-ins. The choice is kept in\n"
         << "  " << ZoomSetting::defaultFile().getFullPathName() << "\n"
         << "The desktop's own scale applies on top of it.\n"
         << "\n"
         << "On Linux the window needs an X display, the one DISPLAY names.\n";
    return text;
}
