#pragma once

#include "Vst3Interfaces.h"

// An interface of a plug-in object, with a reference the caller releases;
// nullptr when the object is missing or does not offer it.
template <typename Interface>
Interface* queryFrom (Steinberg::FUnknown* object, const Steinberg::TUID iid)
{
    void* result = nullptr;
    if (object == nullptr || object->queryInterface (iid, &result) != Steinberg::kResultOk)
        return nullptr;
    return static_cast<Interface*> (result);
}

// A built VST3 plug-in's binary, opened as a host opens it: dlopen, then
// ModuleEntry, then GetPluginFactory. It makes instances of the plug-in's
// component and controller, connected to each other.
class Vst3Module
{
public:
    explicit Vst3Module (const char* binaryPath);
    ~Vst3Module();

    bool isLoaded() const noexcept { return factory != nullptr && componentClassFound && controllerClassFound; }

    // An initialised component and controller, connected both ways; they are
    // disconnected, terminated and released when it goes.
    struct Instance
    {
        Steinberg::Vst::IComponent* component = nullptr;
        Steinberg::Vst::IEditController* controller = nullptr;
        Steinberg::Vst::IConnectionPoint* componentPoint = nullptr;
        Steinberg::Vst::IConnectionPoint* controllerPoint = nullptr;

        // Hosts differ in which of the two they terminate and release first.
        bool componentEndsFirst = false;

        bool isComplete() const noexcept { return componentPoint != nullptr && controllerPoint != nullptr; }

        Instance() = default;
        Instance (Instance&& other) noexcept;
        ~Instance();

        Instance (const Instance&) = delete;
        Instance& operator= (const Instance&) = delete;
        Instance& operator= (Instance&&) = delete;
    };

    Instance createConnectedPair() const;

    Vst3Module (const Vst3Module&) = delete;
    Vst3Module& operator= (const Vst3Module&) = delete;

private:
    void findClasses();

    void* handle = nullptr;
    bool entered = false;
    Steinberg::IPluginFactory* factory = nullptr;
    Steinberg::TUID componentClass {}, controllerClass {};
    bool componentClassFound = false, controllerClassFound = false;
};
