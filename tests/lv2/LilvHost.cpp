/*
 * Loads one LV2 plug-in from a bundle through lilv and runs it one block at a time without an
 * audio device. Construction maps the URIs, instantiates the plug-in, connects a buffer to each
 * port and activates it, and the destructor undoes this in reverse. Patch messages and notes queue
 * up until run() forges them into the atom input, processes a block and parses the atom output
 * into a result. Control values live in one map that the ports, state saving and state restoring
 * share. URIs and their numbers are kept in a single list under a lock, which the plug-in reaches
 * through a callback.
 */
#include "LilvHost.h"

// The object iteration macros of lv2's atom headers trip -Wparentheses.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wparentheses"
#include <lv2/atom/forge.h>
#include <lv2/atom/util.h>
#pragma GCC diagnostic pop
#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/midi/midi.h>
#include <lv2/patch/patch.h>
#include <lv2/presets/presets.h>
#include <lv2/resize-port/resize-port.h>
#include <lv2/state/state.h>

#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace
{
    using Node = std::unique_ptr<LilvNode, void (*) (LilvNode*)>;

    // Ties a node that lilv hands over to its free function. Nodes that lilv only lends, such as a
    // port's symbol, must not go through here, or they would be freed twice.
    Node owned (LilvNode* node)
    {
        return Node (node, lilv_node_free);
    }

    // Takes ownership of the node and frees it whatever it holds, so results of lilv_world_get or
    // lilv_port_get can be passed straight in. An integer literal counts too, 5 giving 5.0f; a
    // null node or one of another kind gives the fallback.
    float floatOr (LilvNode* node, float fallback)
    {
        const auto held = owned (node);
        return held != nullptr && lilv_node_is_float (held.get()) ? lilv_node_as_float (held.get())
             : held != nullptr && lilv_node_is_int (held.get())   ? static_cast<float> (lilv_node_as_int (held.get()))
                                                                  : fallback;
    }

    // In bytes; connectPorts turns it into 8192 / 8 = 1024 words of 64 bits, which gives the
    // buffer the 8-byte alignment atoms need.
    constexpr std::uint32_t atomInputCapacity = 8192;
}

LilvHost::LilvHost (const std::string& bundlePath, const std::string& uri, std::uint32_t atomOutputCapacityIn)
{
    // Filled by position, so the order here has to match the order of the fields in ids.
    ids = { map (LV2_ATOM__Sequence), map (LV2_ATOM__Chunk), map (LV2_ATOM__Object), map (LV2_ATOM__URID),
            map (LV2_ATOM__Float), map (LV2_PATCH__Get), map (LV2_PATCH__Set), map (LV2_PATCH__property),
            map (LV2_PATCH__value), map (LV2_MIDI__MidiEvent) };

    world = lilv_world_new();
    // The trailing slash makes the URI name the bundle's directory, the form lilv expects of a
    // bundle.
    const auto bundle = owned (lilv_new_file_uri (world, nullptr, (bundlePath + "/").c_str()));
    lilv_world_load_bundle (world, bundle.get());

    const auto pluginUri = owned (lilv_new_uri (world, uri.c_str()));
    plugin = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world), pluginUri.get());
    // Construction stops here when no plug-in has the URI, and again below when instantiation
    // fails. Nothing is connected or activated then, so methods that reach the plug-in need plugin
    // and instance to be non-null.
    if (plugin == nullptr)
        return;

    const auto intType = map (LV2_ATOM__Int);
    // The entries point at the block length members instead of copying them, and the zeroed last
    // entry marks the end of the list.
    options = {
        { LV2_OPTIONS_INSTANCE, 0, map (LV2_BUF_SIZE__minBlockLength), sizeof (std::int32_t), intType, &minBlockLength },
        { LV2_OPTIONS_INSTANCE, 0, map (LV2_BUF_SIZE__maxBlockLength), sizeof (std::int32_t), intType, &maxBlockLength },
        { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr },
    };
    featureStorage = {
        { LV2_URID__map, &mapFeature },
        { LV2_OPTIONS__options, options.data() },
        { LV2_BUF_SIZE__boundedBlockLength, nullptr },
    };
    // Pointers are taken only once featureStorage is complete, because reassigning it could move
    // its elements. The same list serves saveState and restoreState later, so the storage must
    // outlive the constructor.
    for (auto& feature : featureStorage)
        features.push_back (&feature);
    // LV2 feature arrays end with a null pointer.
    features.push_back (nullptr);

    instance = lilv_plugin_instantiate (plugin, sampleRate, features.data());
    if (instance == nullptr)
        return;

    // Ports are connected before activation, and the buffers they point to must keep their address
    // as long as the instance runs.
    connectPorts (atomOutputCapacityIn);
    readProperties();
    lilv_instance_activate (instance);
}

