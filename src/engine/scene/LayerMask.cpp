#include "engine/scene/LayerMask.h"

#include <array>

namespace qzr::engine {

namespace {

constexpr std::array<std::string_view, 32> kNames = {
    "Default", "TransparentFX", "Ignore Raycast", "", "Water", "UI", "", "", "ModelGeometry", "Skybox",
};

}  // namespace

std::int32_t LayerMask::NameToLayer(std::string_view name) {
    if (name.empty()) {
        return -1;
    }
    for (std::size_t i = 0; i < kNames.size(); ++i) {
        if (kNames[i] == name) {
            return static_cast<std::int32_t>(i);
        }
    }
    return -1;
}

std::string LayerMask::LayerToName(std::int32_t layer) {
    if (layer < 0 || layer >= static_cast<std::int32_t>(kNames.size())) {
        return {};
    }
    return std::string(kNames[static_cast<std::size_t>(layer)]);
}

std::int32_t LayerMask::GetMask(std::initializer_list<std::string_view> names) {
    std::uint32_t mask = 0;
    for (std::string_view name : names) {
        const std::int32_t layer = NameToLayer(name);
        if (layer >= 0) {
            mask |= 1U << static_cast<std::uint32_t>(layer);
        }
    }
    return static_cast<std::int32_t>(mask);
}

}  // namespace qzr::engine
