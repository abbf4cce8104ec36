/*
 * Writes render results so that a target is replaced only by a finished file. PendingFile holds
 * the temporary and its stream; WavFileOutput hands that stream to a WAV writer, and writePng
 * writes to it directly. Failures are thrown as RenderError. For a WAV file the order is write,
 * finish, commit, while a PNG needs only writePng and then commit.
 */
#include "OutputFiles.h"

#include "RenderOptions.h"

PendingFile::PendingFile (const juce::File& targetFile)
    : target (targetFile), temporary (targetFile)
{
    const auto path = target.getFullPathName();

    if (target.isDirectory())
        throw RenderError ("cannot write " + path + ": it is a directory");

    if (! target.getParentDirectory().isDirectory())
        throw RenderError ("cannot write " + path + ": no such directory");

    // Opened in the constructor, so a directory that refuses new files is found before any work is
    // done.
    output = std::make_unique<juce::FileOutputStream> (temporary.getFile());
    if (! output->openedOk())
        throw RenderError ("cannot write in " + target.getParentDirectory().getFullPathName() + ": "
                           + output->getStatus().getErrorMessage());
}

void PendingFile::commit()
{
    // Null after releaseStream: the new owner must then have checked and closed the stream, and
    // only the renaming is left.
    if (output != nullptr)
    {
        // Buffered data may fail only when it reaches the disk, so the status is read after the
        // flush.
        output->flush();
        if (output->getStatus().failed())
            throw RenderError ("writing " + target.getFullPathName() + " failed: " + output->getStatus().getErrorMessage());
        // Closed before the renaming, because Windows does not replace a file with one that is
        // still open.
        output.reset();
    }

    if (! temporary.overwriteTargetFileWithTemporary())
        throw RenderError ("cannot replace " + target.getFullPathName());
}

WavFileOutput::WavFileOutput (const juce::File& target, double sampleRate, int channels, bool floatFormat)
    : file (target)
{
    auto fileStream = file.releaseStream();
    // Kept so that errors can be read from the stream once the writer owns it. It dangles after
    // finish resets the writer.
    stream = fileStream.get();

    const auto bitsPerSample = floatFormat ? 32 : 24;  // 32 bits are written as IEEE float
    // The writer takes ownership only on success, so fileStream keeps the stream until the null
    // check has passed and releases it afterwards.
    writer.reset (juce::WavAudioFormat().createWriterFor (fileStream.get(), sampleRate,
                                                          static_cast<unsigned int> (channels),
                                                          bitsPerSample, {}, 0));
    if (writer == nullptr)
        throw RenderError ("cannot write a WAV file with these settings");

    fileStream.release();
}

void WavFileOutput::write (const juce::AudioBuffer<float>& block)
{
    write (block.getArrayOfReadPointers(), block.getNumChannels(), block.getNumSamples());
}

void WavFileOutput::write (const float* const* channels, int numChannels, int numSamples)
{
    if (! writer->writeFromFloatArrays (channels, numChannels, numSamples))
        throw RenderError ("writing the WAV file failed: " + stream->getStatus().getErrorMessage());
}

void WavFileOutput::finishAndCommit()
{
    finish();
    commit();
}

void WavFileOutput::finish()
{
    const auto finished = writer->flush() && stream->getStatus().wasOk();
    // Status and message are read before the reset, which deletes the stream along with the
    // writer. Nothing may be written after this.
    const auto error = stream->getStatus().getErrorMessage();
    writer.reset();

    if (! finished)
        throw RenderError ("writing the WAV file failed: " + error);
}

void WavFileOutput::commit()
{
    file.commit();
}

// The total is at least 1 because add divides by it.
WaveformPicture::WaveformPicture (juce::int64 numSamples, int channels)
    : totalSamples (juce::jmax<juce::int64> (1, numSamples)),
      columns (static_cast<size_t> (channels), std::vector<Extent> (width))
{
}

void WaveformPicture::add (const juce::AudioBuffer<float>& block)
{
    for (int i = 0; i < block.getNumSamples(); ++i)
    {
        // With 408000 samples each of the 1200 columns covers 340, so sample 1000 falls in column
        // 2. The limit below puts samples past the announced total into the last column.
        const auto column = static_cast<size_t> ((samplesSeen + i) * width / totalSamples);

        // Goes by the picture's channel count: further channels in the block are ignored, but it
        // must not have fewer.
        for (size_t channel = 0; channel < columns.size(); ++channel)
        {
            auto& extent = columns[channel][juce::jmin (column, columns[channel].size() - 1)];
            const auto sample = block.getSample (static_cast<int> (channel), i);
            // Extents start at zero, so a column always reaches the centre line, even if its
            // samples are all positive.
            extent.low = juce::jmin (extent.low, sample);
            extent.high = juce::jmax (extent.high, sample);
        }
    }

    samplesSeen += block.getNumSamples();
}

juce::Image WaveformPicture::draw() const
{
    const juce::Colour channelColours[] { juce::Colour (0xffff9a3c), juce::Colour (0xff3cc8ff) };

    juce::Image image (juce::Image::RGB, width, height, true);
    juce::Graphics g (image);
    g.fillAll (juce::Colour (0xff16181c));

    // Two channels get lanes of 200 pixels, centred at 100 and 300, with full scale 90 pixels from
    // the centre.
    const auto laneHeight = static_cast<float> (height) / static_cast<float> (columns.size());

    for (size_t channel = 0; channel < columns.size(); ++channel)
    {
        const auto top = laneHeight * static_cast<float> (channel);
        const auto centre = top + 0.5f * laneHeight;
        const auto scale = 0.45f * laneHeight;  // full scale nearly fills the lane

        g.setColour (juce::Colour (0xff3a3e46));
        g.drawHorizontalLine (juce::roundToInt (centre), 0.0f, static_cast<float> (width));

        g.setColour (channelColours[channel % 2]);
        for (int x = 0; x < width; ++x)
        {
            const auto& extent = columns[channel][static_cast<size_t> (x)];
            // y grows downwards, so the highest sample has the smaller y. The limit of 1.1 reaches
            // 0.495 of the lane, which keeps overshoots out of the neighbouring one.
            const auto high = centre - scale * juce::jlimit (-1.1f, 1.1f, extent.high);
            const auto low = centre - scale * juce::jlimit (-1.1f, 1.1f, extent.low);
            // At least one pixel tall, so that silence still shows as a line.
            g.drawVerticalLine (x, high, juce::jmax (low, high + 1.0f));
        }
    }

    return image;
}

void writePng (const juce::Image& image, PendingFile& file)
{
    if (! juce::PNGImageFormat().writeImageToStream (image, file.stream()))
        throw RenderError ("writing the PNG file failed");
}