LilvHost::~LilvHost()
{
    // The instance goes before the world its plug-in description belongs to. It is null when
    // construction stopped early.
    if (instance != nullptr)
    {
        lilv_instance_deactivate (instance);
        lilv_instance_free (instance);
    }

    lilv_world_free (world);
}

// Gives every port a place to read or write: a zeroed block for audio, an entry of controlValues
// for control, a 64-bit word buffer for atoms, and null for other kinds. A requested output
// capacity of 0 means the size the plug-in declares.
void LilvHost::connectPorts (std::uint32_t requestedOutputCapacity)
{
    const auto audioPort = owned (lilv_new_uri (world, LV2_CORE__AudioPort));
    const auto controlPort = owned (lilv_new_uri (world, LV2_CORE__ControlPort));
    const auto atomPort = owned (lilv_new_uri (world, LV2_ATOM__AtomPort));
    const auto inputPort = owned (lilv_new_uri (world, LV2_CORE__InputPort));
    const auto minimumSize = owned (lilv_new_uri (world, LV2_RESIZE_PORT__minimumSize));

    const auto numPorts = lilv_plugin_get_num_ports (plugin);
    audioBuffers.reserve (numPorts);

    for (std::uint32_t index = 0; index < numPorts; ++index)
    {
        const auto* port = lilv_plugin_get_port_by_index (plugin, index);

        if (lilv_port_is_a (plugin, port, audioPort.get()))
        {
            // Inputs and outputs are treated alike, so audioIsFinite() looks at both.
            audioBuffers.emplace_back (static_cast<size_t> (blockSize), 0.0f);
            lilv_instance_connect_port (instance, index, audioBuffers.back().data());
        }
        else if (lilv_port_is_a (plugin, port, controlPort.get()))
        {
            LilvNode* defaultValue = nullptr;
            lilv_port_get_range (plugin, port, &defaultValue, nullptr, nullptr);
            const std::string symbol = lilv_node_as_string (lilv_port_get_symbol (plugin, port));
            // The port is connected to the value inside the map entry itself. A change made by
            // setPortValueCallback is therefore what the plug-in reads on its next run, with no
            // copying step.
            controlValues[symbol] = floatOr (defaultValue, 0.0f);
            lilv_instance_connect_port (instance, index, &controlValues[symbol]);
        }
        else if (lilv_port_is_a (plugin, port, atomPort.get()))
        {
            if (lilv_port_is_a (plugin, port, inputPort.get()))
            {
                atomInput.assign (atomInputCapacity / sizeof (std::uint64_t), 0);
                lilv_instance_connect_port (instance, index, atomInput.data());
            }
            else
            {
                // A port that declares no minimum size gets 8192 bytes.
                const auto declared = static_cast<std::uint32_t> (floatOr (lilv_port_get (plugin, port, minimumSize.get()), 8192.0f));
                atomOutputCapacity = requestedOutputCapacity > 0 ? requestedOutputCapacity : declared;
                // Rounds up to whole words while the capacity stays exact: 100 bytes take (100 +
                // 7) / 8 = 13 words, or 104 bytes, yet the plug-in is still told of 100.
                // readOutput() can then notice output that exceeds the stated capacity.
                atomOutput.assign ((atomOutputCapacity + sizeof (std::uint64_t) - 1) / sizeof (std::uint64_t), 0);
                lilv_instance_connect_port (instance, index, atomOutput.data());
            }
        }
        else
        {
            lilv_instance_connect_port (instance, index, nullptr);
        }
    }
}

