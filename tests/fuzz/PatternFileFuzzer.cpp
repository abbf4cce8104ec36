// Bytes read as a pattern file, as PatternFile::read takes them: text that is
// not UTF-8 is refused there, the rest goes to fromText. It is refused or
// loaded, never half-loaded: a refusal says why and gives no set; a loaded set
// is written and read again unchanged.

#include "FuzzRequire.h"
#include "FuzzTarget.h"
#include "state/PatternFile.h"

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (size > static_cast<std::size_t> (PatternFile::maximumBytes))
        return 0;

    const auto* bytes = reinterpret_cast<const char*> (data);
    if (! juce::CharPointer_UTF8::isValidString (bytes, static_cast<int> (size)))
        return 0;

    const auto result = PatternFile::fromText (juce::String::fromUTF8 (bytes, static_cast<int> (size)));

    if (! result.set.has_value())
    {
        fuzzRequire (result.error.isNotEmpty(), "a refusal says what is wrong");
        return 0;
    }

    fuzzRequire (result.error.isEmpty(), "a loaded set comes without an error");
    const auto again = PatternFile::fromText (PatternFile::toText (*result.set));
    fuzzRequire (again.set.has_value() && *again.set == *result.set, "a loaded set is written and read back unchanged");
    return 0;
}
