// Bytes read as a kit file, as KitFile::read takes them: text that is not
// UTF-8 is refused there, the rest goes to fromText. It is refused or loaded,
// never half-loaded: a refusal says why in one line and gives no kit; a
// loaded kit holds values within their ranges and is written and read again
// unchanged.

#include "FuzzRequire.h"
#include "FuzzTarget.h"
#include "state/KitFile.h"

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (size > static_cast<std::size_t> (KitFile::maximumBytes))
        return 0;

    const auto* bytes = reinterpret_cast<const char*> (data);
    if (! juce::CharPointer_UTF8::isValidString (bytes, static_cast<int> (size)))
        return 0;

    const auto result = KitFile::fromText (juce::String::fromUTF8 (bytes, static_cast<int> (size)));

    if (! result.kit.has_value())
    {
        fuzzRequire (result.error.isNotEmpty() && ! result.error.containsAnyOf ("\r\n"), "a refusal says what is wrong in one line");
        return 0;
    }

    fuzzRequire (result.error.isEmpty(), "a loaded kit comes without an error");
    for (int index = 0; index < Params::numParameters; ++index)
    {
        const auto range = Params::rangeOf (Params::ids()[index]);
        const auto value = result.kit->values[static_cast<size_t> (index)];
        fuzzRequire (value >= range.start && value <= range.end, "a loaded value lies within its range");
    }

    const auto again = KitFile::fromText (KitFile::toText (*result.kit));
    fuzzRequire (again.kit.has_value() && *again.kit == *result.kit, "a loaded kit is written and read back unchanged");
    return 0;
}
