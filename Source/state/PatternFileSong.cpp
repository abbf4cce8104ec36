/*
 * Turns a pattern set's song into the "song" and "songLoop" entries of a document and back.
 * Writing passes each entry through entryJson; reading goes down from read through readEntries to
 * readEntry, and the first error text comes back up unchanged, an empty text meaning success. The
 * set is filled while the list is read, so after an error it may hold part of a song.
 */
#include "state/PatternFileSong.h"

#include "state/JsonText.h"
#include "state/OneLineObject.h"

#include <optional>

namespace
{
    const juce::Identifier songKey ("song"), loopKey ("songLoop"), patternKey ("pattern"), repeatsKey ("repeats");

    juce::var entryJson (const Song::Entry& entry)
    {
        // The Ptr keeps the object alive until the returned var holds a reference of its own.
        juce::DynamicObject::Ptr object (new OneLineObject());
        object->setProperty (patternKey, PatternBank::patternLabel (entry.pattern));
        object->setProperty (repeatsKey, entry.repeats);
        return juce::var (object.get());
    }

    // The pattern of a one-letter name, "A" to "H"; none for anything else.
    std::optional<int> patternOf (const juce::var& value)
    {
        // A value that is not text ends the loop before its first turn, so a number is never
        // turned into text and compared. The match is exact: "a" gives none.
        for (int pattern = 0; value.isString() && pattern < PatternBank::numPatterns; ++pattern)
            if (value.toString() == PatternBank::patternLabel (pattern))
                return pattern;
        return std::nullopt;
    }

    juce::String readEntry (const juce::var& value, int number, Song::Entry& entry)
    {
        // The number counts from 1, so the list's first entry is reported as "song entry 1: ".
        const auto prefix = "song entry " + juce::String (number) + ": ";
        auto* object = value.getDynamicObject();
        if (object == nullptr)
            return prefix + "expected an object";

        // A missing key yields a void var, which is no string, so it gets the same message as a
        // wrong pattern.
        const auto pattern = patternOf (object->getProperty (patternKey));
        if (! pattern.has_value())
            return prefix + "pattern must be one letter from \"A\" to \"" + PatternBank::patternLabel (PatternBank::numPatterns - 1) + "\"";
        const auto repeats = JsonText::wholeNumberIn (object->getProperty (repeatsKey), 1, Song::maximumRepeats);
        if (! repeats.has_value())
            return prefix + "repeats must be a whole number from 1 to " + juce::String (Song::maximumRepeats);

        // Both known keys hold good values by now; what is left to find is a key that write never
        // makes, which is refused rather than silently dropped.
        for (const auto& property : object->getProperties())
            if (property.name != patternKey && property.name != repeatsKey)
                return prefix + "unknown entry " + JsonText::quoted (property.name.toString());

        // Assigned only once all checks have passed, so a refused entry leaves its slot as it was.
        entry = { *pattern, *repeats };
        return {};
    }

    juce::String readEntries (const juce::var& value, Song::Entries& entries)
    {
        const auto* list = value.getArray();
        // An empty list is refused as well: a set without a song is written with no list at all.
        // The upper bound is checked before the resize below.
        if (list == nullptr || list->isEmpty() || list->size() > Song::maximumEntries)
            return "song must be a list of 1 to " + juce::String (Song::maximumEntries) + " entries";

        entries.resize (static_cast<size_t> (list->size()));
        for (int index = 0; index < list->size(); ++index)
            if (const auto error = readEntry (list->getReference (index), index + 1, entries[static_cast<size_t> (index)]); error.isNotEmpty())
                return error;
        return {};
    }
}

namespace PatternFileSong
{
    void write (const PatternSet& set, juce::DynamicObject& document)
    {
        // The loop flag is left out too, because read refuses a songLoop that stands without a
        // song.
        if (set.song.empty())
            return;

        juce::Array<juce::var> entries;
        for (const auto& entry : set.song)
            entries.add (entryJson (entry));
        document.setProperty (songKey, entries);
        document.setProperty (loopKey, set.songLoop);
    }

    juce::String read (const juce::DynamicObject& document, int fileVersion, PatternSet& set)
    {
        // Version 1 knows no song: a file of version 1 that names one is
        // refused, not read without it.
        if (fileVersion == 1)
        {
            for (const auto& key : { songKey, loopKey })
                if (document.hasProperty (key))
                    return "unknown entry " + JsonText::quoted (key.toString());
            return {};
        }

        // With neither key present the set is not touched: a song it already held would stay.
        if (! document.hasProperty (songKey))
            return document.hasProperty (loopKey) ? "songLoop is given, but the file has no song" : juce::String();

        if (const auto error = readEntries (document.getProperty (songKey), set.song); error.isNotEmpty())
            return error;

        // The default takes the same path as a given value. Only a real boolean passes the check:
        // 1 or "true" in quotes is refused.
        const auto loop = document.hasProperty (loopKey) ? document.getProperty (loopKey) : juce::var (true);
        if (! loop.isBool())
            return "songLoop must be true or false";
        set.songLoop = loop;
        return {};
    }
}
