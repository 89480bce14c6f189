#pragma once

// The sky of the 3D view: the sky materials the day and night cycle and the GUI colours drive, the star
// dome and the cloud layer. The cameras draw the scene's sky material behind everything when they clear to
// the sky; the dome and the clouds are objects of the "Skybox" layer, which the render controller draws
// first on its own.
//
//   "Skybox/GPS"          a daylight sky: "_SkyTint", "_GroundColor", "_Exposure", "_AtmosphereThickness",
//                         the sun in the main light's direction
//   "Skybox/SolidColors"  "_SkyTint" above the horizon, "_GroundColor" below
//   "Skybox/NightSky"     stars turned by "_ProjectionMatrix", faded by "_Alpha"
//   "Skybox/Clouds"       clouds turned by "_ProjectionMatrix", lit by the global "_AmbientIntensity"

#include <memory>

namespace qzr::engine {
class Material;
class SceneObject;
}  // namespace qzr::engine

namespace qzr::model::render {

class SkyAssets {
public:
    SkyAssets() = delete;

    // Registers the sky programs (once) and makes a new material of each.
    static std::shared_ptr<engine::Material> CreateGpsSkyMaterial();
    static std::shared_ptr<engine::Material> CreateSolidColorsSkyMaterial();
    // The star dome "NightSky" and the cloud layer "Clouds", in the "Skybox" layer round every camera.
    static engine::SceneObject* CreateNightSky();
    static engine::SceneObject* CreateClouds();

    // Sets the resource locator's sky materials and creates the dome and the clouds, before the day and
    // night cycle looks for them.
    static void Install();
};

}  // namespace qzr::model::render
