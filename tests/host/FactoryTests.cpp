/*
 * Loads the plug-in binaries with dlopen and checks, through the raw VST3 interfaces, what they
 * announce and create. PluginModule holds the library and its factory for the length of a test,
 * and Released holds each further interface a test obtains. The tests go from the factory's own
 * description to its class entries, then to created components and controllers and the program
 * list. Since all that code lives in the loaded library, every interface has to be released before
 * the module goes, which the tests ensure by declaring the module first.
 */
#include "HostedPlugin.h"

#include <gtest/gtest.h>

// The listed warnings are off only for the SDK headers up to the closing macro, not for the test
// code below.
JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wshadow", "-Wnon-virtual-dtor", "-Wzero-as-null-pointer-constant",
                                     "-Wextra-semi", "-Wsign-conversion", "-Wconversion")
#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivstmessage.h>
#include <pluginterfaces/vst/ivstunits.h>
#include <pluginterfaces/vst/vsttypes.h>
JUCE_END_IGNORE_WARNINGS_GCC_LIKE

#include <dlfcn.h>

#include <array>
#include <cstring>

// The bundle's binary opened directly and read through the VST3 interfaces, as
// a host that does not use JUCE sees it.
namespace
{
    using Steinberg::FUnknown;
    using Steinberg::IPluginFactory;
    using Steinberg::IPluginFactory2;
    using Steinberg::IPluginFactory3;

    using ClassID = std::array<unsigned char, 16>;

    // Hosts identify a plug-in in saved projects by its class ID, so the expected bytes are
    // written out here: a change in the build then shows up as a failure. Component and controller
    // differ only in the third group of two bytes and the fourth, that is bytes 4 to 7, and the
    // Multi IDs differ from these only in the last byte.
    constexpr ClassID componentClassID { 0xAB, 0xCD, 0xEF, 0x01, 0x91, 0x82, 0xFA, 0xEB, 'O', 's', 'k', 'x', 'O', 'z', 'b', '1' };
    constexpr ClassID controllerClassID { 0xAB, 0xCD, 0xEF, 0x01, 0x12, 0x34, 0xAB, 0xCD, 'O', 's', 'k', 'x', 'O', 'z', 'b', '1' };

    // OSK ZABRO Multi's, made the same way from its own plug-in code.
    constexpr ClassID multiComponentClassID { 0xAB, 0xCD, 0xEF, 0x01, 0x91, 0x82, 0xFA, 0xEB, 'O', 's', 'k', 'x', 'O', 'z', 'b', 'm' };
    constexpr ClassID multiControllerClassID { 0xAB, 0xCD, 0xEF, 0x01, 0x12, 0x34, 0xAB, 0xCD, 'O', 's', 'k', 'x', 'O', 'z', 'b', 'm' };

    // A TUID parameter is really a pointer, so the length comes from the array and not from sizeof
    // tuid. The array form can be compared by value with ==, where two TUIDs would compare as
    // addresses.
    ClassID toClassID (const Steinberg::TUID tuid)
    {
        ClassID id;
        std::memcpy (id.data(), tuid, id.size());
        return id;
    }

    // The text must end in a zero unit, as no length is passed. The cast only bridges two names
    // for a 16-bit character type.
    juce::String fromUTF16 (const Steinberg::char16* text)
    {
        return juce::String (juce::CharPointer_UTF16 (reinterpret_cast<const juce::CharPointer_UTF16::CharType*> (text)));
    }

    // Opens the bundle's binary and calls its entry points in the order a host does.
    class PluginModule
    {
    public:
        explicit PluginModule (const juce::File& bundle = host::bundle())
        {
            // The binary carries the bundle's name without its extension: Name.vst3 holds
            // Contents/x86_64-linux/Name.so.
            const auto binary = bundle.getChildFile ("Contents/x86_64-linux")
                                      .getChildFile (bundle.getFileNameWithoutExtension() + ".so");
            // On failure the constructor returns with every member still at its default, so tests
            // have to check handle or factory before going on.
            handle = dlopen (binary.getFullPathName().toRawUTF8(), RTLD_LAZY | RTLD_LOCAL);
            if (handle == nullptr)
                return;

            // The module entry runs before the factory is requested. Its result is only recorded
            // in entered; the factory is fetched whatever it was, so a test that cares has to
            // check entered itself.
            if (auto* moduleEntry = reinterpret_cast<bool (*) (void*)> (dlsym (handle, "ModuleEntry")))
                entered = moduleEntry (handle);

            if (auto* getFactory = reinterpret_cast<IPluginFactory* (*)()> (dlsym (handle, "GetPluginFactory")))
                factory = getFactory();
        }

