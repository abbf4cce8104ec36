#pragma once

#include "state/KitFile.h"

#include <vector>

// A folder of kit files, each named after its kit: "Dusty Boom.zabrokit".
// The user's folder is read, written, renamed in and deleted from; the
// example folders are only read. Each change gives an empty text when it
// was made, else one line that says why not.
class KitFolder
{
public:
    explicit KitFolder (juce::File folderToUse) : folder (std::move (folderToUse)) {}

    struct Entry
    {
        juce::String name;
        juce::File file;
    };

    // The kits in the folder by name, sorted as people read numbers.
    std::vector<Entry> kits() const;

    // The kits of several folders, each name once (the first folder's).
    static std::vector<Entry> kitsOf (const juce::Array<juce::File>& folders);

    const juce::File& getFolder() const noexcept { return folder; }
    bool contains (const juce::String& name) const;

    // The file a kit of this name is kept in; none for a name that no file
    // could carry (empty, or nothing but characters file names refuse).
    juce::File fileOf (const juce::String& name) const;

    // The name as it is kept: without the characters file names refuse,
    // without leading dots and spaces, at most a kit name's length.
    static juce::String legalName (const juce::String& name);

    // Writes the kit under its legal name, replacing a kit of that name (the
    // caller asks first), and makes the folder when it is missing.
    juce::String save (const Kit& kit) const;
    juce::String rename (const juce::String& from, const juce::String& to) const;
    juce::String remove (const juce::String& name) const;

private:
    juce::File folder;
};
