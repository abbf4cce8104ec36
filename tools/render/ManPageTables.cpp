// zabro-render-man-tables FILE: writes the PRESETS and PARAMETERS sections of
// zabro-render's manual page, in roff, from the same tables that
// zabro-render --help prints. The build puts them into the page.

#include "ParameterSummary.h"
#include "Presets.h"

#include <juce_events/juce_events.h>

#include <iostream>

namespace
{
    // Text for a roff line: hyphens become minus signs, backslashes print as
    // they are, and a leading dot or quote is not read as a request.
    juce::String roffText (const juce::String& text)
    {
        const auto escaped = text.replace ("\\", "\\e").replace ("-", "\\-");
        return escaped.startsWithChar ('.') || escaped.startsWithChar ('\'') ? "\\&" + escaped : escaped;
    }

    juce::String tablesInRoff()
    {
        juce::String roff;
        roff << ".SH PRESETS\n"
             << "The factory presets, by number and name, for \\fB\\-\\-preset\\fR.\n"
             << "A preset sets tune and decay of every voice and the drive.\n";

        const auto& presets = Presets::getFactoryPresets();
        for (size_t i = 0; i < presets.size(); ++i)
            roff << ".TP\n.B " << static_cast<int> (i) << "\n" << roffText (presets[i].name) << "\n";

        roff << ".SH PARAMETERS\n"
             << "The parameters, by ID, for \\fB\\-\\-set\\fR: their range and default\n"
             << "in the parameter's own units.\n";

        for (const auto& parameter : summariseParameters())
            roff << ".TP\n.B " << roffText (parameter.id) << "\n"
                 << roffText (parameter.minimum + " to " + parameter.maximum + ", default " + parameter.defaultValue) << "\n";

        return roff;
    }
}

int main (int argc, char* argv[])
{
    if (argc != 2)
    {
        std::cerr << "usage: zabro-render-man-tables FILE" << std::endl;
        return 2;
    }

    const juce::ScopedJuceInitialiser_GUI juceInitialiser;
    const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (juce::CharPointer_UTF8 (argv[1]));

    if (! file.replaceWithText (tablesInRoff(), false, false, "\n"))
    {
        std::cerr << "zabro-render-man-tables: cannot write " << file.getFullPathName() << std::endl;
        return 1;
    }

    return 0;
}
