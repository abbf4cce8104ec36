#pragma once

#include "Lv2Interfaces.h"

#include <map>
#include <string>
#include <vector>

// A host's urid:map and urid:unmap features: URIs numbered from 1 in the
// order they are first asked for.
class Lv2UridMap
{
public:
    Lv2UridMap();

    LV2_URID map (const std::string& uri);
    const char* unmap (LV2_URID urid) const noexcept;

    // The highest number given out so far.
    LV2_URID highest() const noexcept { return static_cast<LV2_URID> (uris.size()); }

    LV2_URID_Map* mapFeature() noexcept { return &mapData; }
    LV2_URID_Unmap* unmapFeature() noexcept { return &unmapData; }

    Lv2UridMap (const Lv2UridMap&) = delete;
    Lv2UridMap& operator= (const Lv2UridMap&) = delete;

private:
    std::map<std::string, LV2_URID> numbers;
    std::vector<std::string> uris;
    LV2_URID_Map mapData;
    LV2_URID_Unmap unmapData;
};
