#pragma once

// Names of the scene's 32 layers. The first ones are the engine's own; the model view's layers follow from
// 8 on. Objects carry a layer number (SceneObject::Layer); cameras and raycasts take masks of bits.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace qzr::engine {

class LayerMask {
public:
    static constexpr std::int32_t Default = 0;
    static constexpr std::int32_t Ui = 5;
    static constexpr std::int32_t ModelGeometry = 8;
    static constexpr std::int32_t Skybox = 9;

    // The layer of that name, or -1.
    static std::int32_t NameToLayer(std::string_view name);
    // The name of a layer, empty for an unnamed or unknown one.
    static std::string LayerToName(std::int32_t layer);
    // The bits of the named layers; unknown names add nothing.
    static std::int32_t GetMask(std::initializer_list<std::string_view> names);
};

}  // namespace qzr::engine
