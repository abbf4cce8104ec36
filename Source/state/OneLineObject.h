#pragma once

#include <juce_core/juce_core.h>

// A JSON object that writes itself on one line, with whatever it holds,
// however the document around it is laid out: a file of many small objects
// (a row's lists of 64 values, a song's entries) would otherwise take a line
// for every value.
class OneLineObject : public juce::DynamicObject
{
public:
    void writeAsJSON (juce::OutputStream& out, int indentLevel, bool, int maximumDecimalPlaces) override
    {
        DynamicObject::writeAsJSON (out, indentLevel, true, maximumDecimalPlaces);
    }
};
