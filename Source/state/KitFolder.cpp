/*
 * Keeps one folder of kit files, where a kit's name and its path are tied through legalName and
 * fileOf. Every change goes through those two, so the same name leads to the same file whether a
 * kit is saved, looked up, renamed or deleted. An empty juce::File from fileOf means that no file
 * can carry the name, and it is tested before the disk is changed under that name. The content
 * itself is read and written by KitFile.
 */
#include "state/KitFolder.h"

namespace
{
    // As people read numbers: "Boom 9" before "Boom 10".
    void sortByName (std::vector<KitFolder::Entry>& entries)
    {
        std::sort (entries.begin(), entries.end(), [] (const auto& a, const auto& b) { return a.name.compareNatural (b.name) < 0; });
    }
}

std::vector<KitFolder::Entry> KitFolder::kits() const
{
    std::vector<Entry> entries;
    for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, juce::String ("*") + KitFile::extension))
        entries.push_back ({ file.getFileNameWithoutExtension(), file });

    sortByName (entries);
    return entries;
}

std::vector<KitFolder::Entry> KitFolder::kitsOf (const juce::Array<juce::File>& folders)
{
    // Names are compared with their case, so "Boom" and "boom" from two folders are both listed.
    std::vector<Entry> all;
    juce::StringArray names;
    for (const auto& each : folders)
        for (auto& entry : KitFolder (each).kits())
            if (names.addIfNotAlreadyThere (entry.name))
                all.push_back (std::move (entry));

    sortByName (all);
    return all;
}

bool KitFolder::contains (const juce::String& name) const
{
    const auto file = fileOf (name);
    return file != juce::File() && file.existsAsFile();
}

juce::String KitFolder::legalName (const juce::String& name)
{
    // " ..Boom: 9 " becomes "Boom 9". Leading dots go after the refused characters, because
    // removing those can bring a dot to the front; the last trim takes a space that the cut may
    // leave at the end.
    return juce::File::createLegalFileName (name.trim())
        .trimCharactersAtStart (". ")
        .substring (0, KitFile::maximumNameLength)
        .trim();
}

juce::File KitFolder::fileOf (const juce::String& name) const
{
    const auto legal = legalName (name);
    // Without this a nameless kit would get a file called by the extension alone.
    if (legal.isEmpty())
        return {};
    return folder.getChildFile (legal + KitFile::extension);
}

juce::String KitFolder::save (const Kit& kit) const
{
    const auto file = fileOf (kit.name);
    if (file == juce::File())
        return "a kit needs a name with a letter or a digit";
    if (! folder.createDirectory())
        return "the kit folder cannot be made: " + folder.getFullPathName();

    auto named = kit;
    // The name inside the file must agree with the file name, by which kits() lists it.
    named.name = legalName (kit.name);
    if (! KitFile::write (named, file))
        return "the kit cannot be written: " + file.getFullPathName();
    return {};
}

// A name that differs only in case may name the same file (on Windows,
// whose file names ignore case): the kit then moves aside first, so that
// writing it under its new name never deletes it.
juce::String KitFolder::rename (const juce::String& from, const juce::String& to) const
{
    auto source = fileOf (from);
    const auto target = fileOf (to);
    if (target == juce::File())
        return "a kit needs a name with a letter or a digit";

    // Read before anything moves, so a source that cannot be read leaves the folder as it was.
    auto read = KitFile::read (source);
    if (! read.kit.has_value())
        return read.error;

    const bool sameFile = target.existsAsFile() && source.getFileIdentifier() == target.getFileIdentifier();
    if (target.existsAsFile() && ! sameFile)
        return "a kit named \"" + legalName (to) + "\" already exists";

    if (sameFile && source != target)
    {
        const auto aside = source.getNonexistentSibling (false);
        if (! source.moveFileTo (aside))
            return "the kit cannot be renamed: " + source.getFullPathName();
        source = aside;
    }

    read.kit->name = legalName (to);
    if (! KitFile::write (*read.kit, target))
        return "the kit cannot be written: " + target.getFullPathName();
    // With equal paths the source is the file just written and must stay.
    if (source != target && ! source.deleteFile())
        return "the kit's old file cannot be removed: " + source.getFullPathName();
    return {};
}

juce::String KitFolder::remove (const juce::String& name) const
{
    const auto file = fileOf (name);
    if (file == juce::File() || ! file.existsAsFile())
        return "no kit named \"" + name + "\"";
    if (! file.deleteFile())
        return "the kit cannot be deleted: " + file.getFullPathName();
    return {};
}
