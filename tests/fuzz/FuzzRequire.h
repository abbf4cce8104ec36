#pragma once

#include <cstdio>
#include <cstdlib>

// A broken promise of the code under test: says which, and aborts, so that
// libFuzzer and the corpus replay both report the input as a crash.
inline void fuzzRequire (bool condition, const char* promise)
{
    if (condition)
        return;

    std::fprintf (stderr, "broken: %s\n", promise);
    std::abort();
}
