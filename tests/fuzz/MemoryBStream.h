#pragma once

#include "Vst3Interfaces.h"

#include <cstdint>
#include <vector>

// A host's stream over bytes in memory, for handing state to a VST3 plug-in
// and taking it back. Hosts differ in what they tell of a stream's size: some
// offer no ISizeableStream, some report a size that is wrong.
class MemoryBStream final : public Steinberg::IBStream, public Steinberg::ISizeableStream
{
public:
    enum class Size { none, honest, lying };

    MemoryBStream (std::vector<std::uint8_t> initialBytes, Size sizeReport);
    virtual ~MemoryBStream() = default;

    const std::vector<std::uint8_t>& bytes() const noexcept { return data; }

    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID iid, void** object) override;
    Steinberg::uint32 PLUGIN_API addRef() override { return ++references; }
    Steinberg::uint32 PLUGIN_API release() override { return --references; }

    Steinberg::tresult PLUGIN_API read (void* buffer, Steinberg::int32 numBytes, Steinberg::int32* numBytesRead) override;
    Steinberg::tresult PLUGIN_API write (void* buffer, Steinberg::int32 numBytes, Steinberg::int32* numBytesWritten) override;
    Steinberg::tresult PLUGIN_API seek (Steinberg::int64 position, Steinberg::int32 mode, Steinberg::int64* result) override;
    Steinberg::tresult PLUGIN_API tell (Steinberg::int64* position) override;

    Steinberg::tresult PLUGIN_API getStreamSize (Steinberg::int64& size) override;
    Steinberg::tresult PLUGIN_API setStreamSize (Steinberg::int64 size) override;

private:
    std::vector<std::uint8_t> data;
    Size sizeReport;
    std::size_t cursor = 0;
    Steinberg::uint32 references = 1;  // the stream lives on the host's stack
};
