#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// Reading saved state that may be damaged.
//
// The framework's value-tree reader trusts every count and length it reads: a
// damaged count makes it reserve gigabytes or loop for billions of steps, a
// damaged binary length allocates up to 2 GiB, and nesting recurses without
// limit. So the bytes are first walked with a bounded, non-allocating check of
// the same format, and the reader only ever sees the consistent prefix.
namespace StateGuard
{
    // The number of leading bytes that the framework's reader can take safely:
    // the data is cut before the first top-level child (or root property) in
    // which a count or length does not fit in the remaining bytes, the nesting
    // is deeper than a saved parameter tree, or a name is not terminated. 0 when
    // the root itself is unreadable.
    size_t consistentPrefixLength (const void* data, size_t size) noexcept;

    // The tree in the consistent prefix, with anything removed that would not
    // read back the same after being written again (names that do not survive
    // a write and read, a root type that does not survive is renamed
    // "PARAMETERS"). Invalid when nothing readable is there.
    juce::ValueTree readTree (const void* data, int sizeInBytes);

    // Prepares a restored tree so that restoring it changes only the values it
    // names: a parameter that no child names gets a new child holding its
    // current value, and a child whose value is not a finite number gets the
    // current value instead, so that no parameter can leave its range.
    void completeWithCurrentValues (juce::ValueTree& tree, juce::AudioProcessorValueTreeState& state);
}
