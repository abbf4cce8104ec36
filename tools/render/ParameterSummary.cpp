/*
 * Builds a temporary processor and describes its ranged parameters as text; parameters of another
 * type are left out.
 */
#include "ParameterSummary.h"

#include "PluginProcessor.h"

std::vector<ParameterSummary> summariseParameters()
{
    std::vector<ParameterSummary> summaries;

    ZabroProcessor processor;
    for (auto* parameter : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
        {
            const auto& range = ranged->getNormalisableRange();
            // The default is stored normalised from 0 to 1, so it is converted to the range's
            // units.
            summaries.push_back ({ ranged->getParameterID(), juce::String (range.start), juce::String (range.end),
                                   juce::String (range.convertFrom0to1 (ranged->getDefaultValue())) });
        }

    return summaries;
}
