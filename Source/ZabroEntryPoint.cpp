#include "PluginProcessor.h"

// The plug-in formats' wrappers make their processor here.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new ZabroProcessor();
}
