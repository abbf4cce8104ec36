#include "AppCommandLine.h"

#include "AppSettings.h"

#include <iostream>

namespace
{
    constexpr int usageErrorExitCode = 2;
    constexpr const char* versionOption = "--version";

    bool isKnownOption (const juce::String& argument)
    {
        return argument == versionOption || argument == "--help" || argument == "-h";
    }
}

std::optional<int> AppCommandLine::answer (const juce::StringArray& arguments)
{
    for (const auto& argument : arguments)
        if (! isKnownOption (argument))
        {
            const auto what = argument.startsWith ("-") ? "unknown option" : "unexpected argument";
            std::cerr << programName << ": " << what << " '" << argument << "' (see --help)" << std::endl;
            return usageErrorExitCode;
        }

    if (arguments.isEmpty())
        return std::nullopt;

    std::cout << (arguments[0] == versionOption ? versionText() : helpText()) << std::flush;
    return 0;
}

juce::String AppCommandLine::versionText()
{
    return juce::String (programName) + " " + JucePlugin_VersionString + "\n";
}

juce::String AppCommandLine::helpText()
{
    const auto settingsFile = AppSettings::storageOptions().getDefaultFile().getFullPathName();

    juce::String text;
    text << "Usage: " << programName << " [--help | --version]\n"
         << "\n"
         << JucePlugin_Name << " " << JucePlugin_VersionString << " by " << JucePlugin_Manufacturer << ", an analog-style drum machine with\n"
         << "seven synthesised voices, as an app of its own: it opens the plug-in's window,\n"
         << "whose buttons play the voices, and plays through the computer's audio\n"
         << "devices. MIDI keyboards play the voices too (on Linux through the ALSA\n"
         << "sequencer).\n"
         << "\n"
         << "Options:\n"
         << "  --version   prints the program's name and version\n"
         << "  -h, --help  shows this text\n"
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
         << "On Linux the window needs an X display, the one DISPLAY names.\n";
    return text;
}
