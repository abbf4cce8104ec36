#pragma once

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_graphics/juce_graphics.h>

// A file that is written under a temporary name in its target's directory and
// only takes the target's name when it is complete; if it is never committed
// the temporary file is deleted.
class PendingFile
{
public:
    explicit PendingFile (const juce::File& target);  // throws RenderError if the target cannot be written

    juce::OutputStream& stream() { return *output; }
    std::unique_ptr<juce::FileOutputStream> releaseStream() { return std::move (output); }
    void commit();

private:
    juce::File target;
    juce::TemporaryFile temporary;
    std::unique_ptr<juce::FileOutputStream> output;
};

class WavFileOutput
{
public:
    WavFileOutput (const juce::File& target, double sampleRate, int channels, bool floatFormat);

    void write (const juce::AudioBuffer<float>& block);
    void write (const float* const* channels, int numChannels, int numSamples);
    void finishAndCommit();

    // The two halves of finishAndCommit: completes the file, then gives it its name.
    void finish();
    void commit();

private:
    PendingFile file;
    juce::FileOutputStream* stream = nullptr;  // owned by the writer
    std::unique_ptr<juce::AudioFormatWriter> writer;
};

// Collects the smallest and largest sample of each channel per picture column
// while the audio is rendered, then draws one lane per channel.
class WaveformPicture
{
public:
    WaveformPicture (juce::int64 totalSamples, int channels);

    void add (const juce::AudioBuffer<float>& block);
    juce::Image draw() const;

    static constexpr int width = 1200, height = 400;

private:
    struct Extent
    {
        float low = 0.0f, high = 0.0f;
    };

    juce::int64 totalSamples;
    juce::int64 samplesSeen = 0;
    std::vector<std::vector<Extent>> columns;  // [channel][column]
};

// Writes the image as PNG into the file, which the caller then commits.
void writePng (const juce::Image& image, PendingFile& file);
