#pragma once

#include <juce_core/juce_core.h>

#include <optional>

// The app's command line. --version and --help are answered, --zoom is
// checked, and anything else is refused, before the app opens a window or an
// audio device.
namespace AppCommandLine
{
    inline constexpr const char* programName = "osk-zabro";

    // Prints the answer to --version or --help on the standard output, or a
    // one-line refusal of an unknown argument on the standard error, and
    // returns the exit code. Returns nothing when there are no arguments and
    // the app should start.
    std::optional<int> answer (const juce::StringArray& arguments);

    // The zoom level --zoom asks for, in arguments that answer() let through.
    std::optional<int> zoom (const juce::StringArray& arguments);

    juce::String versionText();
    juce::String helpText();
}
