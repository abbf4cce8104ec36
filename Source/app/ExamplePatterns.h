#pragma once

#include <juce_core/juce_core.h>

// Where the example pattern files are installed with the app.
namespace ExamplePatterns
{
    juce::File folder();
}
