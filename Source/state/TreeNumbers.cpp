/*
 * Brings text and numbers from a saved tree to one double, then puts both through a single test of
 * range and wholeness.
 */
#include "state/TreeNumbers.h"

#include <cmath>

namespace TreeNumbers
{
    std::optional<int> wholeNumber (const juce::var& value, int minimum, int maximum)
    {
        double number = 0.0;
        if (value.isString())
        {
            const auto text = value.toString();
            // Nine digits reach 999999999, which fits in an int; ten might not.
            constexpr int digitsAnIntHolds = 9;
            if (text.isEmpty() || text.length() > digitsAnIntHolds || ! text.containsOnly ("0123456789"))
                return std::nullopt;
            number = text.getIntValue();
        }
        else if (value.isInt() || value.isInt64() || value.isDouble())
        {
            number = static_cast<double> (value);
        }
        else
        {
            return std::nullopt;
        }

        // NaN fails both comparisons, so the negated test refuses it, while 2.5 falls to floor().
        if (! (number >= minimum && number <= maximum) || number != std::floor (number))
            return std::nullopt;
        return static_cast<int> (number);
    }
}
