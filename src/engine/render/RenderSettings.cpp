#include "engine/render/RenderSettings.h"

#include <utility>

#include "engine/render/Material.h"

namespace qzr::engine {

namespace {

struct Settings {
    math::types::Color ambient{0.212F, 0.227F, 0.259F, 1.0F};
    float ambientIntensity = 1.0F;
    float reflectionIntensity = 1.0F;
    std::shared_ptr<Material> skybox;
    Light* sun = nullptr;
};

Settings& State() {
    static Settings settings;
    return settings;
}

}  // namespace

math::types::Color RenderSettings::ambientLight() {
    return State().ambient;
}
void RenderSettings::setAmbientLight(const math::types::Color& color) {
    State().ambient = color;
}
float RenderSettings::ambientIntensity() {
    return State().ambientIntensity;
}
void RenderSettings::setAmbientIntensity(float value) {
    State().ambientIntensity = value;
}
float RenderSettings::reflectionIntensity() {
    return State().reflectionIntensity;
}
void RenderSettings::setReflectionIntensity(float value) {
    State().reflectionIntensity = value;
}
std::shared_ptr<Material> RenderSettings::skybox() {
    return State().skybox;
}
void RenderSettings::setSkybox(std::shared_ptr<Material> material) {
    State().skybox = std::move(material);
}
Light* RenderSettings::sun() {
    return State().sun;
}
void RenderSettings::setSun(Light* light) {
    State().sun = light;
}

math::types::Color RenderSettings::effectiveAmbient() {
    const auto& s = State();
    return {s.ambient.r * s.ambientIntensity, s.ambient.g * s.ambientIntensity,
            s.ambient.b * s.ambientIntensity, 1.0F};
}

}  // namespace qzr::engine
