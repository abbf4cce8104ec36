#pragma once

#include "Vst3Interfaces.h"

#include <array>

// What a host hands a VST3 plug-in's process call besides the audio: the
// parameter changes and the events of one block, for the plug-in to read
// (input) or to write (output). They live on the host's stack and hold a
// fixed number of entries, so that nothing of the host's allocates on the
// processing thread either.

class BlockParameterQueue final : public Steinberg::Vst::IParamValueQueue
{
public:
    static constexpr int maxPoints = 16;

    void reset (Steinberg::Vst::ParamID newId) noexcept;
    bool add (Steinberg::int32 sampleOffset, Steinberg::Vst::ParamValue value) noexcept;

    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID asked, void** object) override;
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

    Steinberg::Vst::ParamID PLUGIN_API getParameterId() override { return id; }
    Steinberg::int32 PLUGIN_API getPointCount() override { return count; }
    Steinberg::tresult PLUGIN_API getPoint (Steinberg::int32 index, Steinberg::int32& sampleOffset,
                                            Steinberg::Vst::ParamValue& value) override;
    Steinberg::tresult PLUGIN_API addPoint (Steinberg::int32 sampleOffset, Steinberg::Vst::ParamValue value,
                                            Steinberg::int32& index) override;

private:
    struct Point
    {
        Steinberg::int32 sampleOffset;
        Steinberg::Vst::ParamValue value;
    };

    Steinberg::Vst::ParamID id {};
    Steinberg::int32 count = 0;
    std::array<Point, maxPoints> points {};
};

class BlockParameterChanges final : public Steinberg::Vst::IParameterChanges
{
public:
    static constexpr int maxQueues = 64;

    void clear() noexcept { count = 0; }
    // A new queue for the parameter, or nullptr when all are taken.
    BlockParameterQueue* addQueue (Steinberg::Vst::ParamID id) noexcept;

    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID asked, void** object) override;
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

    Steinberg::int32 PLUGIN_API getParameterCount() override { return count; }
    Steinberg::Vst::IParamValueQueue* PLUGIN_API getParameterData (Steinberg::int32 index) override;
    Steinberg::Vst::IParamValueQueue* PLUGIN_API addParameterData (const Steinberg::Vst::ParamID& id,
                                                                   Steinberg::int32& index) override;

private:
    Steinberg::int32 count = 0;
    std::array<BlockParameterQueue, maxQueues> queues {};
};

class BlockEventList final : public Steinberg::Vst::IEventList
{
public:
    static constexpr int maxEvents = 128;

    void clear() noexcept { count = 0; }

    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID asked, void** object) override;
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

    Steinberg::int32 PLUGIN_API getEventCount() override { return count; }
    Steinberg::tresult PLUGIN_API getEvent (Steinberg::int32 index, Steinberg::Vst::Event& event) override;
    Steinberg::tresult PLUGIN_API addEvent (Steinberg::Vst::Event& event) override;

private:
    Steinberg::int32 count = 0;
    std::array<Steinberg::Vst::Event, maxEvents> events {};
};
