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
    static void SetAmbientLight(const math::types::Color& color);
    static float ambientIntensity();
    static void SetAmbientIntensity(float value);
    static float reflectionIntensity();
    static void SetReflectionIntensity(float value);
    static std::shared_ptr<Material> skybox();
    static void SetSkybox(std::shared_ptr<Material> material);
    // Not owned; a destroyed light must be cleared by its owner (Light does so itself).
    static Light* sun();
    static void SetSun(Light* light);
    // Ambient colour times intensity: what the programs receive as "_AmbientColor".
    static math::types::Color EffectiveAmbient();
};

}  // namespace qzr::engine
