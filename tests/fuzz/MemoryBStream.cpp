/*
 * Serves reads and writes from one byte vector through a single cursor, which both advance and
 * seek moves. The cursor stays between 0 and the vector's size; read relies on that when it
 * subtracts. The size report chosen at construction decides whether ISizeableStream is offered and
 * what size it gives.
 */
#include "MemoryBStream.h"

#include <algorithm>
#include <cstring>

using namespace Steinberg;

MemoryBStream::MemoryBStream (std::vector<std::uint8_t> initialBytes, Size sizeReportToGive)
    : data (std::move (initialBytes)), sizeReport (sizeReportToGive)
{
}

tresult PLUGIN_API MemoryBStream::queryInterface (const TUID iid, void** object)
{
    // Both bases derive from FUnknown, so a request for it has to go through one of them, here
    // IBStream.
    if (FUnknownPrivate::iidEqual (iid, IBStream_iid) || FUnknownPrivate::iidEqual (iid, FUnknown_iid))
        *object = static_cast<IBStream*> (this);
    else if (sizeReport != Size::none && FUnknownPrivate::iidEqual (iid, ISizeableStream_iid))
        *object = static_cast<ISizeableStream*> (this);
    else
    {
        *object = nullptr;
        return kNoInterface;
    }

    addRef();
    return kResultOk;
}

tresult PLUGIN_API MemoryBStream::read (void* buffer, int32 numBytes, int32* numBytesRead)
{
    // A negative request counts as 0 and a long one is cut to what is left: with 10 bytes and the
    // cursor at 8, asking for 4 gives 2.
    const auto count = std::min (static_cast<std::size_t> (std::max (numBytes, 0)), data.size() - cursor);
    if (count > 0)
        std::memcpy (buffer, data.data() + cursor, count);
    cursor += count;

    if (numBytesRead != nullptr)
        *numBytesRead = static_cast<int32> (count);
    return kResultOk;
}

tresult PLUGIN_API MemoryBStream::write (void* buffer, int32 numBytes, int32* numBytesWritten)
{
    const auto count = static_cast<std::size_t> (std::max (numBytes, 0));
    // With 10 bytes and the cursor at 8, writing 4 grows the data to 12; at 2 it overwrites in
    // place.
    if (cursor + count > data.size())
        data.resize (cursor + count);
    if (count > 0)
        std::memcpy (data.data() + cursor, buffer, count);
    cursor += count;

    if (numBytesWritten != nullptr)
        *numBytesWritten = static_cast<int32> (count);
    return kResultOk;
}

tresult PLUGIN_API MemoryBStream::seek (int64 position, int32 mode, int64* result)
{
    const auto origin = mode == kIBSeekCur ? static_cast<int64> (cursor)
                      : mode == kIBSeekEnd ? static_cast<int64> (data.size())
                                           : 0;
    const auto target = origin + position;
    // The end itself is allowed, so that a write can append; a refused seek leaves the cursor
    // where it was.
    if (target < 0 || target > static_cast<int64> (data.size()))
        return kInvalidArgument;

    cursor = static_cast<std::size_t> (target);
    if (result != nullptr)
        *result = target;
    return kResultOk;
}

tresult PLUGIN_API MemoryBStream::tell (int64* position)
{
    if (position == nullptr)
        return kInvalidArgument;

    *position = static_cast<int64> (cursor);
    return kResultOk;
}

// A lying stream reports a size twice as large as the bytes it holds, plus
// one, as some hosts do.
tresult PLUGIN_API MemoryBStream::getStreamSize (int64& size)
{
    size = static_cast<int64> (data.size());
    if (sizeReport == Size::lying)
        size = 2 * size + 1;
    return kResultOk;
}

tresult PLUGIN_API MemoryBStream::setStreamSize (int64)
{
    return kNotImplemented;
}
