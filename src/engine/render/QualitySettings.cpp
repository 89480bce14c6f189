#include "engine/render/QualitySettings.h"

#include <algorithm>

namespace qzr::engine {

namespace {

struct Quality {
    std::int32_t antiAliasing = 0;
    std::int32_t vSyncCount = 0;
    ShadowQuality shadows = ShadowQuality::All;
};

Quality& QualityState() {
    static Quality quality;
    return quality;
}

}  // namespace

std::int32_t QualitySettings::antiAliasing() {
    return QualityState().antiAliasing;
}
void QualitySettings::setAntiAliasing(std::int32_t samples) {
    // The engine knows only none and the powers of two up to 8; other values round down to one of them.
    samples = std::clamp(samples, 0, 8);
    QualityState().antiAliasing = samples >= 8 ? 8 : samples >= 4 ? 4 : samples >= 2 ? 2 : 0;
}
std::int32_t QualitySettings::vSyncCount() {
    return QualityState().vSyncCount;
}
void QualitySettings::setVSyncCount(std::int32_t count) {
    QualityState().vSyncCount = std::clamp(count, 0, 4);
}
ShadowQuality QualitySettings::shadows() {
    return QualityState().shadows;
}
void QualitySettings::setShadows(ShadowQuality quality) {
    QualityState().shadows = quality;
}

}  // namespace qzr::engine
