#include "state/StateGuard.h"

#include <cmath>
#include <cstring>

namespace
{
    // A saved tree is a root with parameter children, and children such as
    // the MIDI bindings' with one level of their own; nothing below that.
    constexpr int maximumTreeDepth = 2;
    // Arrays inside a property may nest a little; deeper is damage.
    constexpr int maximumArrayDepth = 8;

    // Smallest encodings: a tree is a one-character type, its terminator and
    // two zero counts; a property a one-character name, its terminator and an
    // empty value; a value at least its length byte.
    constexpr size_t minimumTreeBytes = 4;
    constexpr size_t minimumPropertyBytes = 3;
    constexpr size_t minimumValueBytes = 1;

    // The value markers of the framework's variant serialisation.
    enum ValueMarker : unsigned char
    {
        intMarker = 1, boolTrueMarker = 2, boolFalseMarker = 3, doubleMarker = 4,
        stringMarker = 5, int64Marker = 6, arrayMarker = 7, binaryMarker = 8
    };

    class Walker
    {
    public:
        Walker (const unsigned char* bytes, size_t length) noexcept : data (bytes), size (length) {}

        size_t prefixLength() noexcept
        {
            if (! readName())
                return 0;

            int numProperties = 0;
            if (! readCount (numProperties, minimumPropertyBytes))
                return 0;

            for (int i = 0; i < numProperties; ++i)
            {
                const size_t propertyStart = position;
                if (! readProperty())
                    return propertyStart;
            }

            const size_t childrenCountStart = position;
            int numChildren = 0;
            if (! readCount (numChildren, minimumTreeBytes))
                return childrenCountStart;

            for (int i = 0; i < numChildren; ++i)
            {
                const size_t childStart = position;
                if (! readTree (1))
                    return childStart;
            }

            return position;
        }

    private:
        size_t remaining() const noexcept { return size - position; }

        bool readName() noexcept
        {
            const auto* start = data + position;
            const auto* end = static_cast<const unsigned char*> (std::memchr (start, 0, remaining()));
            if (end == nullptr || end == start)
                return false;
            position += static_cast<size_t> (end - start) + 1;
            return true;
        }

        bool readCompressedInt (int& value) noexcept
        {
            if (remaining() < 1)
                return false;

            const unsigned char sizeByte = data[position++];
            const int numBytes = sizeByte & 0x7f;

            if (numBytes > 4 || remaining() < static_cast<size_t> (numBytes))
                return false;

            juce::uint32 magnitude = 0;
            for (int i = 0; i < numBytes; ++i)
                magnitude |= static_cast<juce::uint32> (data[position++]) << (8 * i);

            // Negated as unsigned: a magnitude of 2^31 has no positive int.
            value = static_cast<int> ((sizeByte & 0x80) != 0 ? 0u - magnitude : magnitude);
            return true;
        }

        // A count of items each taking at least minimumBytes must fit in what is left.
        bool readCount (int& count, size_t minimumBytes) noexcept
        {
            return readCompressedInt (count)
                && count >= 0
                && static_cast<size_t> (count) <= remaining() / minimumBytes;
        }

        bool readTree (int depth) noexcept
        {
            if (depth > maximumTreeDepth || ! readName())
                return false;

            int numProperties = 0;
            if (! readCount (numProperties, minimumPropertyBytes))
                return false;

            for (int i = 0; i < numProperties; ++i)
                if (! readProperty())
                    return false;

            int numChildren = 0;
            if (! readCount (numChildren, minimumTreeBytes))
                return false;

            for (int i = 0; i < numChildren; ++i)
                if (! readTree (depth + 1))
                    return false;

            return true;
        }

        bool readProperty() noexcept
        {
            return readName() && readValue (0);
        }

        bool skip (size_t numBytes) noexcept
        {
            if (remaining() < numBytes)
                return false;
            position += numBytes;
            return true;
        }

        bool readValue (int arrayDepth) noexcept
        {
            int numBytes = 0;
            if (! readCompressedInt (numBytes))
                return false;

            if (numBytes <= 0)
                return numBytes == 0;  // an empty value

            const auto length = static_cast<size_t> (numBytes);
            if (length > remaining())
                return false;

            const unsigned char marker = data[position++];
            const size_t payload = length - 1;

            switch (marker)
            {
                case intMarker:       return payload == 4 && skip (4);
                case int64Marker:     return payload == 8 && skip (8);
                case doubleMarker:    return payload == 8 && skip (8);
                case boolTrueMarker:
                case boolFalseMarker: return payload == 0;
                case stringMarker:
                case binaryMarker:    return skip (payload);
                case arrayMarker:     return readArray (arrayDepth + 1);
                default:              return skip (payload);
            }
        }

