/*
 * Writes a multi-bus block into one WAV file per output bus and makes the set appear together or
 * not at all. The constructor opens the files, write splits each block among them, and
 * finishAndCommit puts them in place; a destructor that runs without that commit discards
 * everything.
 */
#include "StemFiles.h"

#include "RenderOptions.h"
#include "ZabroMultiProcessor.h"

StemFiles::StemFiles (const juce::File& target, double sampleRate, int channels, bool floatFormat)
    : directory (target),
      channelsPerStem (channels)
{
    const auto path = directory.getFullPathName();

    if (directory.existsAsFile())
        throw RenderError ("--stems: " + path + " is a file, not a directory");

    if (! directory.isDirectory())
    {
        if (! directory.createDirectory().wasOk())
            throw RenderError ("--stems: cannot make the directory " + path);
        // Remembered so that discard deletes the directory only if it was made here, never one the
        // user already had.
        madeDirectory = true;
    }

    // A constructor that throws gets no destructor call, so it has to clean up itself.
    try
    {
        for (const auto* bus : ZabroMultiProcessor::busName)
            stems.push_back (std::make_unique<WavFileOutput> (directory.getChildFile (fileName (bus)), sampleRate, channels, floatFormat));
    }
    catch (...)
    {
        discard();
        throw;
    }
}

juce::String StemFiles::fileName (const juce::String& busName)
{
    return busName.toLowerCase().replaceCharacter (' ', '-') + ".wav";
}

StemFiles::~StemFiles()
{
    if (! committed)
        discard();
}

void StemFiles::discard()
{
    stems.clear();  // deletes the unfinished files
    if (madeDirectory)
        directory.deleteRecursively();
}

void StemFiles::write (const juce::AudioBuffer<float>& block)
{
    for (size_t stem = 0; stem < stems.size(); ++stem)
    {
        // With two channels per stem, stem 2 starts at channel 4.
        const auto first = static_cast<int> (stem) * channelsPerStem;
        stems[stem]->write (block.getArrayOfReadPointers() + first, channelsPerStem, block.getNumSamples());
    }
}

// Every file is finished before the first is renamed; should a rename still
// fail, the stems already in place are removed again.
void StemFiles::finishAndCommit()
{
    for (auto& stem : stems)
        stem->finish();

    std::vector<juce::File> placed;
    try
    {
        for (size_t stem = 0; stem < stems.size(); ++stem)
        {
            // A file is listed after its commit succeeds, so a failing one is not among those
            // deleted.
            stems[stem]->commit();
            placed.push_back (directory.getChildFile (fileName (ZabroMultiProcessor::busName[stem])));
        }
    }
    catch (...)
    {
        for (auto& file : placed)
            file.deleteFile();
        throw;
    }

    committed = true;
}