        // Undoes the constructor in reverse. The factory's code is in the library, so it is
        // released while that is still loaded, and ModuleExit is called only to match a
        // ModuleEntry that succeeded. Closing the library comes last.
        ~PluginModule()
        {
            if (factory != nullptr)
                factory->release();

            if (entered)
                if (auto* moduleExit = reinterpret_cast<bool (*)()> (dlsym (handle, "ModuleExit")))
                    moduleExit();

            if (handle != nullptr)
                dlclose (handle);
        }

        // A successful query adds a reference that the caller owns, which is why the tests wrap
        // the result in Released. Without a factory, or when the interface is not supported, the
        // result is null.
        template <typename Interface>
        Interface* query() const
        {
            void* result = nullptr;
            if (factory == nullptr || factory->queryInterface (Interface::iid, &result) != Steinberg::kResultOk)
                return nullptr;
            return static_cast<Interface*> (result);
        }

        void* handle = nullptr;
        bool entered = false;
        IPluginFactory* factory = nullptr;

        // A copy would release the factory and close the library a second time.
        PluginModule (const PluginModule&) = delete;
        PluginModule& operator= (const PluginModule&) = delete;
    };

    // Releases an interface pointer that the plug-in handed out.
    template <typename Interface>
    struct Released
    {
        // Takes over the reference the caller already holds and adds none, so a pointer must be
        // given to one Released only. Null is accepted, but operator-> does not check for it.
        explicit Released (Interface* p) : pointer (p) {}
        ~Released() { if (pointer != nullptr) pointer->release(); }
        Interface* operator->() const { return pointer; }
        Interface* get() const { return pointer; }

        Interface* pointer;

        Released (const Released&) = delete;
        Released& operator= (const Released&) = delete;
    };

    // One expected factory entry. The tables are indexed by the factory's class index, so their
    // order matters: the component at 0, its controller at 1.
    struct ClassCase
    {
        const char* category;
        ClassID id;
    };

    const ClassCase expectedClasses[] {
        { kVstAudioEffectClass, componentClassID },
        { kVstComponentControllerClass, controllerClassID },
    };
}

TEST (HostFactory, ModuleEntryPointsAndFactoryInfo)
{
    const PluginModule module;
    ASSERT_NE (module.handle, nullptr) << dlerror();
    EXPECT_NE (dlsym (module.handle, "ModuleEntry"), nullptr);
    EXPECT_NE (dlsym (module.handle, "ModuleExit"), nullptr);
    EXPECT_TRUE (module.entered);
    ASSERT_NE (module.factory, nullptr);

    Steinberg::PFactoryInfo info;
    ASSERT_EQ (module.factory->getFactoryInfo (&info), Steinberg::kResultOk);
    EXPECT_STREQ (info.vendor, "OSK Audio");
    EXPECT_STREQ (info.url, "");
    EXPECT_STREQ (info.email, "");
    EXPECT_EQ (info.flags, Steinberg::PFactoryInfo::kUnicode);
    // The check above follows the SDK header; this one pins the number itself.
    EXPECT_EQ (info.flags, 16);

    EXPECT_EQ (module.factory->countClasses(), 2);
}

// Reads each class through three generations of the factory interface. They return separate
// structures, the last with 16-bit text for the name, vendor and versions, so agreement in one
// says nothing about the others.
TEST (HostFactory, ClassesThroughEveryFactoryVersion)
{
    const PluginModule module;
    ASSERT_NE (module.factory, nullptr);
    ASSERT_EQ (module.factory->countClasses(), 2);

    const Released<IPluginFactory2> factory2 (module.query<IPluginFactory2>());
    const Released<IPluginFactory3> factory3 (module.query<IPluginFactory3>());
    ASSERT_NE (factory2.get(), nullptr);
    ASSERT_NE (factory3.get(), nullptr);

    for (Steinberg::int32 index = 0; index < 2; ++index)
    {
        const auto& expected = expectedClasses[index];
        SCOPED_TRACE (expected.category);

        Steinberg::PClassInfo info;
        ASSERT_EQ (module.factory->getClassInfo (index, &info), Steinberg::kResultOk);
        EXPECT_EQ (toClassID (info.cid), expected.id);
        EXPECT_EQ (info.cardinality, 0x7FFFFFFF);
        EXPECT_STREQ (info.category, expected.category);
        EXPECT_STREQ (info.name, "OSK ZABRO");

        Steinberg::PClassInfo2 info2;
        ASSERT_EQ (factory2->getClassInfo2 (index, &info2), Steinberg::kResultOk);
        EXPECT_EQ (toClassID (info2.cid), expected.id);
        EXPECT_EQ (info2.cardinality, 0x7FFFFFFF);
        EXPECT_STREQ (info2.category, expected.category);
        EXPECT_STREQ (info2.name, "OSK ZABRO");
        EXPECT_EQ (info2.classFlags, static_cast<Steinberg::uint32> (Steinberg::Vst::kSimpleModeSupported));
        EXPECT_STREQ (info2.subCategories, "Instrument|Synth");
        EXPECT_STREQ (info2.vendor, "OSK Audio");
        EXPECT_STREQ (info2.version, "0.1.0");
        // Compared with the SDK headers this test is compiled against, so plug-in and test have to
        // be built with the same SDK version.
        EXPECT_STREQ (info2.sdkVersion, kVstVersionString);

        Steinberg::PClassInfoW infoW;
        ASSERT_EQ (factory3->getClassInfoUnicode (index, &infoW), Steinberg::kResultOk);
        EXPECT_EQ (toClassID (infoW.cid), expected.id);
        EXPECT_EQ (infoW.cardinality, 0x7FFFFFFF);
        EXPECT_STREQ (infoW.category, expected.category);
        EXPECT_EQ (fromUTF16 (infoW.name), "OSK ZABRO");
        EXPECT_EQ (infoW.classFlags, static_cast<Steinberg::uint32> (Steinberg::Vst::kSimpleModeSupported));
        EXPECT_STREQ (infoW.subCategories, "Instrument|Synth");
        EXPECT_EQ (fromUTF16 (infoW.vendor), "OSK Audio");
        EXPECT_EQ (fromUTF16 (infoW.version), "0.1.0");
        EXPECT_EQ (fromUTF16 (infoW.sdkVersion), kVstVersionString);
    }
}

