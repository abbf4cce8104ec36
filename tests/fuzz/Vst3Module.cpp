/*
 * Loads a VST3 binary, takes its factory and notes the class IDs from which createConnectedPair
 * makes a component and a controller. An Instance holds references to both and to their connection
 * points, and its destructor ends them. It has to go before the module, whose destructor unloads
 * the code those objects run.
 */
#include "Vst3Module.h"

#include <dlfcn.h>

#include <cstring>
#include <utility>

using namespace Steinberg;

namespace
{
    // Nulls the caller's own pointer, so that releasing or ending it again does nothing.
    template <typename Interface>
    void release (Interface*& object)
    {
        if (object != nullptr)
            object->release();
        object = nullptr;
    }

    // Terminates a plug-in object and lets it go.
    template <typename PluginBase>
    void end (PluginBase*& object)
    {
        if (object != nullptr)
            object->terminate();
        release (object);
    }
}

Vst3Module::Vst3Module (const char* binaryPath)
{
    // RTLD_NOW makes a missing symbol fail the load here and not in a later call.
    handle = dlopen (binaryPath, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr)
        return;

    if (auto* moduleEntry = reinterpret_cast<bool (*) (void*)> (dlsym (handle, "ModuleEntry")))
        entered = moduleEntry (handle);

    if (auto* getFactory = reinterpret_cast<IPluginFactory* (*)()> (dlsym (handle, "GetPluginFactory")))
        factory = getFactory();

    if (factory != nullptr)
        findClasses();
}

Vst3Module::~Vst3Module()
{
    // The factory's code lies in the binary, so it goes before ModuleExit and dlclose. ModuleExit
    // is called only after a ModuleEntry that returned true.
    release (factory);

    if (entered)
        if (auto* moduleExit = reinterpret_cast<bool (*)()> (dlsym (handle, "ModuleExit")))
            moduleExit();

    if (handle != nullptr)
        dlclose (handle);
}

void Vst3Module::findClasses()
{
    for (int32 i = 0; i < factory->countClasses(); ++i)
    {
        PClassInfo info {};
        if (factory->getClassInfo (i, &info) != kResultOk)
            continue;

        // If several classes share a category, the last one listed is kept.
        if (std::strcmp (info.category, kVstAudioEffectClass) == 0)
        {
            std::memcpy (componentClass, info.cid, sizeof (TUID));
            componentClassFound = true;
        }
        else if (std::strcmp (info.category, kVstComponentControllerClass) == 0)
        {
            std::memcpy (controllerClass, info.cid, sizeof (TUID));
            controllerClassFound = true;
        }
    }
}

// Needs a factory and both class IDs. When the controller can't be made, the component comes back
// alone, already initialized, and ~Instance still ends it.
Vst3Module::Instance Vst3Module::createConnectedPair() const
{
    Instance instance;
    void* object = nullptr;

    if (factory->createInstance (componentClass, Vst::IComponent_iid, &object) != kResultOk)
        return instance;
    instance.component = static_cast<Vst::IComponent*> (object);
    instance.component->initialize (nullptr);

    if (factory->createInstance (controllerClass, Vst::IEditController_iid, &object) != kResultOk)
        return instance;
    instance.controller = static_cast<Vst::IEditController*> (object);
    instance.controller->initialize (nullptr);

    auto* componentPoint = queryFrom<Vst::IConnectionPoint> (instance.component, Vst::IConnectionPoint_iid);
    auto* controllerPoint = queryFrom<Vst::IConnectionPoint> (instance.controller, Vst::IConnectionPoint_iid);
    if (componentPoint != nullptr && controllerPoint != nullptr)
    {
        // connect tells only the object it is called on, so each side is given the other.
        componentPoint->connect (controllerPoint);
        controllerPoint->connect (componentPoint);
    }

    instance.componentPoint = componentPoint;
    instance.controllerPoint = controllerPoint;
    return instance;
}

// The source is left with null pointers, so its destructor doesn't end the same objects a second
// time.
Vst3Module::Instance::Instance (Instance&& other) noexcept
    : component (std::exchange (other.component, nullptr)),
      controller (std::exchange (other.controller, nullptr)),
      componentPoint (std::exchange (other.componentPoint, nullptr)),
      controllerPoint (std::exchange (other.controllerPoint, nullptr)),
      componentEndsFirst (other.componentEndsFirst)
{
}

Vst3Module::Instance::~Instance()
{
    // Disconnecting comes first, while both objects are alive and not yet terminated.
    if (isComplete())
    {
        componentPoint->disconnect (controllerPoint);
        controllerPoint->disconnect (componentPoint);
    }

    release (componentPoint);
    release (controllerPoint);

    // If the component ends here, its pointer is null afterwards and the last call does nothing;
    // otherwise the controller ends first.
    if (componentEndsFirst)
        end (component);
    end (controller);
    end (component);
}
