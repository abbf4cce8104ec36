#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>

// Points HOME at a folder of the test's own while it lives, so that the
// editor's settings file (the zoom, the default MIDI learn bindings) is the
// test's, and tests running at once do not share it.
class TemporaryHome
{
public:
    TemporaryHome()
    {
        if (const char* home = std::getenv ("HOME"))
            previous = home;
        folder.getFile().createDirectory();
        setenv ("HOME", folder.getFile().getFullPathName().toRawUTF8(), 1);
    }

    ~TemporaryHome()
    {
        if (previous.isNotEmpty())
            setenv ("HOME", previous.toRawUTF8(), 1);
        else
            unsetenv ("HOME");
        folder.getFile().deleteRecursively();
    }

    TemporaryHome (const TemporaryHome&) = delete;
    TemporaryHome& operator= (const TemporaryHome&) = delete;

private:
    juce::TemporaryFile folder;
    juce::String previous;
};