TEST (HostFactory, ComponentNamesItsController)
{
    const PluginModule module;
    ASSERT_NE (module.factory, nullptr);

    // A TUID is a plain array and cannot be assigned from a std::array, hence the copy.
    Steinberg::TUID componentID;
    std::memcpy (componentID, componentClassID.data(), sizeof (componentID));

    void* created = nullptr;
    ASSERT_EQ (module.factory->createInstance (componentID, Steinberg::Vst::IComponent::iid, &created), Steinberg::kResultOk);
    // The cast is valid because the object was requested by the identifier of this same interface.
    const Released<Steinberg::Vst::IComponent> component (static_cast<Steinberg::Vst::IComponent*> (created));
    ASSERT_NE (component.get(), nullptr);

    Steinberg::TUID controllerID {};
    // Asked before the component is initialised, since a host needs the answer to know which
    // controller to create.
    ASSERT_EQ (component->getControllerClassId (controllerID), Steinberg::kResultOk);
    EXPECT_EQ (toClassID (controllerID), controllerClassID);

    Steinberg::TUID controllerTUID;
    std::memcpy (controllerTUID, controllerClassID.data(), sizeof (controllerTUID));

    // The ID must also be one the factory can build, or the host would be left with a component
    // and no controller.
    void* controller = nullptr;
    ASSERT_EQ (module.factory->createInstance (controllerTUID, Steinberg::Vst::IEditController::iid, &controller), Steinberg::kResultOk);
    const Released<Steinberg::Vst::IEditController> editController (static_cast<Steinberg::Vst::IEditController*> (controller));
    EXPECT_NE (editController.get(), nullptr);
}

