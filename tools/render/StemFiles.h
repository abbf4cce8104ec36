#pragma once

#include "OutputFiles.h"

#include <memory>
#include <vector>

// OSK ZABRO Multi's outputs as WAV files in one directory, one per output
// bus: mix.wav, then one per voice. They are written as a set: none takes its name
// before all are complete, and a failure leaves none behind (nor the
// directory, if it was made for them).
class StemFiles
{
public:
    // Makes the directory if it does not exist; throws RenderError if it is
    // a file, cannot be made or cannot be written in.
    StemFiles (const juce::File& directory, double sampleRate, int channelsPerStem, bool floatFormat);
    ~StemFiles();

    // The block holds the outputs' channels one output after the other.
    void write (const juce::AudioBuffer<float>& block);
    void finishAndCommit();

    // The file of one output: its bus name in lower case, words joined by
    // hyphens ("Closed Hat" is closed-hat.wav).
    static juce::String fileName (const juce::String& busName);

private:
    void discard();

    juce::File directory;
    bool madeDirectory = false;
    bool committed = false;
    int channelsPerStem;
    std::vector<std::unique_ptr<WavFileOutput>> stems;
};