        bool readArray (int arrayDepth) noexcept
        {
            int numElements = 0;
            if (arrayDepth > maximumArrayDepth || ! readCount (numElements, minimumValueBytes))
                return false;

            for (int i = 0; i < numElements; ++i)
                if (! readValue (arrayDepth))
                    return false;

            return true;
        }

        const unsigned char* data;
        size_t size;
        size_t position = 0;
    };

    // A name is written as its UTF-8 bytes and a terminating zero. Text read
    // from damaged data can hold byte sequences (an overlong zero, say) that
    // are written back differently, which would shift everything after them.
    bool survivesRewrite (const juce::String& name)
    {
        juce::MemoryOutputStream out;
        out.writeString (name);
        const char* raw = name.toRawUTF8();
        const auto length = std::strlen (raw);
        return length > 0
            && out.getDataSize() == length + 1
            && std::memcmp (out.getData(), raw, length + 1) == 0;
    }

    void removeUnwritableNames (juce::ValueTree& tree)
    {
        for (int i = tree.getNumProperties(); --i >= 0;)
        {
            const auto name = tree.getPropertyName (i);
            if (! survivesRewrite (name.toString()))
                tree.removeProperty (name, nullptr);
        }

        for (int i = tree.getNumChildren(); --i >= 0;)
        {
            auto child = tree.getChild (i);
            if (survivesRewrite (child.getType().toString()))
                removeUnwritableNames (child);
            else
                tree.removeChild (i, nullptr);
        }
    }

    // Only a text names a parameter. The framework turns each child's "id"
    // into text, which for a NaN converts it to an int on the way (undefined
    // behaviour); an id of any other kind is removed.
    void removeIdsThatAreNotText (juce::ValueTree& tree)
    {
        static const juce::Identifier idProperty ("id");

        for (auto child : tree)
            if (child.hasProperty (idProperty) && ! child.getProperty (idProperty).isString())
                child.removeProperty (idProperty, nullptr);
    }

    // A "value" the parameter can take: anything but NaN or infinity, which
    // would slip past the parameter's range check.
    bool isUsableValue (const juce::var& value)
    {
        return std::isfinite (static_cast<double> (value));
    }
}

size_t StateGuard::consistentPrefixLength (const void* data, size_t size) noexcept
{
    if (data == nullptr || size == 0)
        return 0;

    return Walker (static_cast<const unsigned char*> (data), size).prefixLength();
}

juce::ValueTree StateGuard::readTree (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 0)
        return {};

    const auto prefix = consistentPrefixLength (data, static_cast<size_t> (sizeInBytes));
    if (prefix == 0)
        return {};

    auto tree = juce::ValueTree::readFromData (data, prefix);
    if (! tree.isValid())
        return {};

    if (! survivesRewrite (tree.getType().toString()))
    {
        juce::ValueTree renamed ("PARAMETERS");
        renamed.copyPropertiesAndChildrenFrom (tree, nullptr);
        tree = renamed;
    }

    removeUnwritableNames (tree);
    removeIdsThatAreNotText (tree);
    return tree;
}

void StateGuard::completeWithCurrentValues (juce::ValueTree& tree, juce::AudioProcessorValueTreeState& state)
{
    static const juce::Identifier idProperty ("id");
    static const juce::Identifier valueProperty ("value");

    const auto currentValue = [] (juce::RangedAudioParameter& parameter)
    {
        return parameter.convertFrom0to1 (parameter.getValue());
    };

    for (auto child : tree)
    {
        auto* parameter = state.getParameter (child.getProperty (idProperty).toString());
        if (parameter != nullptr && child.hasProperty (valueProperty) && ! isUsableValue (child.getProperty (valueProperty)))
            child.setProperty (valueProperty, currentValue (*parameter), nullptr);
    }

    for (auto* processorParameter : state.processor.getParameters())
    {
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (processorParameter);
        if (parameter == nullptr || tree.getChildWithProperty (idProperty, parameter->paramID).isValid())
            continue;

        juce::ValueTree child ("PARAM");
        child.setProperty (idProperty, parameter->paramID, nullptr);
        child.setProperty (valueProperty, currentValue (*parameter), nullptr);
        tree.appendChild (child, nullptr);
    }
}
