#pragma once

#include <lilv/lilv.h>
#include <lv2/options/options.h>
#include <lv2/urid/urid.h>

#include <cstdint>
#include <array>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

// One instance of an LV2 plug-in in a small host written on lilv alone,
// as a host that speaks the LV2 protocol itself runs it: it offers urid:map,
// options and boundedBlockLength, connects every port, writes patch messages
// and notes into the atom input and reads the patch:Set reports from the atom
// output. Its urid:map may be called from any thread.
class LilvHost
{
public:
    static constexpr double sampleRate = 48000.0;
    static constexpr int blockSize = 512;

    // A property's value as the plug-in reported it in a patch:Set.
    struct Report
    {
        std::string property;
        float value;
    };

    // What one run() left in the atom output.
    struct Output
    {
        std::vector<Report> reports;
        std::uint32_t bytesWritten = 0;
        bool wellFormed = true;  // a sequence whose events lie whole within what it says it holds
    };

    // Loads the plug-in named by uri from the bundle folder, instantiates and
    // activates it. The atom output buffer holds atomOutputCapacity bytes, or
    // the port's declared minimum size when that is 0. isLoaded() tells
    // whether it all worked.
    LilvHost (const std::string& bundlePath, const std::string& uri, std::uint32_t atomOutputCapacity = 0);
    ~LilvHost();

    LilvHost (const LilvHost&) = delete;
    LilvHost& operator= (const LilvHost&) = delete;

    bool isLoaded() const { return instance != nullptr; }

    // The properties the plug-in declares writable, with their declared
    // defaults (lv2:default) and ranges.
    struct Property
    {
        std::string uri;
        float defaultValue, minimum, maximum;
    };
    const std::vector<Property>& properties() const { return declaredProperties; }

    // Messages that go into the atom input of the next run().
    void sendPatchGet (const std::optional<std::string>& property = std::nullopt);
    void sendPatchSet (const std::string& property, float value);
    void sendNoteOn (std::uint8_t key, std::uint8_t velocity);

    // Runs one block with the messages and notes sent since the last run.
    Output run();
    // Whether every sample of the last block's audio outputs is finite.
    bool audioIsFinite() const;
    // The last block's samples of each audio port, in port order.
    const std::vector<std::vector<float>>& audio() const { return audioBuffers; }

    // What a plug-in UI that reaches into its instance needs of the host.
    LV2_Handle handle() const { return lilv_instance_get_handle (instance); }
    LV2_URID_Map* uridMap() { return &mapFeature; }
    std::string libraryPath() const;

    // The plug-in's state as a host saves it, and restoring such a state (or
    // a preset's) through the plug-in's state:interface. A state refers to
    // its host's lilv world: it has to go before the host that made it.
    using State = std::unique_ptr<LilvState, void (*) (LilvState*)>;
    State saveState();
    void restoreState (const LilvState& state);

    // The presets the bundle publishes for the plug-in, by their labels.
    std::map<std::string, State> presets();

private:
    struct Message
    {
        bool isGet;
        LV2_URID property;  // 0: none
        float value;
    };

    LV2_URID map (const std::string& uri);
    std::string unmap (LV2_URID urid) const;
    void connectPorts (std::uint32_t requestedOutputCapacity);
    void writeInput();
    Output readOutput() const;
    void readProperties();

    static LV2_URID mapCallback (LV2_URID_Map_Handle handle, const char* uri);
    static const void* portValueCallback (const char* symbol, void* userData, std::uint32_t* size, std::uint32_t* type);
    static void setPortValueCallback (const char* symbol, void* userData, const void* value, std::uint32_t size, std::uint32_t type);

    mutable std::mutex urisLock;
    std::vector<std::string> uris { "" };  // index 0 is no URID
    LV2_URID_Map mapFeature { this, mapCallback };

    LilvWorld* world = nullptr;
    const LilvPlugin* plugin = nullptr;
    LilvInstance* instance = nullptr;

    struct Urids
    {
        LV2_URID sequence, chunk, object, urid, floatType, patchGet, patchSet, patchProperty, patchValue, midiEvent;
    };
    Urids ids {};

    std::int32_t minBlockLength = 1, maxBlockLength = blockSize;
    std::vector<LV2_Options_Option> options;
    std::vector<LV2_Feature> featureStorage;
    std::vector<const LV2_Feature*> features;

    std::vector<std::vector<float>> audioBuffers;
    std::map<std::string, float> controlValues;  // by port symbol; the map's nodes stay put
    std::vector<std::uint64_t> atomInput, atomOutput;  // 8-byte aligned
    std::uint32_t atomOutputCapacity;
    std::vector<Message> pending;
    std::vector<std::array<std::uint8_t, 3>> pendingNotes;
    std::vector<Property> declaredProperties;
};
