#include "ExamplePatterns.h"

// ZABRO_EXAMPLE_PATTERNS_DIR: the folder, relative to the app's own; the
// build's platform settings name it.
juce::File ExamplePatterns::folder()
{
    return juce::File::getSpecialLocation (juce::File::currentExecutableFile)
        .getParentDirectory()
        .getChildFile (ZABRO_EXAMPLE_PATTERNS_DIR);
}
