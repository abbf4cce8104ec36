/*
 * Keeps one block's parameter points, queues and events in fixed arrays, where a count marks how
 * many leading entries are in use. The host's own calls and the plug-in's interface calls end in
 * the same storage. A full array refuses a new entry and keeps what it has.
 */
#include "Vst3HostBlock.h"

using namespace Steinberg;

namespace
{
    template <typename Interface>
    tresult answerFor (Interface* self, const TUID asked, const TUID own, void** object)
    {
        // No reference is counted here: addRef and release return a constant, so the object must
        // outlive the plug-in's use of it.
        if (FUnknownPrivate::iidEqual (asked, own) || FUnknownPrivate::iidEqual (asked, FUnknown_iid))
        {
            *object = self;
            return kResultOk;
        }

        *object = nullptr;
        return kNoInterface;
    }
}

void BlockParameterQueue::reset (Vst::ParamID newId) noexcept
{
    id = newId;
    count = 0;
}

bool BlockParameterQueue::add (int32 sampleOffset, Vst::ParamValue value) noexcept
{
    if (count == maxPoints)
        return false;

    points[static_cast<std::size_t> (count++)] = { sampleOffset, value };
    return true;
}

tresult PLUGIN_API BlockParameterQueue::queryInterface (const TUID asked, void** object)
{
    return answerFor (this, asked, Vst::IParamValueQueue_iid, object);
}

tresult PLUGIN_API BlockParameterQueue::getPoint (int32 index, int32& sampleOffset, Vst::ParamValue& value)
{
    if (index < 0 || index >= count)
        return kInvalidArgument;

    const auto& point = points[static_cast<std::size_t> (index)];
    sampleOffset = point.sampleOffset;
    value = point.value;
    return kResultOk;
}

tresult PLUGIN_API BlockParameterQueue::addPoint (int32 sampleOffset, Vst::ParamValue value, int32& index)
{
    if (! add (sampleOffset, value))
        return kResultFalse;

    index = count - 1;
    return kResultOk;
}

BlockParameterQueue* BlockParameterChanges::addQueue (Vst::ParamID id) noexcept
{
    if (count == maxQueues)
        return nullptr;

    auto& queue = queues[static_cast<std::size_t> (count++)];
    // Clearing the changes only zeroes their count, so a reused queue holds its former id and
    // points until this reset.
    queue.reset (id);
    return &queue;
}

tresult PLUGIN_API BlockParameterChanges::queryInterface (const TUID asked, void** object)
{
    return answerFor (this, asked, Vst::IParameterChanges_iid, object);
}

Vst::IParamValueQueue* PLUGIN_API BlockParameterChanges::getParameterData (int32 index)
{
    return index >= 0 && index < count ? &queues[static_cast<std::size_t> (index)] : nullptr;
}

Vst::IParamValueQueue* PLUGIN_API BlockParameterChanges::addParameterData (const Vst::ParamID& id, int32& index)
{
    // The caller's index is the loop variable: a match leaves it at that queue, no match at count,
    // where addQueue then puts the new one. With 3 queues in use and a new id it ends at 3.
    for (index = 0; index < count; ++index)
        if (queues[static_cast<std::size_t> (index)].getParameterId() == id)
            return &queues[static_cast<std::size_t> (index)];

    return addQueue (id);
}

tresult PLUGIN_API BlockEventList::queryInterface (const TUID asked, void** object)
{
    return answerFor (this, asked, Vst::IEventList_iid, object);
}

tresult PLUGIN_API BlockEventList::getEvent (int32 index, Vst::Event& event)
{
    if (index < 0 || index >= count)
        return kInvalidArgument;

    event = events[static_cast<std::size_t> (index)];
    return kResultOk;
}

tresult PLUGIN_API BlockEventList::addEvent (Vst::Event& event)
{
    if (count == maxEvents)
        return kResultFalse;

    // The struct is copied, but pointers inside it, such as a data event's bytes, still lead to
    // the sender's memory.
    events[static_cast<std::size_t> (count++)] = event;
    return kResultOk;
}
