#pragma once

#include <juce_events/juce_events.h>

#include <chrono>

namespace juce
{
    // The framework's own step of its message loop on this platform.
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace messages
{
    // Handles the window system's events and the posted messages until the
    // condition holds; false when it still does not after a generous bound.
    template <typename Condition>
    bool handleUntil (Condition&& condition)
    {
        const auto giveUpAt = std::chrono::steady_clock::now() + std::chrono::seconds (30);
        while (! condition())
        {
            if (std::chrono::steady_clock::now() > giveUpAt)
                return false;
            if (! juce::dispatchNextMessageOnSystemQueue (true))
                juce::Thread::sleep (2);
        }
        return true;
    }
}
