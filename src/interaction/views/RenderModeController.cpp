/*
 * Switches the model between its normal colours and the height map, and supplies the materials
 * with the mode, height range and ramp. Mode changes come in through setRenderMode, from callers
 * or from the GUI state events, while Update keeps the range in step with the model's box and the
 * clipping box. Both paths end in OnRenderModeUpdated, and UpdateMaterial hands the stored values
 * to a material. The model's box is prepared through _jobs, with _boundsSource and _boundsPending
 * tracking which element store it belongs to and whether it is still due.
 */
#include "interaction/views/RenderModeController.h"

#include <algorithm>
#include <cmath>

#include "core/services/InitializationObserver.h"
#include "core/services/InstanceLocator.h"
#include "core/state/GuiStateHandler.h"
#include "engine/render/Material.h"
#include "engine/render/Texture2D.h"
#include "interaction/views/FloorController.h"
#include "model/elements/MasterElementStorage.h"

namespace qzr::interaction::views {

namespace {

// Rounds to the nearest byte, so 0.5 becomes 128. Clamping comes before the cast, so a value
// outside 0 to 1 ends at 0 or 255 instead of wrapping.
std::uint8_t ToByte(float value) {
    return static_cast<std::uint8_t>(std::clamp(std::lround(value * 255.0F), 0L, 255L));
}

// The overlap of two boxes; the all-zero box when they do not meet.
math::types::Bounds Overlap(const math::types::Bounds& a, const math::types::Bounds& b) {
    const math::types::Vector3 min = math::types::Vector3::Max(a.min(), b.min());
    const math::types::Vector3 max = math::types::Vector3::Min(a.max(), b.max());
    // The comparison is strict: boxes that only touch yield a flat box, not the all-zero one.
    if (min.x > max.x || min.y > max.y || min.z > max.z) {
        return {};
    }
    math::types::Bounds box;
    box.SetMinMax(min, max);
    return box;
}

}  // namespace

RenderModeController::RenderModeController(LoadedModelServices model) : _model(std::move(model)) {}

RenderModeController::~RenderModeController() = default;

void RenderModeController::Awake() {
    core::InstanceLocator::RegisterInstance<model::render::IRenderModeController>(this, true);
    // Covers a store that appears later; the argument is ignored because ComputeModelBounds asks
    // _model for the store itself.
    core::InitializationObserver::Observe<model::elements::MasterElementStorage>(
        [this](model::elements::MasterElementStorage*) { ComputeModelBounds(); }, lifetimeToken());
    _guiToken = core::GuiStateHandler::OnGuiStateChanged().Subscribe(
        [this](core::GuiStateHandler&, const core::GuiStateChangedEventArgs& args) {
            if (args.Key == core::ConfigKey::RenderModeHeightMap) {
                setRenderMode(args.GetNewValue<bool>() ? RenderMode::HeightMap : RenderMode::Normal);
            } else if (args.Key == core::ConfigKey::RenderMode) {
                const auto value = args.GetNewValue<std::int32_t>();
                // Any number other than HeightMap's, such as 7, selects Normal, so no invalid enum
                // value is stored.
                setRenderMode(value == static_cast<std::int32_t>(RenderMode::HeightMap)
                                  ? RenderMode::HeightMap
                                  : RenderMode::Normal);
            }
        },
        lifetimeToken());
}

void RenderModeController::OnDestroy() {
    // Comes first, so that no job of this component is still running while the rest is taken down.
    _jobs.StopAndWait();
    if (_guiToken) {
        core::GuiStateHandler::OnGuiStateChanged().Unsubscribe(*_guiToken);
        _guiToken.reset();
    }
    core::InstanceLocator::UnregisterInstance<model::render::IRenderModeController>(this);
}

void RenderModeController::ComputeModelBounds() {
    const auto* elements = LoadedModelServices::Ask(_model.Elements);
    // A store is recognised by its address, so repeated calls for the same one start nothing new.
    // With no store the last box stays.
    if (elements != nullptr && elements != _boundsSource) {
        _boundsSource = elements;
        _boundsPending = true;
    }
    // Asked again on each call until the box is ready; then it is fetched once and the flag is
    // cleared.
    if (_boundsPending && FloorController::PreparePlantBounds(_jobs)) {
        _modelBounds = FloorController::GetPlantBounds();
        _boundsPending = false;
    }
}

void RenderModeController::TakeModelBounds() {
    ComputeModelBounds();
    // Still pending means the worker has not finished, so the box is fetched regardless. Clearing
    // the flag limits this wait to once per store.
    if (_boundsPending) {
        _modelBounds = FloorController::GetPlantBounds();
        _boundsPending = false;
    }
}

void RenderModeController::setRenderMode(RenderMode mode) {
    if (mode == _renderMode) {
        return;
    }
    // Stored before the GUI keys are written: if a write comes back through the GUI event, the
    // nested call finds the mode unchanged and returns, which prevents endless recursion.
    _renderMode = mode;
    if (auto* gui = LoadedModelServices::Ask(_model.GuiState)) {
        gui->Set(core::ConfigKey::RenderMode, static_cast<std::int32_t>(mode));
        gui->Set(core::ConfigKey::RenderModeHeightMap, mode == RenderMode::HeightMap);
    }
    if (mode == RenderMode::HeightMap) {
        // The limits are known before the first picture in the new mode.
        Update();
    }
    _onRenderModeUpdated.Invoke();
}

void RenderModeController::SetHeightMapLimits(const math::types::Bounds& limits) {
    // Update calls this every frame in height map mode; without the test, listeners would be
    // notified each time.
    if (limits.Equals(_heightMapLimits)) {
        return;
    }
    _heightMapLimits = limits;
    _onRenderModeUpdated.Invoke();
}

void RenderModeController::Update() {
    // Once per model: another package brings another element store.
    ComputeModelBounds();
    // In normal mode the limits are left at their last values, as nothing reads them for the
    // materials.
    if (_renderMode == RenderMode::Normal) {
        return;
    }
    // The height map cannot wait for the worker.
    TakeModelBounds();
    const std::optional<math::types::Bounds> clip = _clippingBox ? _clippingBox() : std::nullopt;
    // With a clip from height 2 to 6 and a model from 0 to 5, the colours span 2 to 5. If the
    // boxes do not meet, both limits are 0.
    SetHeightMapLimits(clip ? Overlap(*clip, _modelBounds) : _modelBounds);
}

// Blends linearly between four evenly spaced keys. Pixel 128 lies halfway between blue and green
// and becomes (0, 128, 128, 255); pixel 256 is pure green. Because t is divided by the width, it
// stays below 1, and the last pixel is (255, 1, 0, 255).
std::vector<math::types::Color32> RenderModeController::RampPixels() {
    static constexpr float kKeys[4][4] = {{0, 0, 1, 1}, {0, 1, 0, 1}, {1, 1, 0, 1}, {1, 0, 0, 1}};
    constexpr int n = 4;
    std::vector<math::types::Color32> pixels(RampWidth);
    for (int i = 0; i < RampWidth; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(RampWidth);
        const float s = 1.0F / static_cast<float>(n - 1);
        // Stops at 2, so that row d + 1 always exists in kKeys.
        const int d = std::clamp(static_cast<int>(std::floor(t / s)), 0, n - 2);
        const float f = std::clamp((t - s * static_cast<float>(d)) / s, 0.0F, 1.0F);
        float channel[4];
        for (int c = 0; c < 4; ++c) {
            channel[c] = kKeys[d][c] + (kKeys[d + 1][c] - kKeys[d][c]) * f;
        }
        pixels[static_cast<std::size_t>(i)] = {ToByte(channel[0]), ToByte(channel[1]), ToByte(channel[2]),
                                               ToByte(channel[3])};
    }
    return pixels;
}

const std::shared_ptr<engine::Texture2D>& RenderModeController::HeightMapColorTexture() {
    if (!_heightMapColorTexture) {
        auto texture = std::make_shared<engine::Texture2D>(RampWidth, 1, false);
        const auto pixels = RampPixels();
        texture->SetPixels32(pixels);
        texture->Apply(false, false);
        _heightMapColorTexture = std::move(texture);
    }
    return _heightMapColorTexture;
}

void RenderModeController::UpdateMaterial(engine::Material& material) {
    // Only the switch is cleared; the range and ramp may stay on the material until the height map
    // is on again.
    if (_renderMode != RenderMode::HeightMap) {
        material.SetInt(_heightMapShaderKeyword, 0);
        return;
    }
    material.SetInt(_heightMapShaderKeyword, 1);
    material.SetFloat("_HeightMapMinimumPosition", _heightMapLimits.min().y);
    material.SetFloat("_HeightMapMaximumPosition", _heightMapLimits.max().y);
    material.SetTexture("_HeightMapColorTexture", HeightMapColorTexture());
}

}  // namespace qzr::interaction::views
