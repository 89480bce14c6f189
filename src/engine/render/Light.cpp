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
    if (RenderSettings::sun() == this) {
        RenderSettings::SetSun(nullptr);
    }
}

Light* Light::MainLight() {
    if (Light* sun = RenderSettings::sun(); sun != nullptr && sun->IsActiveAndEnabled()) {
        return sun;
    }
    for (Light* light : Lights()) {
        if (light->IsActiveAndEnabled()) {
            return light;
        }
    }
    return nullptr;
}

}  // namespace qzr::engine