// Collects the parameters the plug-in declares as patch:writable, with their ranges. Missing
// values fall back to default 0, minimum 0 and maximum 1.
void LilvHost::readProperties()
{
    const auto writable = owned (lilv_new_uri (world, LV2_PATCH__writable));
    const auto defaultKey = owned (lilv_new_uri (world, LV2_CORE__default));
    const auto minimumKey = owned (lilv_new_uri (world, LV2_CORE__minimum));
    const auto maximumKey = owned (lilv_new_uri (world, LV2_CORE__maximum));

    auto* found = lilv_world_find_nodes (world, lilv_plugin_get_uri (plugin), writable.get(), nullptr);
    LILV_FOREACH (nodes, i, found)
    {
        const auto* property = lilv_nodes_get (found, i);
        // The property node is lent by the collection, so its URI is stored before the collection
        // is freed below.
        declaredProperties.push_back ({ lilv_node_as_uri (property),
                                        floatOr (lilv_world_get (world, property, defaultKey.get(), nullptr), 0.0f),
                                        floatOr (lilv_world_get (world, property, minimumKey.get(), nullptr), 0.0f),
                                        floatOr (lilv_world_get (world, property, maximumKey.get(), nullptr), 1.0f) });
    }
    lilv_nodes_free (found);
}

// Queues a request that the next run() delivers. Without a property the number is 0, which makes
// writeInput() leave the property key out of the message.
void LilvHost::sendPatchGet (const std::optional<std::string>& property)
{
    pending.push_back ({ true, property.has_value() ? map (*property) : 0, 0.0f });
}

void LilvHost::sendPatchSet (const std::string& property, float value)
{
    pending.push_back ({ false, map (property), value });
}

void LilvHost::sendNoteOn (std::uint8_t key, std::uint8_t velocity)
{
    // Status byte 0x90 is a note-on for the first MIDI channel.
    pendingNotes.push_back ({ 0x90, key, velocity });
}

// Processes one block of blockSize frames. The output header has to be reset before each run,
// because the previous block's sequence has overwritten both its size and its type.
LilvHost::Output LilvHost::run()
{
    writeInput();

    // The host tells the plug-in how much room the output has.
    auto* output = reinterpret_cast<LV2_Atom*> (atomOutput.data());
    // The size of an atom excludes its own 8-byte header, so a capacity of 8192 is announced as
    // 8184.
    output->size = atomOutputCapacity - static_cast<std::uint32_t> (sizeof (LV2_Atom));
    // Chunk marks the buffer as unwritten. A plug-in that leaves it alone keeps this type, and
    // readOutput() then reports the output as malformed.
    output->type = ids.chunk;

    lilv_instance_run (instance, blockSize);
    return readOutput();
}

// Rebuilds the input sequence from the start on each run, so an empty queue still gives the
// plug-in a valid, empty sequence. Everything is stamped frame 0, patch messages ahead of notes.
void LilvHost::writeInput()
{
    LV2_Atom_Forge forge;
    lv2_atom_forge_init (&forge, &mapFeature);
    lv2_atom_forge_set_buffer (&forge, reinterpret_cast<std::uint8_t*> (atomInput.data()), atomInput.size() * sizeof (std::uint64_t));

    LV2_Atom_Forge_Frame sequence;
    lv2_atom_forge_sequence_head (&forge, &sequence, 0);

    for (const auto& message : pending)
    {
        LV2_Atom_Forge_Frame object;
        // Each event in a sequence starts with its time stamp, so this has to come before the
        // object's header.
        lv2_atom_forge_frame_time (&forge, 0);
        lv2_atom_forge_object (&forge, &object, 0, message.isGet ? ids.patchGet : ids.patchSet);

        if (message.property != 0)
        {
            lv2_atom_forge_key (&forge, ids.patchProperty);
            lv2_atom_forge_urid (&forge, message.property);
        }

        if (! message.isGet)
        {
            lv2_atom_forge_key (&forge, ids.patchValue);
            lv2_atom_forge_float (&forge, message.value);
        }

        // Closes this object's frame, so that the next event is added to the sequence and not to
        // the object.
        lv2_atom_forge_pop (&forge, &object);
    }

    for (const auto& note : pendingNotes)
    {
        lv2_atom_forge_frame_time (&forge, 0);
        // Writes only the header; the three bytes follow, and the forge pads them to 8. A note
        // thus takes 8 + 8 + 8 = 24 bytes with its time stamp.
        lv2_atom_forge_atom (&forge, static_cast<std::uint32_t> (note.size()), ids.midiEvent);
        lv2_atom_forge_write (&forge, note.data(), static_cast<std::uint32_t> (note.size()));
    }

    lv2_atom_forge_pop (&forge, &sequence);
    // Emptied so that each message reaches the plug-in in one run only.
    pending.clear();
    pendingNotes.clear();
}

