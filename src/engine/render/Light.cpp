/*
 * Keeps living lights in a list in order of construction, from which mainLight() picks the first
 * enabled one when the sun is unset or off.
 */
#include "engine/render/Light.h"

#include <algorithm>
#include <vector>

#include "engine/render/RenderSettings.h"

namespace qzr::engine {

namespace {

std::vector<Light*>& Lights() {
    static std::vector<Light*> lights;
    return lights;
}

}  // namespace

Light::Light() {
    Lights().push_back(this);
}

Light::~Light() {
    auto& lights = Lights();
    lights.erase(std::remove(lights.begin(), lights.end(), this), lights.end());
    // Without this, mainLight() would call into a destroyed light.
    if (RenderSettings::sun() == this) {
        RenderSettings::setSun(nullptr);
    }
}

Light* Light::mainLight() {
    if (Light* sun = RenderSettings::sun(); sun != nullptr && sun->isActiveAndEnabled()) {
        return sun;
    }
    for (Light* light : Lights()) {
        if (light->isActiveAndEnabled()) {
            return light;
        }
    }
    return nullptr;
}

}  // namespace qzr::engine
