/*
 * Lets a plug-in number URIs through LV2's C callbacks, whose handle leads back to the object.
 */
#include "Lv2UridMap.h"

Lv2UridMap::Lv2UridMap()
    : mapData { this, [] (LV2_URID_Map_Handle handle, const char* uri)
                { return static_cast<Lv2UridMap*> (handle)->map (uri); } },
      unmapData { this, [] (LV2_URID_Unmap_Handle handle, LV2_URID urid)
                  { return static_cast<Lv2UridMap*> (handle)->unmap (urid); } }
{
}

LV2_URID Lv2UridMap::map (const std::string& uri)
{
    // emplace leaves a known URI's number alone; a new one gets size + 1, so number n sits at
    // uris[n - 1].
    const auto [it, added] = numbers.emplace (uri, static_cast<LV2_URID> (uris.size() + 1));
    if (added)
        uris.push_back (uri);
    return it->second;
}

const char* Lv2UridMap::unmap (LV2_URID urid) const noexcept
{
    if (urid == 0 || urid > uris.size())
        return nullptr;
    return uris[urid - 1].c_str();
}
