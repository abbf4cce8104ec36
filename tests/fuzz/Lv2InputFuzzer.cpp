// Input an LV2 host hands to the built plug-in: its binary is opened and
// instantiated through lv2_descriptor with a URID map of our own, and each
// input is a script of host actions:
//   - a run() with an atom sequence of MIDI events of any length, patch:Set
//     and patch:Get objects and time positions whose properties may have the
//     wrong type, an unknown URID or a size that lies, whole time positions
//     of any numeric values (the sequencer follows them), and raw atoms;
//   - a state restore whose values may have the wrong type, size or content;
//   - a state save, which must give a value-tree in base64 text;
//   - new values on the free-wheeling and enabled control ports.
// The framing (the sequence and each event's size) is the host's job and
// stays honest; what lies inside events is the plug-in's to survive. After
// every run the audio is finite and the atom output is a sequence within the
// capacity given, whose parameter reports are floats inside their ranges.

#include "FuzzInput.h"
#include "FuzzFramework.h"
#include "FuzzRequire.h"
#include "FuzzTarget.h"
#include "Lv2Interfaces.h"
#include "Lv2UridMap.h"
#include "PluginProcessor.h"

#include <dlfcn.h>

#include <array>
#include <cmath>
#include <map>
#include <memory>
#include <vector>

namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr std::int32_t maxBlockLength = 512;
    // Bounds the work one input can cause: after 24 actions the rest of its bytes go unread.
    constexpr std::size_t maxActions = 24;

    // These go to connect_port as port indices, so their order has to be that of the plug-in's own
    // ports; a port inserted in the middle shifts each one after it.
    enum Port : std::uint32_t { leftOut, rightOut, atomIn, atomOut, latency, freeWheeling, enabled };

    struct ParameterRange
    {
        float start, end;
    };

    // What the host knows of the plug-in: its descriptor, the URIDs it uses
    // and each parameter's property and range.
    struct PluginDescription
    {
        // The members below are already initialised when this body runs, so uris can be used here.
        // If the binary or its entry point is not found, descriptor stays null, which
        // LLVMFuzzerInitialize turns into a failure.
        PluginDescription()
        {
            // The library is never closed, because descriptor and its functions lie inside it.
            // RTLD_NOW makes an unresolved symbol fail here and not in the middle of an input;
            // RTLD_LOCAL keeps the binary's symbols apart from the processor code this program
            // uses itself.
            void* library = dlopen (ZABRO_LV2_BINARY, RTLD_NOW | RTLD_LOCAL);
            if (library == nullptr)
                return;

            if (auto* entry = reinterpret_cast<LV2_Descriptor_Function> (dlsym (library, "lv2_descriptor")))
                descriptor = entry (0);

            // A processor of our own, made only to read the parameters' IDs and ranges, since the
            // descriptor does not give them.
            const ZabroProcessor processor;
            for (auto* parameter : processor.getParameters())
                if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
                {
                    // The plug-in's URI, a colon and the parameter ID must spell the property URI
                    // the binary uses. If they differed, checkReport would find no range for a
                    // report and pass over it unchecked.
                    const auto urid = uris.map (ZABRO_LV2_URI ":" + ranged->paramID.toStdString());
                    ranges[urid] = { ranged->getNormalisableRange().start, ranged->getNormalisableRange().end };
                    properties.push_back (urid);
                }
        }

        const LV2_Descriptor* descriptor = nullptr;
        // Must be declared before the URID members below: members are initialised in the order of
        // declaration, and those call uris.map. The same map goes to the plug-in as a feature, so
        // both sides mean the same URI by a number.
        Lv2UridMap uris;
        std::map<LV2_URID, ParameterRange> ranges;
        // The keys of ranges once more, as a vector, so that appendValue can pick a parameter by
        // index.
        std::vector<LV2_URID> properties;

        const LV2_URID atomBool = uris.map (LV2_ATOM__Bool), atomDouble = uris.map (LV2_ATOM__Double),
                       atomFloat = uris.map (LV2_ATOM__Float), atomInt = uris.map (LV2_ATOM__Int),
                       atomLong = uris.map (LV2_ATOM__Long), atomString = uris.map (LV2_ATOM__String),
                       atomUrid = uris.map (LV2_ATOM__URID), atomObject = uris.map (LV2_ATOM__Object),
                       atomBlank = uris.map (LV2_ATOM__Blank), atomSequence = uris.map (LV2_ATOM__Sequence),
                       midiEvent = uris.map (LV2_MIDI__MidiEvent),
                       patchSet = uris.map (LV2_PATCH__Set), patchGet = uris.map (LV2_PATCH__Get),
                       patchSubject = uris.map (LV2_PATCH__subject), patchProperty = uris.map (LV2_PATCH__property),
                       patchValue = uris.map (LV2_PATCH__value), timePosition = uris.map (LV2_TIME__Position),
                       timeFrame = uris.map (LV2_TIME__frame), timeSpeed = uris.map (LV2_TIME__speed),
                       timeBar = uris.map (LV2_TIME__bar), timeBeatsPerMinute = uris.map (LV2_TIME__beatsPerMinute),
                       timeBeatsPerBar = uris.map (LV2_TIME__beatsPerBar), timeBeat = uris.map (LV2_TIME__beat),
                       timeBeatUnit = uris.map (LV2_TIME__beatUnit),
                       pluginUri = uris.map (ZABRO_LV2_URI), maxBlockLengthOption = uris.map (LV2_BUF_SIZE__maxBlockLength),
                       stateKey = uris.map (ZABRO_LV2_URI ":StateString"), programKey = uris.map (ZABRO_LV2_URI ":Program");
    };

    // Built on the first call and kept for all inputs. That first call comes from
    // LLVMFuzzerInitialize, after the framework has started, because the constructor creates a
    // processor.
    PluginDescription& plugin()
    {
        static PluginDescription description;
        return description;
    }

    // Builds the body of an atom:Sequence, 64-bit aligned as LV2 wants it.
    class SequenceWriter
    {
    public:
        // Writes the time stamp and a header whose size is still 0; endEvent fills that in. Only
        // one start is remembered, so events cannot be nested and each beginEvent needs its
        // endEvent before the next.
        void beginEvent (std::int64_t frames, std::uint32_t type)
        {
            eventStart = bytes.size();
            append (&frames, sizeof (frames));
            const LV2_Atom header { 0, type };
            append (&header, sizeof (header));
        }

        void append (const void* data, std::size_t size)
        {
            const auto* source = static_cast<const std::uint8_t*> (data);
            bytes.insert (bytes.end(), source, source + size);
        }

        template <typename Value>
        void appendValue (Value value) { append (&value, sizeof (value)); }

        // Sets the event's size to what was appended to it, and pads it.
        void endEvent()
        {
            // The size leaves out the 16-byte event header and the padding. For a MIDI message of
            // 3 bytes in the first event, bytes holds 19, the size becomes 19 - 16 = 3, and the
            // resize then pads to 24, so that the next event starts on a multiple of 8.
            const auto bodySize = static_cast<std::uint32_t> (bytes.size() - eventStart - sizeof (LV2_Atom_Event));
            std::memcpy (bytes.data() + eventStart + sizeof (std::int64_t), &bodySize, sizeof (bodySize));
            bytes.resize ((bytes.size() + 7) / 8 * 8);
        }

        // The whole sequence, header first, in a buffer of exactly its size.
        std::unique_ptr<std::uint8_t[]> finish (std::uint32_t sequenceType, std::size_t& size) const
        {
            // An LV2 atom's size does not count its own 8-byte header. With one padded event of 24
            // bytes the buffer has 16 + 24 = 40 bytes, while the header below says 8 + 24 = 32. As
            // nothing is allocated beyond that, a read past the sequence leaves the allocation,
            // where a sanitizer can report it.
            size = sizeof (LV2_Atom_Sequence) + bytes.size();
            auto buffer = std::make_unique<std::uint8_t[]> (size);
            const LV2_Atom_Sequence header { { static_cast<std::uint32_t> (sizeof (LV2_Atom_Sequence_Body) + bytes.size()), sequenceType }, { 0, 0 } };
            std::memcpy (buffer.get(), &header, sizeof (header));
            // An empty vector may have a null data(), which memcpy must not be given even for zero
            // bytes. A sequence without events is then just its header.
            if (! bytes.empty())
                std::memcpy (buffer.get() + sizeof (header), bytes.data(), bytes.size());
            return buffer;
        }

    private:
        // The events alone, without the sequence header. The length is a multiple of 8 whenever no
        // event is open.
        std::vector<std::uint8_t> bytes;
        // An offset and not a pointer, since appending may move the vector's storage.
        std::size_t eventStart = 0;
    };

    // The run of bytes the input gives, as a vector.
    std::vector<std::uint8_t> takeVector (FuzzInput& input, std::size_t maximum)
    {
        // The result may be shorter than maximum, or empty once the input is used up, so callers
        // go by its size and not by what they asked for.
        std::size_t count = 0;
        const auto* bytes = input.takeBytes (maximum, count);
        return { bytes, bytes + count };
    }

    LV2_URID chooseKey (FuzzInput& input, const PluginDescription& d)
    {
        const LV2_URID keys[] { d.patchSubject, d.patchProperty, d.patchValue, d.timeFrame, d.timeSpeed,
                                d.timeBar, d.timeBeatsPerMinute, d.timeBeatsPerBar };
        // One choice more than there are keys: 0 to 7 take a key from the list, 8 takes four bytes
        // as an arbitrary URID. A byte of 10 gives 1, patchProperty; a byte of 17 gives 8, the
        // arbitrary one.
        const auto choice = input.take<std::uint8_t>() % (std::size (keys) + 1);
        return choice < std::size (keys) ? keys[choice] : input.take<std::uint32_t>();
    }

    // A property value: usually a plausible URID (the plug-in, a parameter,
    // anything) or number, of its type or of another, with its size true or not.
    void appendValue (SequenceWriter& writer, FuzzInput& input, const PluginDescription& d)
    {
        const LV2_URID types[] { d.atomUrid, d.atomFloat, d.atomDouble, d.atomInt, d.atomLong, d.atomBool, d.atomString };
        // One byte decides two things: its low three bits pick the type, with 7 meaning an
        // arbitrary one, and its top bit makes the declared size a lie. 0x81 is an atomFloat with
        // a false size.
        const auto choice = input.take<std::uint8_t>();
        const auto type = choice % 8 < std::size (types) ? types[choice % 8] : input.take<std::uint32_t>();
        const bool sizeLies = (choice & 0x80) != 0;

        std::vector<std::uint8_t> body;
        if (type == d.atomUrid)
        {
            // With n parameters, 0 to n - 1 name one of them, n names the plug-in itself and n + 1
            // takes an arbitrary URID.
            const auto which = input.take<std::uint8_t>() % (d.properties.size() + 2);
            const auto urid = which < d.properties.size() ? d.properties[which]
                            : which == d.properties.size() ? d.pluginUri : input.take<std::uint32_t>();
            body.resize (sizeof (urid));
            std::memcpy (body.data(), &urid, sizeof (urid));
        }
        else
        {
            // The length that suits the type, or 4 for an unknown one. Near the end of the input
            // the body can be shorter, and a size that does not lie then states the shorter
            // length.
            body = takeVector (input, type == d.atomDouble || type == d.atomLong ? 8 : type == d.atomString ? 32 : 4);
        }

        // A false size is anything from 0 to 65535, whatever the body holds. Only this inner atom
        // is affected: endEvent still counts the bytes really appended.
        const auto declaredSize = sizeLies ? static_cast<std::uint32_t> (input.take<std::uint16_t>()) : static_cast<std::uint32_t> (body.size());
        writer.appendValue (LV2_Atom { declaredSize, type });
        writer.append (body.data(), body.size());
        // Pads to the next multiple of 8, where the following property's key must start: a body of
        // 4 bytes gets 4 zeros, one of 8 gets none. At most 7 are needed, which the literal has.
        writer.append ("\0\0\0\0\0\0\0", (8 - body.size() % 8) % 8);
    }

    // Adds up to four properties to an event already begun. Their keys are drawn independently, so
    // one the object type needs may be absent or appear twice.
    void appendObject (SequenceWriter& writer, FuzzInput& input, const PluginDescription& d, LV2_URID objectType)
    {
        writer.appendValue (LV2_Atom_Object_Body { 0, objectType });
        const auto properties = input.take<std::uint8_t>() % 5;
        for (int i = 0; i < properties; ++i)
        {
            writer.appendValue (chooseKey (input, d));
            writer.appendValue (std::uint32_t { 0 });  // the context
            appendValue (writer, input, d);
        }
    }

    // A whole time:Position as hosts send one when the transport changes:
    // each property the plug-in reads there or not, of a numeric type the
    // bytes choose, with any value.
    void appendTimePosition (SequenceWriter& writer, FuzzInput& input, const PluginDescription& d)
    {
        // The order matters: bit i of present stands for keys[i]. With 0x42, bits 1 and 6 are set,
        // and the position carries timeSpeed and timeBeatsPerMinute. The top bit has no effect.
        const LV2_URID keys[] { d.timeFrame, d.timeSpeed, d.timeBar, d.timeBeat, d.timeBeatUnit,
                                d.timeBeatsPerBar, d.timeBeatsPerMinute };
        const LV2_URID numericTypes[] { d.atomFloat, d.atomDouble, d.atomInt, d.atomLong };

        writer.appendValue (LV2_Atom_Object_Body { 0, d.timePosition });
        const auto present = input.take<std::uint8_t>();
        for (std::size_t i = 0; i < std::size (keys); ++i)
        {
            if ((present & (1u << i)) == 0)
                continue;

            writer.appendValue (keys[i]);
            writer.appendValue (std::uint32_t { 0 });  // the context
            const auto type = numericTypes[input.take<std::uint8_t>() % std::size (numericTypes)];
            // Here the size is true to the type. A 4-byte value is still appended as 8 bytes, the
            // upper half zero, which keeps the next key aligned while the atom declares 4. The
            // value can be any bit pattern, so a float may be infinite or not a number.
            const auto size = type == d.atomDouble || type == d.atomLong ? 8u : 4u;
            writer.appendValue (LV2_Atom { size, type });
            if (size == 8u)
                writer.appendValue (input.take<std::uint64_t>());
            else
                writer.appendValue (std::uint64_t { input.take<std::uint32_t>() });  // the value, padded
        }
    }

    void appendEvent (SequenceWriter& writer, FuzzInput& input, const PluginDescription& d, std::int64_t frames)
    {
        // The remainder by 6 picks the kind of event; the MIDI and time position cases use the
        // same byte's upper bits again for a choice of their own.
        const auto kind = input.take<std::uint8_t>();
        switch (kind % 6)
        {
            case 0:
            {
                writer.beginEvent (frames, d.midiEvent);
                // Without the top bit the message is short, 0 to 15 bytes: a kind of 24 gives 24
                // >> 3 = 3. With it, as in 132, the next two bytes give a length below 4096,
                // enough for long system-exclusive messages.
                const auto length = (kind & 0x80) != 0 ? input.take<std::uint16_t>() % 4096u : kind >> 3u;
                const auto bytes = takeVector (input, length);
                writer.append (bytes.data(), bytes.size());
                break;
            }
            case 1: writer.beginEvent (frames, d.atomObject); appendObject (writer, input, d, d.patchSet); break;
            case 2: writer.beginEvent (frames, d.atomObject); appendObject (writer, input, d, d.patchGet); break;
            case 3:
                writer.beginEvent (frames, d.atomBlank);
                // A kind of 129 gives a whole position with sizes that are true, a kind of 3 one
                // with random properties that may lie.
                if ((kind & 0x80) != 0)
                    appendTimePosition (writer, input, d);
                else
                    appendObject (writer, input, d, d.timePosition);
                break;
            case 4: writer.beginEvent (frames, d.atomObject); appendObject (writer, input, d, input.take<std::uint32_t>()); break;
            default:
            {
                // The type runs from 0 to highest() + 1 as far as one byte reaches, so known types
                // turn up with bodies that do not fit them.
                writer.beginEvent (frames, input.take<std::uint8_t>() % (d.uris.highest() + 2));
                const auto bytes = takeVector (input, input.take<std::uint8_t>());
                writer.append (bytes.data(), bytes.size());
                break;
            }
        }
        // Every case above has begun exactly one event, which this closes; a new case must do the
        // same.
        writer.endEvent();
    }

    // A state restore's values: for each key its type, flags and bytes.
    struct StoredValue
    {
        std::uint32_t type = 0;
        std::vector<std::uint8_t> bytes;
    };

    using StoredState = std::map<LV2_URID, StoredValue>;

    // The plug-in calls this during restore. An absent key gives null and leaves size, type and
    // flags untouched. The pointer returned leads into the map, so the map must stay unchanged
    // until the restore is over.
    const void* retrieveValue (LV2_State_Handle handle, std::uint32_t key, std::size_t* size, std::uint32_t* type, std::uint32_t* flags)
    {
        const auto& state = *static_cast<const StoredState*> (handle);
        const auto it = state.find (key);
        if (it == state.end())
            return nullptr;

        *size = it->second.bytes.size();
        *type = it->second.type;
        *flags = LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE;
        return it->second.bytes.data();
    }

    // The plug-in calls this during save. The bytes are copied because the plug-in's memory need
    // not outlast the call. A key stored twice keeps its last value.
    LV2_State_Status storeValue (LV2_State_Handle handle, std::uint32_t key, const void* value, std::size_t size, std::uint32_t type, std::uint32_t)
    {
        const auto* bytes = static_cast<const std::uint8_t*> (value);
        (*static_cast<StoredState*> (handle))[key] = { type, { bytes, bytes + size } };
        return LV2_STATE_SUCCESS;
    }

    // One instance of the plug-in with its ports connected to buffers of ours.
    class Instance
    {
    public:
        // Follows LV2's order: instantiate, connect the ports, activate. The two atom ports are
        // left out, since run() connects them to new buffers each time.
        explicit Instance (PluginDescription& d) : description (d)
        {
            options[0] = { LV2_OPTIONS_INSTANCE, 0, d.maxBlockLengthOption, sizeof (maxBlockLength), d.atomInt, &maxBlockLength };
            // An option with key 0 and a null value ends the list, as the null pointer ends
            // featureList.
            options[1] = { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr };
            features[0] = { LV2_URID__map, d.uris.mapFeature() };
            features[1] = { LV2_URID__unmap, d.uris.unmapFeature() };
            features[2] = { LV2_OPTIONS__options, options.data() };
            features[3] = { LV2_BUF_SIZE__boundedBlockLength, nullptr };
            const LV2_Feature* featureList[] { &features[0], &features[1], &features[2], &features[3], nullptr };

            handle = d.descriptor->instantiate (d.descriptor, sampleRate, ZABRO_LV2_BUNDLE, featureList);
            fuzzRequire (handle != nullptr, "the plug-in instantiates");

            d.descriptor->connect_port (handle, leftOut, left.data());
            d.descriptor->connect_port (handle, rightOut, right.data());
            d.descriptor->connect_port (handle, latency, &latencyValue);
            d.descriptor->connect_port (handle, freeWheeling, &freeWheelingValue);
            d.descriptor->connect_port (handle, enabled, &enabledValue);
            d.descriptor->activate (handle);

            stateInterface = static_cast<const LV2_State_Interface*> (d.descriptor->extension_data (LV2_STATE__interface));
            fuzzRequire (stateInterface != nullptr, "the plug-in offers state:interface");
        }

        ~Instance()
        {
            // Undoes the constructor in reverse: an active instance has to be deactivated before
            // its cleanup.
            description.descriptor->deactivate (handle);
            description.descriptor->cleanup (handle);
        }

        void run (FuzzInput& input)
        {
            // At least one sample, so that length - 1 is a valid frame for the events below.
            const auto length = input.takeInRange (1, maxBlockLength);
            const auto events = input.take<std::uint8_t>() % 16;
            // From 0 to 4095 bytes, so the output may be too small even for an empty sequence, and
            // the plug-in must cope with that.
            const auto capacity = static_cast<std::size_t> (input.take<std::uint16_t>() % 4096);

            SequenceWriter writer;
            std::int64_t frames = 0;
            for (int i = 0; i < events && ! input.isEmpty(); ++i)
            {
                // Time stamps never go back and stay inside the block, as a host guarantees. In a
                // block of 100 samples, an event 20 frames after frame 90 lands on 99; several
                // events may share a frame.
                frames = std::min<std::int64_t> (length - 1, frames + input.take<std::uint8_t>() % 64);
                appendEvent (writer, input, description, frames);
            }

            std::size_t sequenceSize = 0;
            const auto sequence = writer.finish (description.atomSequence, sequenceSize);
            // The sequence and the output below live only as long as this call. The plug-in may
            // therefore be run from here alone, after both ports have been connected anew.
            description.descriptor->connect_port (handle, atomIn, sequence.get());

            // The host tells the capacity of the output in its atom's size.
            const auto outputSize = sizeof (LV2_Atom) + capacity;
            auto output = std::make_unique<std::uint8_t[]> (outputSize);
            // Type 0 marks the output as untouched; checkOutput relies on it to tell that the
            // plug-in wrote nothing.
            const LV2_Atom chunk { static_cast<std::uint32_t> (capacity), 0 };
            std::memcpy (output.get(), &chunk, sizeof (chunk));
            description.descriptor->connect_port (handle, atomOut, output.get());

            description.descriptor->run (handle, static_cast<std::uint32_t> (length));

            checkAudio (length);
            checkOutput (output.get(), outputSize);
        }

        void restore (FuzzInput& input)
        {
            const auto& d = description;
            StoredState state;
            // Each bit shapes the state: 1 adds the program, 8 gives it eight bytes, 16 adds the
            // state text, 32 encodes it, 64 ends it with a null byte and 128 gives it the wrong
            // type. 0x70 is thus a well-formed text around arbitrary bytes, and 0 restores a state
            // with no values.
            const auto flags = input.take<std::uint8_t>();

            if ((flags & 1) != 0)
            {
                const std::uint32_t types[] { d.atomInt, d.atomLong, d.atomString };
                // The whole of flags above bit 0 counts here, not two bits of its own. Flags of 9
                // give 4 % 3 = 1, an atomLong, and its bit 8 supplies the eight bytes that suit
                // it.
                const auto type = types[(flags >> 1) % 3];
                state[d.programKey] = { type, takeVector (input, (flags & 8) != 0 ? 8 : 4) };
            }

            if ((flags & 16) != 0)
            {
                const auto bytes = takeVector (input, input.take<std::uint16_t>());
                // The framework's base64 form gets the bytes to the processor;
                // raw bytes test the reading of the text.
                const auto text = (flags & 32) != 0 ? juce::MemoryBlock (bytes.data(), bytes.size()).toBase64Encoding().toStdString()
                                                    : std::string (bytes.begin(), bytes.end());
                std::vector<std::uint8_t> value (text.begin(), text.end());
                if ((flags & 64) != 0)
                    value.push_back (0);
                state[d.stateKey] = { (flags & 128) != 0 ? d.atomInt : d.atomString, value };
            }

            // The status is not checked, since a plug-in may refuse such a state. What counts is
            // that it survives and that later runs and saves still pass their checks.
            stateInterface->restore (handle, retrieveValue, &state, LV2_STATE_IS_POD, nullptr);
        }

        void save()
        {
            StoredState state;
            fuzzRequire (stateInterface->save (handle, storeValue, &state, LV2_STATE_IS_POD, nullptr) == LV2_STATE_SUCCESS, "the state saves");

            const auto it = state.find (description.stateKey);
            fuzzRequire (it != state.end() && it->second.type == description.atomString, "the state is saved as text");
            const auto& text = it->second.bytes;
            // Must come before the decoding, which reads the text as a C string and needs the null
            // byte to stop at.
            fuzzRequire (! text.empty() && text.back() == 0, "the saved text ends in a null byte");

            juce::MemoryBlock block;
            fuzzRequire (block.fromBase64Encoding (reinterpret_cast<const char*> (text.data())), "the saved text is in base64 form");
            fuzzRequire (juce::ValueTree::readFromData (block.getData(), block.getSize()).isValid(), "the saved state is a value-tree");
        }

        void setControls (FuzzInput& input)
        {
            // The ports point at these members, so assigning them is enough for the next run() to
            // pass the values on. Any bit pattern can come up, infinities and not-a-number among
            // them.
            freeWheelingValue = input.take<float>();
            enabledValue = input.take<float>();
        }

    private:
        void checkAudio (int length) const
        {
            // Only this block's samples are checked; what lies beyond length is left from earlier
            // runs.
            for (int i = 0; i < length; ++i)
                fuzzRequire (std::isfinite (left[static_cast<std::size_t> (i)]) && std::isfinite (right[static_cast<std::size_t> (i)]),
                             "the audio output is finite");
        }

        void checkOutput (const std::uint8_t* output, std::size_t outputSize) const
        {
            const auto* sequence = reinterpret_cast<const LV2_Atom_Sequence*> (output);
            if (sequence->atom.type == 0)
                return;  // nothing written

            fuzzRequire (sequence->atom.type == description.atomSequence, "the output is a sequence");
            // Has to hold before the loop, which takes its end from this size. The atom's size
            // leaves out its header, hence the addition.
            fuzzRequire (sizeof (LV2_Atom) + sequence->atom.size <= outputSize, "the output fits its capacity");

            for (auto* event = lv2_atom_sequence_begin (&sequence->body);
                 ! lv2_atom_sequence_is_end (&sequence->body, sequence->atom.size, event);
                 event = lv2_atom_sequence_next (event))
            {
                // The header is checked before its size is read, and the body before checkReport
                // looks into it. With a capacity of 64 the output has 72 bytes; a first event's
                // body starts at 32, so a size of 40 just fits and 41 fails.
                fuzzRequire (reinterpret_cast<const std::uint8_t*> (event + 1) <= output + outputSize, "every output event's header lies inside the output");
                const auto* end = reinterpret_cast<const std::uint8_t*> (event + 1) + event->body.size;
                fuzzRequire (end <= output + outputSize, "every output event lies inside the output");
                checkReport (event);
            }
        }

        // A patch:Set report of a parameter carries a float inside its range.
        void checkReport (const LV2_Atom_Event* event) const
        {
            const auto& d = description;
            if (event->body.type != d.atomObject)
                return;

            const auto* object = reinterpret_cast<const LV2_Atom_Object*> (&event->body);
            if (object->body.otype != d.patchSet)
                return;

            // Both must start as null: lv2_atom_object_get sets only the properties it finds, and
            // the 0 at the end closes its list of keys.
            const LV2_Atom* property = nullptr;
            const LV2_Atom* value = nullptr;
            lv2_atom_object_get (object, d.patchProperty, &property, d.patchValue, &value, 0);
            if (property == nullptr || property->type != d.atomUrid)
                return;

            const auto range = d.ranges.find (reinterpret_cast<const LV2_Atom_URID*> (property)->body);
            if (range == d.ranges.end())
                return;

            // From here on the report names a known parameter, so a missing value or one of
            // another type is a failure and no longer a reason to skip it.
            fuzzRequire (value != nullptr && value->type == d.atomFloat, "a parameter is reported as a float");
            const auto reported = reinterpret_cast<const LV2_Atom_Float*> (value)->body;
            fuzzRequire (std::isfinite (reported) && reported >= range->second.start && reported <= range->second.end,
                         "a reported parameter value lies inside its range");
        }

        PluginDescription& description;
        std::array<LV2_Options_Option, 2> options {};
        std::array<LV2_Feature, 4> features {};
        LV2_Handle handle = nullptr;
        const LV2_State_Interface* stateInterface = nullptr;
        // The plug-in keeps the addresses of these buffers and of the control values below, so an
        // Instance must stay where it was built and not be copied.
        std::array<float, maxBlockLength> left {}, right {};
        // Until setControls changes them, the plug-in is enabled and not free-wheeling.
        float latencyValue = 0.0f, freeWheelingValue = 0.0f, enabledValue = 1.0f;
    };
}

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    // Must come first, because plugin() creates a processor on its first call.
    startFrameworkForFuzzing();
    fuzzRequire (plugin().descriptor != nullptr, "the LV2 binary loads and describes the plug-in");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    FuzzInput input (data, size);
    // A new instance for each input, so a failure does not depend on what earlier inputs did to
    // the plug-in's state.
    Instance instance (plugin());

    for (std::size_t action = 0; action < maxActions && ! input.isEmpty(); ++action)
    {
        switch (input.take<std::uint8_t>() % 4)
        {
            case 0: instance.run (input); break;
            case 1: instance.restore (input); break;
            case 2: instance.save(); break;
            default: instance.setControls (input); break;
        }
    }

    // Whatever the actions were, the state must still save at the end; for an empty input this
    // checks a fresh instance.
    instance.save();
    return 0;
}