// A host that does not use JUCE finds the programs as one program list on the
// controller, once component and controller are connected.
TEST (HostFactory, ControllerPublishesTheFactoryPresetsProgramList)
{
    const PluginModule module;
    ASSERT_NE (module.factory, nullptr);

    // The result code is dropped because created stays null on failure, and the checks after both
    // calls catch that. The caller owns the returned reference.
    const auto create = [&module] (const ClassID& classID, const Steinberg::TUID interfaceID) -> void*
    {
        Steinberg::TUID tuid;
        std::memcpy (tuid, classID.data(), sizeof (tuid));
        void* created = nullptr;
        module.factory->createInstance (tuid, interfaceID, &created);
        return created;
    };

    const Released<Steinberg::Vst::IComponent> component (static_cast<Steinberg::Vst::IComponent*> (create (componentClassID, Steinberg::Vst::IComponent::iid)));
    const Released<Steinberg::Vst::IEditController> controller (static_cast<Steinberg::Vst::IEditController*> (create (controllerClassID, Steinberg::Vst::IEditController::iid)));
    ASSERT_NE (component.get(), nullptr);
    ASSERT_NE (controller.get(), nullptr);
    // A null context means the plug-in has to initialise without any services from the host.
    ASSERT_EQ (component->initialize (nullptr), Steinberg::kResultOk);
    ASSERT_EQ (controller->initialize (nullptr), Steinberg::kResultOk);

    const auto connectionOf = [] (FUnknown* object)
    {
        void* connection = nullptr;
        object->queryInterface (Steinberg::Vst::IConnectionPoint::iid, &connection);
        // Released cannot be copied, yet it can be returned like this: the temporary is built
        // directly in the caller's variable. A failed query leaves it holding null, which the
        // caller checks.
        return Released<Steinberg::Vst::IConnectionPoint> (static_cast<Steinberg::Vst::IConnectionPoint*> (connection));
    };
    const auto componentConnection = connectionOf (component.get());
    const auto controllerConnection = connectionOf (controller.get());
    ASSERT_NE (componentConnection.get(), nullptr);
    ASSERT_NE (controllerConnection.get(), nullptr);
    // Each side is told about the other, as one call sets up only one direction.
    componentConnection->connect (controllerConnection.get());
    controllerConnection->connect (componentConnection.get());

    void* unitInfoPointer = nullptr;
    ASSERT_EQ (controller->queryInterface (Steinberg::Vst::IUnitInfo::iid, &unitInfoPointer), Steinberg::kResultOk);
    const Released<Steinberg::Vst::IUnitInfo> unitInfo (static_cast<Steinberg::Vst::IUnitInfo*> (unitInfoPointer));

    ASSERT_EQ (unitInfo->getProgramListCount(), 1);
    Steinberg::Vst::ProgramListInfo list {};
    ASSERT_EQ (unitInfo->getProgramListInfo (0, list), Steinberg::kResultOk);
    EXPECT_EQ (fromUTF16 (list.name), "Factory Presets");
    ASSERT_EQ (list.programCount, 4);

    const char* names[] { "808 Kit", "909 Punch", "Deep Sub", "Tight & Dry" };
    for (int i = 0; i < 4; ++i)
    {
        Steinberg::Vst::String128 name {};
        // Programs are addressed by the list's own ID, taken from the info read above, and not by
        // the list index 0.
        ASSERT_EQ (unitInfo->getProgramName (list.id, i, name), Steinberg::kResultOk);
        EXPECT_EQ (fromUTF16 (name), names[i]);
    }

    // Both links are cut before either object is terminated, so neither keeps a peer that has shut
    // down. The objects themselves are released afterwards, when the Released variables leave
    // scope.
    componentConnection->disconnect (controllerConnection.get());
    controllerConnection->disconnect (componentConnection.get());
    controller->terminate();
    component->terminate();
}

// OSK ZABRO Multi's bundle holds classes of its own, so a host keeps both
// plug-ins apart, with the same vendor, version and categories.
TEST (HostFactory, MultiBundleHasClassesOfItsOwn)
{
    const PluginModule module (host::multiBundle());
    ASSERT_NE (module.factory, nullptr) << dlerror();
    ASSERT_EQ (module.factory->countClasses(), 2);

    const Released<IPluginFactory2> factory2 (module.query<IPluginFactory2>());
    ASSERT_NE (factory2.get(), nullptr);

    // Same order as expectedClasses, so that the loop can also compare the two plug-ins' IDs at
    // the same index.
    const ClassCase multiClasses[] {
        { kVstAudioEffectClass, multiComponentClassID },
        { kVstComponentControllerClass, multiControllerClassID },
    };

    for (Steinberg::int32 index = 0; index < 2; ++index)
    {
        const auto& expected = multiClasses[index];
        SCOPED_TRACE (expected.category);

        Steinberg::PClassInfo2 info;
        ASSERT_EQ (factory2->getClassInfo2 (index, &info), Steinberg::kResultOk);
        EXPECT_EQ (toClassID (info.cid), expected.id);
        // With a shared ID a host could take one plug-in for the other.
        EXPECT_NE (toClassID (info.cid), expectedClasses[index].id);
        EXPECT_STREQ (info.category, expected.category);
        EXPECT_STREQ (info.name, "OSK ZABRO Multi");
        EXPECT_STREQ (info.subCategories, "Instrument|Synth");
        EXPECT_STREQ (info.vendor, "OSK Audio");
        EXPECT_STREQ (info.version, "0.1.0");
    }

    Steinberg::TUID componentID;
    std::memcpy (componentID, multiComponentClassID.data(), sizeof (componentID));
    void* created = nullptr;
    ASSERT_EQ (module.factory->createInstance (componentID, Steinberg::Vst::IComponent::iid, &created), Steinberg::kResultOk);
    const Released<Steinberg::Vst::IComponent> component (static_cast<Steinberg::Vst::IComponent*> (created));
    Steinberg::TUID controllerID {};
    ASSERT_EQ (component->getControllerClassId (controllerID), Steinberg::kResultOk);
    // Distinct class entries alone are not enough: the component must also lead to the Multi
    // controller, or a host would look for the other plug-in's.
    EXPECT_EQ (toClassID (controllerID), multiControllerClassID);
}
