#include "shell/ExperimentalFeature.h"

#include <mutex>
#include <unordered_set>

#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"

namespace qzr::shell {

namespace {

using Features = ExperimentalFeature::Features;

struct EnabledSet {
    std::mutex lock;
    std::unordered_set<std::int32_t> features{static_cast<std::int32_t>(Features::TwoSidedISO),
                                              static_cast<std::int32_t>(Features::Scaffolding),
                                              static_cast<std::int32_t>(Features::QRDecode),
                                              static_cast<std::int32_t>(Features::CustomAttributes),
                                              static_cast<std::int32_t>(Features::Vr),
                                              static_cast<std::int32_t>(Features::GpsTracking),
                                              static_cast<std::int32_t>(Features::Workflows),
                                              static_cast<std::int32_t>(Features::SvgDrawingExport)};
};

EnabledSet& Enabled() {
    static EnabledSet set;
    return set;
}

}  // namespace

bool ExperimentalFeature::IsFeatureEnabled(Features feature) {
    EnabledSet& set = Enabled();
    const std::lock_guard guard(set.lock);
    return set.features.contains(static_cast<std::int32_t>(feature));
}

void ExperimentalFeature::EnableFeature(Features feature) {
    EnabledSet& set = Enabled();
    const std::lock_guard guard(set.lock);
    set.features.insert(static_cast<std::int32_t>(feature));
}

void ExperimentalFeature::DisableFeature(Features feature) {
    EnabledSet& set = Enabled();
    const std::lock_guard guard(set.lock);
    set.features.erase(static_cast<std::int32_t>(feature));
}

void ExperimentalFeature::Awake() {
    if (!IsFeatureEnabled(Feature)) {
        sceneObject().ownerScene().Destroy(&sceneObject());
    }
}

}  // namespace qzr::shell
