/*
 * Keeps a list of watched descriptors and a list of timers, which a view fills through the run
 * loop interface and dispatch() serves in one pass that does not wait. No lock guards the lists,
 * so registering, unregistering and dispatching belong on one thread. Handlers are held as plain
 * pointers and must be unregistered before they go.
 */
#include "Vst3HostFrame.h"

#include <poll.h>

#include <algorithm>
#include <cstring>

using namespace Steinberg;

void Vst3HostFrame::dispatch()
{
    // Handlers may come and go from inside their callbacks: each round works
    // on copies, and asks again whether a handler is still registered.
    std::vector<pollfd> descriptors;
    for (const auto& watch : watches)
        descriptors.push_back ({ watch.fd, POLLIN, 0 });

    // A timeout of zero makes poll() return at once, so an idle pass goes straight on to the
    // timers.
    if (! descriptors.empty() && poll (descriptors.data(), descriptors.size(), 0) > 0)
    {
        // Copied before the first callback, so index i still pairs a descriptor with its watch
        // after a handler changes the list.
        const auto watched = watches;
        for (std::size_t i = 0; i < descriptors.size(); ++i)
        {
            const auto& watch = watched[i];
            const auto stillRegistered = std::any_of (watches.begin(), watches.end(), [&] (const Watch& w)
                                                      { return w.handler == watch.handler && w.fd == watch.fd; });
            if ((descriptors[i].revents & POLLIN) != 0 && stillRegistered)
                watch.handler->onFDIsSet (watch.fd);
        }
    }

    const auto now = Clock::now();
    const auto scheduled = timers;
    for (const auto& timer : scheduled)
    {
        const auto registered = std::find_if (timers.begin(), timers.end(),
                                              [&] (const Timer& t) { return t.handler == timer.handler; });
        if (registered != timers.end() && registered->due <= now)
        {
            // Counted from now, not from the old due time, so a late pass fires once and does not
            // catch up: a 10 ms timer served 35 ms late is next due 10 ms from now. Set before the
            // callback, because onTimer() may change the list and invalidate the iterator.
            registered->due = now + registered->interval;
            timer.handler->onTimer();
        }
    }
}

tresult PLUGIN_API Vst3HostFrame::queryInterface (const TUID asked, void** object)
{
    // Both bases derive from FUnknown, so one has to stand for it: the IPlugFrame side.
    if (std::memcmp (asked, IPlugFrame_iid, sizeof (TUID)) == 0 || std::memcmp (asked, FUnknown_iid, sizeof (TUID)) == 0)
    {
        *object = static_cast<IPlugFrame*> (this);
        return kResultOk;
    }

    if (std::memcmp (asked, Linux::IRunLoop_iid, sizeof (TUID)) == 0)
    {
        *object = static_cast<Linux::IRunLoop*> (this);
        return kResultOk;
    }

    *object = nullptr;
    return kNoInterface;
}

tresult PLUGIN_API Vst3HostFrame::resizeView (IPlugView* view, ViewRect* newSize)
{
    if (view == nullptr || newSize == nullptr)
        return kInvalidArgument;
    return view->onSize (newSize);
}

tresult PLUGIN_API Vst3HostFrame::registerEventHandler (Linux::IEventHandler* handler, Linux::FileDescriptor fd)
{
    if (handler == nullptr)
        return kInvalidArgument;
    watches.push_back ({ handler, fd });
    return kResultOk;
}

tresult PLUGIN_API Vst3HostFrame::unregisterEventHandler (Linux::IEventHandler* handler)
{
    // Drops the handler's watches on all its descriptors; an unknown handler still gets kResultOk.
    watches.erase (std::remove_if (watches.begin(), watches.end(), [handler] (const Watch& w) { return w.handler == handler; }),
                   watches.end());
    return kResultOk;
}

tresult PLUGIN_API Vst3HostFrame::registerTimer (Linux::ITimerHandler* handler, Linux::TimerInterval milliseconds)
{
    if (handler == nullptr)
        return kInvalidArgument;
    // At least 1 ms, so a request for 0 does not leave a timer that is due on every pass.
    const auto interval = std::chrono::milliseconds (std::max<Linux::TimerInterval> (1, milliseconds));
    timers.push_back ({ handler, interval, Clock::now() + interval });
    return kResultOk;
}

tresult PLUGIN_API Vst3HostFrame::unregisterTimer (Linux::ITimerHandler* handler)
{
    timers.erase (std::remove_if (timers.begin(), timers.end(), [handler] (const Timer& t) { return t.handler == handler; }),
                  timers.end());
    return kResultOk;
}
