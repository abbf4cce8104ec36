// Replays corpora through a fuzz target without libFuzzer: every file of the
// directories (or the files) named on the command line is handed to the
// target once. A crash or sanitizer report ends the run with a failure; so
// does a directory with no inputs in it, which would otherwise test nothing.

#include "FuzzTarget.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>


namespace
{
    std::vector<std::uint8_t> readBytes (const std::filesystem::path& path)
    {
        std::ifstream stream (path, std::ios::binary);
        return { std::istreambuf_iterator<char> (stream), std::istreambuf_iterator<char>() };
    }

    // The inputs a command-line argument names, in a stable order.
    std::vector<std::filesystem::path> inputsOf (const std::filesystem::path& argument)
    {
        if (! std::filesystem::is_directory (argument))
            return { argument };

        std::vector<std::filesystem::path> files;
        for (const auto& entry : std::filesystem::directory_iterator (argument))
            if (entry.is_regular_file())
                files.push_back (entry.path());

        std::sort (files.begin(), files.end());
        return files;
    }
}

int main (int argc, char** argv)
{
    if (LLVMFuzzerInitialize != nullptr)
        LLVMFuzzerInitialize (&argc, &argv);

    for (int i = 1; i < argc; ++i)
    {
        const auto inputs = inputsOf (argv[i]);
        if (inputs.empty())
        {
            std::fprintf (stderr, "%s holds no inputs\n", argv[i]);
            return 1;
        }

        for (const auto& input : inputs)
        {
            const auto bytes = readBytes (input);
            std::fprintf (stderr, "%s\n", input.c_str());
            LLVMFuzzerTestOneInput (bytes.data(), bytes.size());
        }

        std::fprintf (stderr, "%zu inputs of %s replayed\n", inputs.size(), argv[i]);
    }

    return 0;
}
