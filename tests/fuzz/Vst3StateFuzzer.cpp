// State a VST3 host hands to the built plug-in: the module is opened and its
// factory asked for the component and the controller, as a host that does not
// use JUCE does, and the bytes reach IComponent::setState and
// IEditController::setComponentState through a stream of the host's. The
// first byte chooses the kind of stream: with or without a size, and whether
// that size is honest. Afterwards every parameter the controller shows lies
// in 0 to 1, and the component's save restores the same values in a second
// instance. Both instances live for the whole run (making them is most of an
// input's cost) and start each input from the state of a new instance.

#include "FuzzRequire.h"
#include "FuzzTarget.h"
#include "MemoryBStream.h"
#include "Vst3Module.h"

#include <cmath>
#include <vector>

namespace
{
    using namespace Steinberg;

    // Never unloaded: the plug-in's message thread runs until the process ends.
    Vst3Module& module()
    {
        static auto* loaded = new Vst3Module (ZABRO_VST3_BINARY);
        return *loaded;
    }

    std::vector<double> normalisedValues (Vst::IEditController& controller)
    {
        std::vector<double> values;
        for (int32 i = 0; i < controller.getParameterCount(); ++i)
        {
            Vst::ParameterInfo info {};
            fuzzRequire (controller.getParameterInfo (i, info) == kResultOk, "every parameter has its info");
            values.push_back (controller.getParamNormalized (info.id));
        }
        return values;
    }

    bool allInUnitRange (const std::vector<double>& values)
    {
        for (const auto value : values)
            if (! std::isfinite (value) || value < 0.0 || value > 1.0)
                return false;
        return true;
    }

    // What a host does with a state it restores: it hands the same bytes to
    // the component and then to the controller.
    tresult restore (Vst3Module::Instance& plugin, const std::vector<std::uint8_t>& state, MemoryBStream::Size streamKind)
    {
        MemoryBStream componentStream (state, streamKind);
        const auto result = plugin.component->setState (&componentStream);

        MemoryBStream controllerStream (state, streamKind);
        plugin.controller->setComponentState (&controllerStream);
        return result;
    }

    // What the component saves, read back as a stream of the plain kind.
    std::vector<std::uint8_t> savedState (Vst::IComponent& component)
    {
        MemoryBStream saved ({}, MemoryBStream::Size::none);
        fuzzRequire (component.getState (&saved) == kResultOk, "the state saves");
        return saved.bytes();
    }

    struct Instances
    {
        Vst3Module::Instance first = module().createConnectedPair(), second = module().createConnectedPair();
        const std::vector<std::uint8_t> initialState = savedState (*first.component);

        void reset()
        {
            restore (first, initialState, MemoryBStream::Size::honest);
            restore (second, initialState, MemoryBStream::Size::honest);
        }
    };

    // Made once and never destroyed, like the module.
    Instances& instances()
    {
        static auto* made = new Instances();
        return *made;
    }
}

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    fuzzRequire (module().isLoaded(), "the VST3 module loads and makes its factory");
    fuzzRequire (instances().first.isComplete() && instances().second.isComplete(),
                 "the factory makes components and controllers that connect");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;

    const auto streamKind = static_cast<MemoryBStream::Size> (data[0] % 3);
    const std::vector<std::uint8_t> state (data + 1, data + size);

    auto& both = instances();
    both.reset();

    restore (both.first, state, streamKind);
    const auto values = normalisedValues (*both.first.controller);
    fuzzRequire (allInUnitRange (values), "every parameter lies in 0 to 1");

    const auto saved = savedState (*both.first.component);
    fuzzRequire (restore (both.second, saved, MemoryBStream::Size::honest) == kResultOk, "the save restores");
    fuzzRequire (normalisedValues (*both.second.controller) == values, "the save restores the same values");
    return 0;
}