bool LilvHost::audioIsFinite() const
{
    return std::all_of (audioBuffers.begin(), audioBuffers.end(), [] (const std::vector<float>& buffer)
                        { return std::all_of (buffer.begin(), buffer.end(), [] (float sample) { return std::isfinite (sample); }); });
}

std::string LilvHost::libraryPath() const
{
    const auto* uri = lilv_node_as_uri (lilv_plugin_get_library_uri (plugin));
    char* path = lilv_file_uri_parse (uri, nullptr);
    const std::string result = path != nullptr ? path : "";
    // The path was allocated by lilv, so it is copied into the string first and released with
    // lilv's own function.
    lilv_free (path);
    return result;
}

// Checks the sequence's type and size before looking at its events, then gathers each patch:Set as
// a property URI and a float. Events of other types are stepped over. After a fault inside the
// sequence, the reports gathered so far are kept.
LilvHost::Output LilvHost::readOutput() const
{
    Output result;
    const auto* sequence = reinterpret_cast<const LV2_Atom_Sequence*> (atomOutput.data());

    if (sequence->atom.type != ids.sequence)
    {
        result.wellFormed = false;
        return result;
    }

    result.bytesWritten = static_cast<std::uint32_t> (sizeof (LV2_Atom)) + sequence->atom.size;
    // A sequence body holds at least its 8-byte unit and padding fields, so anything smaller
    // cannot be a sequence.
    if (result.bytesWritten > atomOutputCapacity || sequence->atom.size < sizeof (LV2_Atom_Sequence_Body))
    {
        result.wellFormed = false;
        return result;
    }

    // Walks the events by hand, so that one that runs past the sequence's end
    // is seen instead of read.
    const auto* body = reinterpret_cast<const std::uint8_t*> (&sequence->body);
    for (std::uint32_t offset = sizeof (LV2_Atom_Sequence_Body); offset < sequence->atom.size;)
    {
        const auto left = sequence->atom.size - offset;
        const auto* event = reinterpret_cast<const LV2_Atom_Event*> (body + offset);

        // The header is compared first, as the unsigned subtraction would otherwise wrap. With 20
        // bytes left and a body of 8, 20 - 16 = 4 is less than 8, so the event runs past the end.
        if (left < sizeof (LV2_Atom_Event) || left - sizeof (LV2_Atom_Event) < event->body.size)
        {
            result.wellFormed = false;
            break;
        }

        if (event->body.type == ids.object)
        {
            const auto* object = reinterpret_cast<const LV2_Atom_Object*> (&event->body);

            if (object->body.otype == ids.patchSet)
            {
                const LV2_Atom* property = nullptr;
                const LV2_Atom* value = nullptr;
                LV2_Atom_Object_Query query[] { { ids.patchProperty, &property }, { ids.patchValue, &value }, LV2_ATOM_OBJECT_QUERY_END };
                // Leaves a pointer null when its key is absent, which the check below counts as
                // malformed.
                lv2_atom_object_query (object, query);

                if (property != nullptr && property->type == ids.urid && value != nullptr && value->type == ids.floatType)
                    result.reports.push_back ({ unmap (reinterpret_cast<const LV2_Atom_URID*> (property)->body),
                                                reinterpret_cast<const LV2_Atom_Float*> (value)->body });
                else
                    result.wellFormed = false;
            }
        }

        // Events start on 8-byte boundaries: one with a 3-byte body takes 16 + 3 = 19 bytes, and
        // the next begins 24 further on. The padding may carry the offset past the end, which is
        // why the loop tests with less-than.
        offset += lv2_atom_pad_size (static_cast<std::uint32_t> (sizeof (LV2_Atom_Event)) + event->body.size);
    }

    return result;
}

