#pragma once

// The render mode of the model: plain colours, or the height map in which every surface takes the colour
// of its height (blue at the bottom, through green and yellow, to red at the top). The controller holds
// the mode, the height range the colours span and the colour ramp, and sets them on the materials of the
// combined meshes, which listen to OnRenderModeUpdated. The mode follows the GUI state keys RenderMode and
// RenderModeHeightMap.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core/jobs/JobScope.h"
#include "core/messages/Event.h"
#include "engine/scene/Component.h"
#include "interaction/camera/LoadedModelServices.h"
#include "math/types/Bounds.h"
#include "math/types/Color32.h"
#include "model/render/IRenderModeController.h"

namespace qzr::engine {
class Texture2D;
}

namespace qzr::interaction::views {

enum class RenderMode : std::int32_t { Normal = 0, HeightMap = 1 };

class RenderModeController final : public engine::Component, public model::render::IRenderModeController {
public:
    static constexpr const char* _heightMapShaderKeyword = "RenderHeightMap";
    static constexpr std::int32_t RampWidth = 768;

    // Reads the open model's elements and writes the render mode to its GUI state through `model`.
    explicit RenderModeController(LoadedModelServices model);
    ~RenderModeController() override;

    RenderMode renderMode() const { return _renderMode; }
    // A different mode is stored, written to the GUI state key RenderMode and announced.
    void setRenderMode(RenderMode mode);
    const math::types::Bounds& HeightMapLimits() const { return _heightMapLimits; }
    // A box that differs from the current one is stored and announced.
    void SetHeightMapLimits(const math::types::Bounds& limits);
    // The colour ramp, made on first use.
    const std::shared_ptr<engine::Texture2D>& HeightMapColorTexture();
    // The box the model is clipped to, when box clipping is on; the clipping feature sets it.
    void SetClippingBoxSource(std::function<std::optional<math::types::Bounds>()> source) {
        _clippingBox = std::move(source);
    }
    // The box of all 3D elements (the plant's box), worked out on a worker once the element store exists;
    // the height map waits for it no longer than its first frame.
    const math::types::Bounds& ModelBounds() const { return _modelBounds; }
    void SetModelBounds(const math::types::Bounds& bounds) {
        _modelBounds = bounds;
        _boundsSource = this;
        _boundsPending = false;
    }

    void UpdateMaterial(engine::Material& material) override;
    core::Event<>& OnRenderModeUpdated() override { return _onRenderModeUpdated; }

    // The ramp's pixels, blue to red.
    static std::vector<math::types::Color32> RampPixels();

protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    LoadedModelServices _model;
    // Starts the box of a newly registered element store on a worker, and takes it once it is done.
    void ComputeModelBounds();
    // The box at once: walks the elements here if the worker is not done.
    void TakeModelBounds();

    RenderMode _renderMode = RenderMode::Normal;
    math::types::Bounds _modelBounds;
    math::types::Bounds _heightMapLimits;
    std::shared_ptr<engine::Texture2D> _heightMapColorTexture;
    core::Event<> _onRenderModeUpdated;
    std::function<std::optional<math::types::Bounds>()> _clippingBox;
    std::optional<std::uint64_t> _guiToken;
    const void* _boundsSource = nullptr;
    bool _boundsPending = false;
    core::JobScope _jobs;
};

}  // namespace qzr::interaction::views
