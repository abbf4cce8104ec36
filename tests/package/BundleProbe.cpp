// zabro-bundle-probe: loads one installed plug-in bundle the way a host does,
// with no framework in between, plays a kick into it and reports its loudest
// sample. It exits with 0 only when the plug-in loaded, identified itself as
// expected and made sound.
//
//   zabro-bundle-probe vst3 <bundle.vst3> <plug-in name>
//   zabro-bundle-probe lv2 <folder of .lv2 bundles> <plug-in URI>

#include <lilv/lilv.h>
#include <lv2/atom/util.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/midi/midi.h>
#include <lv2/options/options.h>
#include <lv2/urid/urid.h>

#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivstevents.h>

#include <dlfcn.h>
#include <sys/utsname.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;
    constexpr int numBlocks = 24;  // a quarter of a second
    constexpr int kickKey = 36;

    // The failure type that main catches and turns into a message and exit code 1.
    struct ProbeError : std::runtime_error
    {
        using std::runtime_error::runtime_error;
    };

    // The message is built before the call, whether or not the condition holds, so its parts must
    // be valid on success too.
    void require (bool condition, const std::string& what)
    {
        if (! condition)
            throw ProbeError (what);
    }

    float peakOf (const std::vector<float>& samples)
    {
        float peak = 0.0f;
        for (const auto sample : samples)
        {
            // Checked before the comparison, since std::max keeps the old peak when given a NaN
            // here and would hide it, while an infinity would pass as a loud sound.
            require (std::isfinite (sample), "the plug-in produced a sample that is not finite");
            peak = std::max (peak, std::abs (sample));
        }
        return peak;
    }

    //==========================================================================
    // VST3: the module's factory, its audio class, one component and its processor.
    namespace vst3
    {
        using namespace Steinberg;

        // One note-on at the start of the first block.
        class NoteList final : public Vst::IEventList
        {
        public:
            tresult PLUGIN_API queryInterface (const TUID, void** object) override
            {
                *object = nullptr;
                return kNoInterface;
            }
            // The list lives on the stack of probe, so references need no counting and a release
            // must not delete it.
            uint32 PLUGIN_API addRef() override { return 1; }
            uint32 PLUGIN_API release() override { return 1; }

            int32 PLUGIN_API getEventCount() override { return pending ? 1 : 0; }

            tresult PLUGIN_API getEvent (int32 index, Vst::Event& event) override
            {
                if (! pending || index != 0)
                    return kInvalidArgument;

                // Zeroing leaves the bus index, sample offset and channel at 0, which puts the
                // note at the very start of the block on the first event bus.
                event = {};
                event.type = Vst::Event::kNoteOnEvent;
                event.noteOn.pitch = kickKey;
                event.noteOn.velocity = 1.0f;
                event.noteOn.noteId = -1;
                return kResultOk;
            }

            tresult PLUGIN_API addEvent (Vst::Event&) override { return kResultFalse; }

            bool pending = true;
        };

        // Builds the path that VST3 prescribes on Linux: on an x86_64 machine, Name.vst3 leads to
        // Name.vst3/Contents/x86_64-linux/Name.so. The file name comes from the folder's own name,
        // so the path must not end in a slash.
        std::filesystem::path moduleIn (const std::filesystem::path& bundle)
        {
            utsname machine {};
            uname (&machine);
            return bundle / "Contents" / (std::string (machine.machine) + "-linux") / (bundle.stem().string() + ".so");
        }

        // Returns null when the object refuses. A successful query adds a reference, which the
        // caller has to release.
        template <typename Interface>
        Interface* queryFrom (FUnknown& object, const TUID iid)
        {
            void* result = nullptr;
            return object.queryInterface (iid, &result) == kResultOk ? static_cast<Interface*> (result) : nullptr;
        }

        float probe (const std::filesystem::path& bundle, const std::string& expectedName)
        {
            const auto modulePath = moduleIn (bundle);
            // RTLD_NOW resolves the functions at once, so a missing one shows up here as a load
            // error and not in the middle of rendering.
            void* library = dlopen (modulePath.c_str(), RTLD_NOW | RTLD_LOCAL);
            if (library == nullptr)
                throw ProbeError ("cannot load " + modulePath.string() + ": " + dlerror());

            using Entry = bool (*) (void*);
            using Exit = bool (*)();
            using GetFactory = IPluginFactory* (*)();
            const auto entry = reinterpret_cast<Entry> (dlsym (library, "ModuleEntry"));
            const auto exit = reinterpret_cast<Exit> (dlsym (library, "ModuleExit"));
            const auto getFactory = reinterpret_cast<GetFactory> (dlsym (library, "GetPluginFactory"));
            require (entry != nullptr && exit != nullptr && getFactory != nullptr,
                     "the module lacks ModuleEntry, ModuleExit or GetPluginFactory");
            // Has to run before the factory is fetched, and takes the handle from dlopen.
            require (entry (library), "ModuleEntry failed");

            auto* factory = getFactory();
            require (factory != nullptr, "GetPluginFactory returned nothing");

            PClassInfo audioClass {};
            bool found = false;
            // Stops at the first match. A module can also list controller classes, so the category
            // is compared as well as the name.
            for (int32 i = 0; i < factory->countClasses() && ! found; ++i)
            {
                PClassInfo info {};
                found = factory->getClassInfo (i, &info) == kResultOk
                     && std::strcmp (info.category, kVstAudioEffectClass) == 0
                     && expectedName == info.name;
                if (found)
                    audioClass = info;
            }
            require (found, "the factory has no audio class named " + expectedName);

            void* created = nullptr;
            // The pointer comes back as the interface asked for, which makes the cast below valid,
            // and carries a reference that is released at the end.
            require (factory->createInstance (audioClass.cid, Vst::IComponent_iid, &created) == kResultOk && created != nullptr,
                     "the factory did not create the component");
            auto* component = static_cast<Vst::IComponent*> (created);
            require (component->initialize (nullptr) == kResultOk, "the component did not initialise");

            auto* processor = queryFrom<Vst::IAudioProcessor> (*component, Vst::IAudioProcessor_iid);
            require (processor != nullptr, "the component has no audio processor");

            // Hosts switch on the buses they use; JUCE's wrapper renders into
            // scratch channels for a bus that is not.
            require (component->activateBus (Vst::kAudio, Vst::kOutput, 0, true) == kResultOk
                         && component->activateBus (Vst::kEvent, Vst::kInput, 0, true) == kResultOk,
                     "the main output and the event input could not be activated");

            // VST3 fixes the order: the setup is given while the component is inactive, then it is
            // activated, then processing starts. blockSize is the largest block the processor has
            // to expect.
            Vst::ProcessSetup setup { Vst::kRealtime, Vst::kSample32, blockSize, sampleRate };
            require (processor->setupProcessing (setup) == kResultOk, "setupProcessing failed");
            require (component->setActive (true) == kResultOk, "setActive failed");
            processor->setProcessing (true);

            std::vector<float> left (blockSize), right (blockSize), rendered;
            float* channels[] { left.data(), right.data() };
            Vst::AudioBusBuffers output {};
            // Only the main bus is supplied, so a plug-in with more outputs is judged by its first
            // pair.
            output.numChannels = 2;
            output.channelBuffers32 = channels;

            NoteList notes;
            Vst::ProcessData data {};
            data.processMode = Vst::kRealtime;
            data.symbolicSampleSize = Vst::kSample32;
            data.numSamples = blockSize;
            data.numOutputs = 1;
            data.outputs = &output;
            data.inputEvents = &notes;

            // left and right are reused by each block, so they are copied out before the next.
            // rendered holds one channel's block after the other's, which is enough for finding a
            // peak.
            for (int block = 0; block < numBlocks; ++block)
            {
                require (processor->process (data) == kResultOk, "process failed");
                // The same list is passed in every block; without this the kick would be struck 24
                // times.
                notes.pending = false;
                rendered.insert (rendered.end(), left.begin(), left.end());
                rendered.insert (rendered.end(), right.begin(), right.end());
            }

            // Undoes the setup in reverse. The objects' code lies in the module, so every release
            // comes before ModuleExit, and dlclose is last.
            processor->setProcessing (false);
            component->setActive (false);
            processor->release();
            component->terminate();
            component->release();
            factory->release();
            exit();
            dlclose (library);

            return peakOf (rendered);
        }
    }

    //==========================================================================
    // LV2: found by its URI through lilv, as LV2 hosts do, and given the
    // features the plug-in requires.
    namespace lv2
    {
        // Gives each URI a number that stays the same for the life of the map: its position in the
        // list plus one, because LV2 reserves 0 for no URID. The first URI mapped gets 1, the
        // second 2, and mapping the first again returns 1.
        class UridMap
        {
        public:
            LV2_URID map (const char* uri)
            {
                const auto found = std::find (uris.begin(), uris.end(), uri);
                if (found != uris.end())
                    return static_cast<LV2_URID> (found - uris.begin() + 1);

                uris.emplace_back (uri);
                return static_cast<LV2_URID> (uris.size());
            }

            // The handle is this object's address, so the map must not be copied or moved once in
            // use, and has to outlive the plug-in instance that calls it.
            LV2_URID_Map feature { this, [] (LV2_URID_Map_Handle self, const char* uri)
                                   { return static_cast<UridMap*> (self)->map (uri); } };

        private:
            std::vector<std::string> uris;
        };

        // Room for an atom sequence, 8-byte aligned as atoms must be.
        struct AtomBuffer
        {
            LV2_Atom_Sequence* sequence() { return reinterpret_cast<LV2_Atom_Sequence*> (storage.data()); }
            uint32_t capacity() const { return static_cast<uint32_t> (storage.size() * sizeof (uint64_t)); }

            std::vector<uint64_t> storage = std::vector<uint64_t> (512);
        };

        // An input sequence holding a MIDI note-on at frame 0, or nothing.
        void writeInput (AtomBuffer& buffer, UridMap& urids, bool withNote)
        {
            auto* sequence = buffer.sequence();
            sequence->atom.type = urids.map (LV2_ATOM__Sequence);
            // An atom's size leaves out its own 8-byte header, so an empty sequence counts just
            // its 8-byte body.
            sequence->atom.size = sizeof (LV2_Atom_Sequence_Body);
            sequence->body.unit = 0;
            sequence->body.pad = 0;

            if (! withNote)
                return;

            // The message bytes must follow the event header directly, as readers look for them
            // there. The header takes 16 bytes and the message 3; alignment rounds the struct up
            // to 24.
            struct
            {
                LV2_Atom_Event event;
                uint8_t message[3];
            } note {};
            note.event.time.frames = 0;
            note.event.body.type = urids.map (LV2_MIDI__MidiEvent);
            note.event.body.size = 3;
            note.message[0] = 0x90;
            note.message[1] = kickKey;
            note.message[2] = 127;
            std::memcpy (lv2_atom_sequence_end (&sequence->body, sequence->atom.size), &note, sizeof (note));
            // Events start at multiples of 8, so the note's 19 bytes count as 24 and the sequence
            // grows from 8 to 32. The copy above needs the size from before this step to find the
            // end.
            sequence->atom.size += static_cast<uint32_t> (lv2_atom_pad_size (sizeof (LV2_Atom_Event) + 3));
        }

        // An empty chunk the plug-in may fill with its output sequence.
        void prepareOutput (AtomBuffer& buffer)
        {
            // A plug-in replaces type and size with those of what it wrote, so both are set again
            // before each run. The size offered is the room after the header: 4096 - 8 = 4088
            // bytes.
            buffer.sequence()->atom.type = 0;
            buffer.sequence()->atom.size = buffer.capacity() - static_cast<uint32_t> (sizeof (LV2_Atom));
        }

        float probe (const std::filesystem::path& folder, const std::string& uri)
        {
            // Set before the load, which reads it. Overwriting any earlier value keeps a copy
            // installed elsewhere from being found instead.
            setenv ("LV2_PATH", folder.c_str(), 1);

            LilvWorld* world = lilv_world_new();
            lilv_world_load_all (world);

            LilvNode* uriNode = lilv_new_uri (world, uri.c_str());
            const LilvPlugin* plugin = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world), uriNode);
            require (plugin != nullptr, "no LV2 plug-in " + uri + " in " + folder.string());

            UridMap urids;
            // The options hold only this value's address, so it stays in scope until the instance
            // is gone.
            const int32_t maxBlock = blockSize;
            const LV2_Options_Option options[] {
                { LV2_OPTIONS_INSTANCE, 0, urids.map (LV2_BUF_SIZE__maxBlockLength), sizeof (int32_t), urids.map (LV2_ATOM__Int), &maxBlock },
                { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr }
            };
            const LV2_Feature mapFeature { LV2_URID__map, &urids.feature };
            // The feature's data pointer is not const, hence the cast.
            const LV2_Feature optionsFeature { LV2_OPTIONS__options, const_cast<LV2_Options_Option*> (options) };
            const LV2_Feature boundedFeature { LV2_BUF_SIZE__boundedBlockLength, nullptr };
            const LV2_Feature* features[] { &mapFeature, &optionsFeature, &boundedFeature, nullptr };

            LilvInstance* instance = lilv_plugin_instantiate (plugin, sampleRate, features);
            require (instance != nullptr, "lilv could not instantiate " + uri);

            LilvNode* audioClass = lilv_new_uri (world, LV2_CORE__AudioPort);
            LilvNode* outputClass = lilv_new_uri (world, LV2_CORE__OutputPort);
            LilvNode* atomClass = lilv_new_uri (world, LV2_ATOM__AtomPort);
            LilvNode* controlClass = lilv_new_uri (world, LV2_CORE__ControlPort);

            AtomBuffer input, output;
            // Growing the outer vector moves the inner ones without moving their samples, so
            // addresses connected earlier stay valid.
            std::vector<std::vector<float>> audioOutputs;
            // Sized for all ports at once, because the plug-in is given pointers into it and a
            // later growth would move the values.
            std::vector<float> controls (lilv_plugin_get_num_ports (plugin), 0.0f);

            for (uint32_t index = 0; index < lilv_plugin_get_num_ports (plugin); ++index)
            {
                const LilvPort* port = lilv_plugin_get_port_by_index (plugin, index);
                const bool isOutput = lilv_port_is_a (plugin, port, outputClass);

                if (lilv_port_is_a (plugin, port, audioClass))
                {
                    require (isOutput, "the instrument has an audio input");
                    audioOutputs.emplace_back (blockSize);
                    lilv_instance_connect_port (instance, index, audioOutputs.back().data());
                }
                else if (lilv_port_is_a (plugin, port, atomClass))
                {
                    lilv_instance_connect_port (instance, index, isOutput ? output.sequence() : input.sequence());
                }
                else
                {
                    require (lilv_port_is_a (plugin, port, controlClass), "port " + std::to_string (index) + " has an unknown type");
                    // Stays null when the port declares no default, and the control then starts at
                    // 0.
                    LilvNode* defaultValue = nullptr;
                    lilv_port_get_range (plugin, port, &defaultValue, nullptr, nullptr);
                    controls[index] = defaultValue != nullptr ? lilv_node_as_float (defaultValue) : 0.0f;
                    lilv_node_free (defaultValue);
                    lilv_instance_connect_port (instance, index, &controls[index]);
                }
            }
            // OSK ZABRO has one stereo output; the Multi has eight, the mix first.
            require (audioOutputs.size() >= 2 && audioOutputs.size() % 2 == 0, "the plug-in should have stereo pairs of audio outputs");

            lilv_instance_activate (instance);
            std::vector<float> rendered;
            for (int block = 0; block < numBlocks; ++block)
            {
                // Rewritten in every block, or the note of the first would be played again.
                writeInput (input, urids, block == 0);
                prepareOutput (output);
                lilv_instance_run (instance, blockSize);
                for (const auto& channel : audioOutputs)
                    rendered.insert (rendered.end(), channel.begin(), channel.end());
            }
            lilv_instance_deactivate (instance);
            // The instance is freed before the world that holds its plug-in's data, and the nodes
            // go before the world too.
            lilv_instance_free (instance);

            for (auto* node : { uriNode, audioClass, outputClass, atomClass, controlClass })
                lilv_node_free (node);
            lilv_world_free (world);

            return peakOf (rendered);
        }
    }
}

int main (int argc, char* argv[])
{
    // The count is tested first, so argv[1] is read only when it exists. Exit code 2 marks a wrong
    // call, apart from the 1 of a failed probe.
    if (argc != 4 || (std::strcmp (argv[1], "vst3") != 0 && std::strcmp (argv[1], "lv2") != 0))
    {
        std::cerr << "usage: zabro-bundle-probe vst3 <bundle.vst3> <name> | lv2 <folder> <URI>\n";
        return 2;
    }

    const std::string format = argv[1];
    try
    {
        const auto peak = format == "vst3" ? vst3::probe (argv[2], argv[3]) : lv2::probe (argv[2], argv[3]);
        std::cout << format << " " << argv[3] << ": loaded, peak " << peak << " after a kick\n";
        // Inside the try and after the print: a silent plug-in still shows its peak, then ends in
        // the handler below with code 1.
        require (peak > 0.01f, "the kick was not heard");
        return 0;
    }
    catch (const ProbeError& error)
    {
        std::cerr << format << " " << argv[3] << ": " << error.what() << "\n";
        return 1;
    }
}