LilvHost::State LilvHost::saveState()
{
    // lilv may move files a state points to into these folders; this
    // plug-in's state points to none, and the folder goes with the call.
    char folderTemplate[] = "/tmp/zabro-lilv-state-XXXXXX";
    // Replaces the X characters in folderTemplate itself and returns a pointer to that array.
    const char* folder = mkdtemp (folderTemplate);
    if (folder == nullptr)
        return State (nullptr, lilv_state_free);

    // Control port values come from portValueCallback, and the plug-in adds its own state through
    // its state interface.
    State state (lilv_state_new_from_instance (plugin, instance, &mapFeature, folder, folder, folder, folder,
                                               portValueCallback, this, LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, features.data()),
                 lilv_state_free);
    std::filesystem::remove_all (folder);
    return state;
}

// Control values go into controlValues through setPortValueCallback, where the connected ports see
// them; the rest is handed to the plug-in instance.
void LilvHost::restoreState (const LilvState& state)
{
    lilv_state_restore (&state, instance, setPortValueCallback, this, 0, features.data());
}

std::map<std::string, LilvHost::State> LilvHost::presets()
{
    const auto presetClass = owned (lilv_new_uri (world, LV2_PRESETS__Preset));
    const auto labelKey = owned (lilv_new_uri (world, LILV_NS_RDFS "label"));

    std::map<std::string, State> result;
    auto* related = lilv_plugin_get_related (plugin, presetClass.get());
    LILV_FOREACH (nodes, i, related)
    {
        const auto* preset = lilv_nodes_get (related, i);
        // A preset's details may lie in a file of their own, so they are loaded before its label
        // and state are read.
        lilv_world_load_resource (world, preset);

        const auto label = owned (lilv_world_get (world, preset, labelKey.get(), nullptr));
        State state (lilv_state_new_from_world (world, &mapFeature, preset), lilv_state_free);

        // Presets lacking a label or a readable state are left out, and of two with the same label
        // the first is kept.
        if (label != nullptr && state != nullptr)
            result.emplace (lilv_node_as_string (label.get()), std::move (state));
    }
    lilv_nodes_free (related);
    return result;
}

// A number is the URI's position in the list. Entries are only appended, so a number keeps its
// meaning once given out. The lock covers calls the plug-in may make from other threads.
LV2_URID LilvHost::map (const std::string& uri)
{
    const std::lock_guard<std::mutex> lock (urisLock);
    const auto found = std::find (uris.begin(), uris.end(), uri);
    if (found != uris.end())
        return static_cast<LV2_URID> (found - uris.begin());

    uris.push_back (uri);
    return static_cast<LV2_URID> (uris.size() - 1);
}

// A number that was not given out yields an empty string.
std::string LilvHost::unmap (LV2_URID urid) const
{
    const std::lock_guard<std::mutex> lock (urisLock);
    return urid < uris.size() ? uris[urid] : std::string();
}

LV2_URID LilvHost::mapCallback (LV2_URID_Map_Handle handle, const char* uri)
{
    return static_cast<LilvHost*> (handle)->map (uri);
}

// Called by lilv while saving, once for each control port. The pointer leads straight into
// controlValues, and null tells lilv there is no value for the symbol.
const void* LilvHost::portValueCallback (const char* symbol, void* userData, std::uint32_t* size, std::uint32_t* type)
{
    auto& self = *static_cast<LilvHost*> (userData);
    const auto found = self.controlValues.find (symbol);
    if (found == self.controlValues.end())
        return nullptr;

    *size = sizeof (float);
    *type = self.ids.floatType;
    return &found->second;
}

void LilvHost::setPortValueCallback (const char* symbol, void* userData, const void* value, std::uint32_t size, std::uint32_t type)
{
    auto& self = *static_cast<LilvHost*> (userData);
    const auto found = self.controlValues.find (symbol);
    // Unknown symbols and values that are not a 4-byte float are ignored, leaving the port's
    // current value in place.
    if (found != self.controlValues.end() && type == self.ids.floatType && size == sizeof (float))
        found->second = *static_cast<const float*> (value);
}
