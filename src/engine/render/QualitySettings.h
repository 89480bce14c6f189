#pragma once

#include <cstdint>

namespace qzr::engine {

// The engine's global render settings.
enum class ShadowQuality : std::int32_t { Disable = 0, HardOnly = 1, All = 2 };

class QualitySettings {
public:
    // Samples of multisampling for the screen's render textures: 0 or 1 for none, else 2, 4 or 8.
    static std::int32_t antiAliasing();
    static void setAntiAliasing(std::int32_t samples);
    static std::int32_t vSyncCount();
    static void setVSyncCount(std::int32_t count);
    static ShadowQuality shadows();
    static void setShadows(ShadowQuality quality);
};

}  // namespace qzr::engine
