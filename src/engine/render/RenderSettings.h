#pragma once

// The scene's lighting environment: ambient light and its intensity, reflection intensity, the sky
// material and the sun.

#include <memory>

#include "math/types/Color.h"

namespace qzr::engine {

class Light;
class Material;

class RenderSettings {
public:
    static math::types::Color ambientLight();
    static void setAmbientLight(const math::types::Color& color);
    static float ambientIntensity();
    static void setAmbientIntensity(float value);
    static float reflectionIntensity();
    static void setReflectionIntensity(float value);
    static std::shared_ptr<Material> skybox();
    static void setSkybox(std::shared_ptr<Material> material);
    // Not owned; a destroyed light must be cleared by its owner (Light does so itself).
    static Light* sun();
    static void setSun(Light* light);
    // Ambient colour times intensity: what the programs receive as "_AmbientColor".
    static math::types::Color effectiveAmbient();
};

}  // namespace qzr::engine
