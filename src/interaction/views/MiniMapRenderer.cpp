/*
 * Runs a build cycle from Update, with at most one worker job in flight. A build counts
 * overlapping part footprints in _pixels, turns the counts into alpha, and Update then swaps the
 * result into _uploaded along with its centre and scale. Until that swap the old picture, _scale
 * and _currentCenterPosition stay paired, and the pointer handlers convert with them, so input
 * matches the picture on show. Pointer input moves the camera, and the next Update shifts the
 * picture or starts a build. Start must come first because it sets the texture sizes, and
 * OnDestroy waits for the worker, which writes into members.
 */
#include "interaction/views/MiniMapRenderer.h"

#include <algorithm>
#include <cmath>

#include "core/jobs/AsyncJob.h"
#include "core/services/InstanceLocator.h"
#include "core/state/GuiStateHandler.h"
#include "interaction/camera/IMainCameraInterface.h"
#include "math/types/Bounds.h"
#include "math/types/Quaternion.h"
#include "model/elements/MasterElementStorage.h"
#include "model/files/OctreeRepository.h"
#include "model/render/RenderController.h"

namespace qzr::interaction::views {

namespace {

using math::types::Color32;
using math::types::Vector2;
using math::types::Vector3;
using model::render::RenderController;

// Takes interface units from the picture's centre and adds half the texture so that pixel 0 is the
// edge. With 2 pixels per unit and a half of 600, 10 units give pixel 620.
std::int32_t ToTexture(float value, float pixelsPerUnit, std::int32_t half) {
    return static_cast<std::int32_t>(std::nearbyint(value * pixelsPerUnit)) + half;
}

}  // namespace

MiniMapRenderer::MiniMapRenderer(IMainCameraInterface* camera, LoadedModelServices model)
    : _camera(camera), _model(std::move(model)) {}

MiniMapRenderer::~MiniMapRenderer() {
    core::InstanceLocator::UnregisterInstance<MiniMapRenderer>(this);
}

Vector2 MiniMapRenderer::ConvertWorldSpaceToMiniMapSpace(const Vector3& position, float scale) {
    return {position.x * scale, position.z * scale};
}

// The map has no height, so y comes back as 0; OnPointerClick puts the camera's own height in its
// place.
Vector3 MiniMapRenderer::ConvertMiniMapSpaceToWorldSpace(const Vector2& position, float inversedScale) {
    return {position.x * inversedScale, 0.0F, position.y * inversedScale};
}

void MiniMapRenderer::SetZoomLevel(std::int32_t level) {
    if (level < 0 || level >= static_cast<std::int32_t>(_scaleTable.size())) {
        return;
    }
    _zoomLevel = level;
    // The camera may not have moved, so the distance test in Update alone would keep the old zoom
    // on show. A level set during a build leaves this flag up, and the next build picks it up.
    _forceUpdate = true;
}

void MiniMapRenderer::Start() {
    // The window's minimap panel finds the map once it has started.
    core::InstanceLocator::RegisterInstance<MiniMapRenderer>(this, false);
    SetZoomLevel(6);
    // The picture spans four windows each way, with two pixels per unit: a 150 unit window gives
    // 600 units and 1200 pixels. The spare area lets the picture shift before a new one is needed.
    _textureRenderWidth = 4.0F * ViewPortWidth;
    _textureRenderHeight = 4.0F * ViewPortHeight;
    _textureWidth = static_cast<std::int32_t>(2.0F * _textureRenderWidth);
    _textureHeight = static_cast<std::int32_t>(2.0F * _textureRenderHeight);
    // The picture shown until the first one is built; the worker's buffer is made for each build.
    _uploaded.assign(static_cast<std::size_t>(_textureWidth) * static_cast<std::size_t>(_textureHeight),
                     Color32{});
    ++_pictureVersion;
    _forceUpdate = true;
    if (auto* gui = LoadedModelServices::Ask(_model.GuiState)) {
        _shouldBeVisibleFromGuiState = gui->GetValue<bool>(core::ConfigKey::ShowMiniMap);
    }
    // Must precede UpdatePlacement, which reads currentTab to decide whether the right menu
    // counts.
    currentTab = RenderController::CurrentTab();
    UpdatePlacement();
    _guiToken = core::GuiStateHandler::OnGuiStateChanged().Subscribe(
        [this](core::GuiStateHandler&, const core::GuiStateChangedEventArgs& args) {
            switch (args.Key) {
                case core::ConfigKey::ShowMiniMap:
                    // A key that was cleared carries no new value and hides the map.
                    _shouldBeVisibleFromGuiState = args.HasNewValue() && args.GetNewValue<bool>();
                    break;
                case core::ConfigKey::TabMenuShown:
                case core::ConfigKey::RightMenuVisible:
                case core::ConfigKey::RightSketchMenuVisible:
                case core::ConfigKey::RightMenuAnchorX:
                    UpdatePlacement();
                    break;
                default:
                    break;
            }
        },
        lifetimeToken());
}

void MiniMapRenderer::OnDestroy() {
    // Comes first because the job holds `this` and writes _pixels and _pixelAlphaCount.
    _jobs.StopAndWait();
    if (_guiToken) {
        core::GuiStateHandler::OnGuiStateChanged().Unsubscribe(*_guiToken);
        _guiToken.reset();
    }
    core::InstanceLocator::UnregisterInstance<MiniMapRenderer>(this);
}

void MiniMapRenderer::UpdatePlacement() {
    const auto* gui = LoadedModelServices::Ask(_model.GuiState);
    const bool tabShowsMenu =
        currentTab == RenderController::RootTab || currentTab == RenderController::SketchTab;
    const bool rightMenu =
        tabShowsMenu && gui != nullptr && gui->GetValue<bool>(core::ConfigKey::RightMenuVisible);
    const float anchor = gui != nullptr ? gui->GetValue<float>(core::ConfigKey::RightMenuAnchorX) : 0.0F;
    // x runs from the right edge, so the map keeps 22 units off the edge or off the open menu: an
    // anchor of -300 gives -322.
    const float x = rightMenu ? anchor - 22.0F : -22.0F;
    // The tab bar of this window is not over the view: its height counts as 0.
    const float y = 2.0F;
    _anchoredPosition = {x, y};
}

void MiniMapRenderer::UpdateFov() {
    const IMainCameraInterface* camera = _camera;
    if (camera == nullptr) {
        return;
    }
    const Vector3 f = camera->Forward();
    const float h = camera->HorizontalFov() * 0.5F;
    // Heading in degrees, 0 towards scene +z and 90 towards +x.
    const float a = std::atan2(f.x, f.z) * 57.29578F;
    // Looking straight up or down has no heading to show. The wedge stays full until |f.y| passes
    // 0.99, is at half for 0.995 and gone at 1.
    _fovFade = std::clamp((1.0F - std::fabs(f.y)) * 100.0F, 0.0F, 1.0F);
    // The heading grows clockwise on the map, hence the minus sign. Looking along +x with a 60
    // degree field of view gives edges at -120 and -60.
    _fovARotation = -(a + h);
    _fovBRotation = -(a - h);
}

void MiniMapRenderer::PlacePicture() {
    const IMainCameraInterface* camera = _camera;
    if (camera == nullptr) {
        return;
    }
    // The window stays centred on the camera, so the picture moves the opposite way: a camera 10
    // scene units east of the centre at scale 0.3 shifts it by -3.
    const Vector3 d = _currentCenterPosition - camera->Position();
    _textureImagePosition = {d.x * _scale, d.z * _scale};
}

void MiniMapRenderer::Update() {
    // The tab in front decides too.
    const std::int32_t tab = RenderController::CurrentTab();
    if (tab != currentTab) {
        currentTab = tab;
        UpdatePlacement();
    }
    _shouldBeVisibleForCurrentTab = tab == RenderController::RootTab || tab == RenderController::SketchTab;
    // These two run before the early returns below, so the wedge and the picture keep following
    // the camera during a build.
    UpdateFov();
    PlacePicture();
    if (_isUpdating) {
        if (_job && _job->IsDone()) {
            // The built picture is shown as it is, and the one it replaces goes: between builds only one
            // picture is kept.
            _uploaded.swap(_pixels);
            // Swapping with a temporary releases the memory, which clear() would not have to do.
            std::vector<Color32>().swap(_pixels);
            ++_pictureVersion;
            _currentCenterPosition = _pendingCenter;
            _scale = _pendingScale;
            _inversedScale = 1.0F / _pendingScale;
            // The offset worked out above used the old centre and scale; without a second pass the
            // new picture would sit in the wrong place for this frame.
            PlacePicture();
            _job.reset();
            _isUpdating = false;
            RenderController::ForceScreenUpdate(RenderController::UpdateType::Responsive);
        }
        return;
    }
    // No build starts before there is an octree; the call that fetches it still returns, so the
    // first build waits for a later frame.
    if (_octree == nullptr) {
        _octree = LoadedModelServices::Ask(_model.Octree);
        return;
    }
    const IMainCameraInterface* camera = _camera;
    if (camera == nullptr) {
        return;
    }
    if (!_forceUpdate) {
        const Vector3 d = camera->Position() - _currentCenterPosition;
        // At scale 0.3 a 150 unit window allows 500 scene units of travel. The window then reaches
        // 225 units from the picture's centre, still within its 300, which leaves a margin while
        // the next picture is built.
        if (std::fabs(d.x * _scale) < ViewPortWidth && std::fabs(d.z * _scale) < ViewPortHeight) {
            return;
        }
    }
    _forceUpdate = false;
    _isUpdating = true;
    // Kept apart from the shown centre and scale until the job is done, because the old picture is
    // still on screen.
    _pendingCenter = camera->Position();
    _pendingScale = _scaleTable[static_cast<std::size_t>(_zoomLevel)];
    const Vector3 center = _pendingCenter;
    const float scale = _pendingScale;
    _pixels.resize(static_cast<std::size_t>(_textureWidth) * static_cast<std::size_t>(_textureHeight));
    // Centre and scale are captured by value, so camera moves and zoom changes cannot reach a
    // running build. Update leaves _pixels alone until the job reports done.
    _job = _jobs.Start([this, center, scale] {
        BuildPicture(center, scale, _textureWidth, _textureHeight, _textureRenderWidth, _textureRenderHeight,
                     BoxColor, _pixels, _pixelAlphaCount, _model);
    });
}

// Works in three passes: alpha serves as a counter of the parts over each pixel, a histogram of
// the counts finds the 95 percent level, and the counts are scaled to opacity. Without an octree
// or elements the picture comes out fully transparent.
void MiniMapRenderer::BuildPicture(const Vector3& position, float scale, std::int32_t width,
                                   std::int32_t height, float renderWidth, float renderHeight,
                                   const Color32& boxColor, std::vector<Color32>& pixels,
                                   std::array<std::int32_t, 256>& histogram,
                                   const LoadedModelServices& model) {
    std::fill(pixels.begin(), pixels.end(), ModifyOpacity(boxColor, 0));
    const auto* repository = LoadedModelServices::Ask(model.Octree);
    const auto* elements = LoadedModelServices::Ask(model.Elements);
    const auto* octree = repository != nullptr ? repository->Octree() : nullptr;
    const math::types::Bounds search(position, {renderWidth / scale, 3.4028235e38F, renderHeight / scale});
    const Vector2 searchMin{search.min().x, search.min().z};
    const Vector2 searchMax{search.max().x, search.max().z};
    const float pxW = static_cast<float>(width) / renderWidth;
    const float pxH = static_cast<float>(height) / renderHeight;
    const std::int32_t halfW = width / 2;
    const std::int32_t halfH = height / 2;
    if (octree != nullptr && elements != nullptr) {
        auto& store = elements->GetThreeDElementStorage();
        for (const auto& part : octree->FindPossibleItemsIntersectingBounds(search)) {
            const math::types::Bounds bounds =
                store.GetElementProperties(part.ElementIdentifier).GetPartBounds(part.PartId);
            const Vector3 lo = bounds.min();
            const Vector3 hi = bounds.max();
            // The octree returns possible hits, so the footprint is tested again here in x and z;
            // height plays no part.
            const bool touches = lo.x <= search.max().x && hi.x >= search.min().x && lo.z <= search.max().z &&
                                 hi.z >= search.min().z;
            auto inside = [&](const Vector2& p) {
                return lo.x <= p.x && p.x < hi.x && lo.z <= p.y && p.y < hi.z;
            };
            // A part that spans the whole mapped area would raise all pixels alike and say nothing
            // about density, so it is left out.
            if (!touches || (inside(searchMin) && inside(searchMax))) {
                continue;
            }
            // At scale 0.3, a part from 100 to 110 scene units east of the centre covers 30 to 33
            // map units, which is pixels 660 to 666.
            std::int32_t x0 = ToTexture(lo.x * scale - position.x * scale, pxW, halfW);
            std::int32_t y0 = ToTexture(lo.z * scale - position.z * scale, pxH, halfH);
            std::int32_t x1 = ToTexture(hi.x * scale - position.x * scale, pxW, halfW);
            std::int32_t y1 = ToTexture(hi.z * scale - position.z * scale, pxH, halfH);
            // Parts may reach past the edge, and unclamped indices would write outside the buffer.
            // A range that falls wholly outside ends up with start above end and draws nothing.
            x0 = std::max(x0, 0);
            y0 = std::max(y0, 0);
            x1 = std::min(x1, width - 1);
            y1 = std::min(y1, height - 1);
            // Both ends are included, so a part smaller than a pixel still marks one.
            for (std::int32_t y = y0; y <= y1; ++y) {
                Color32* row = pixels.data() + static_cast<std::ptrdiff_t>(y) * width;
                for (std::int32_t x = x0; x <= x1; ++x) {
                    // Stops at 255, since one more step would wrap the count to 0 and make the
                    // densest spot look empty.
                    if (row[x].a < 255) {
                        ++row[x].a;
                    }
                }
            }
        }
    }
    histogram.fill(0);
    std::int64_t covered = 0;
    for (const Color32& pixel : pixels) {
        ++histogram[pixel.a];
        covered += pixel.a >= 1 ? 1 : 0;
    }
    const auto target = static_cast<std::int64_t>(static_cast<double>(covered) * 0.95);
    std::int32_t level = 255;
    std::int64_t running = 0;
    // Starts at 1 so that empty ground does not pull the level down. With nothing covered the
    // target is 0 and the level becomes 1, which also keeps the division below from meeting a
    // zero.
    for (std::int32_t alpha = 1; alpha <= 255; ++alpha) {
        running += histogram[static_cast<std::size_t>(alpha)];
        if (running >= target) {
            level = alpha;
            break;
        }
    }
    // With a level of 4 the factor is 50: counts of 1, 2 and 4 become alpha 50, 100 and 200, and 6
    // is capped at 255.
    const float factor = 200.0F / static_cast<float>(level);
    for (Color32& pixel : pixels) {
        pixel.a = static_cast<std::uint8_t>(std::min(255.0F, factor * static_cast<float>(pixel.a)));
    }
}

void MiniMapRenderer::MoveCameraTo(const Vector3& position) {
    if (IMainCameraInterface* camera = _camera) {
        // Taken before the camera moves; shifting the target by the same offset keeps the viewing
        // direction.
        const Vector3 offset = camera->Target() - camera->Position();
        camera->SetPosition(position);
        camera->SetTarget(position + offset);
        RenderController::ForceScreenUpdate(RenderController::UpdateType::Responsive);
    }
}

void MiniMapRenderer::OnPointerClick(const Vector2& localPosition) {
    // Uses up the mark left by OnEndDrag, so one click is dropped and the following one counts.
    if (_dragEnded) {
        _dragEnded = false;
        return;
    }
    const IMainCameraInterface* camera = _camera;
    if (camera == nullptr) {
        return;
    }
    // A click 30 units right of the picture's centre at scale 0.3 lands 100 scene units along +x
    // from it.
    const Vector3 offset = ConvertMiniMapSpaceToWorldSpace(localPosition, _inversedScale);
    MoveCameraTo(
        {_currentCenterPosition.x + offset.x, camera->Position().y, _currentCenterPosition.z + offset.z});
}

void MiniMapRenderer::OnDrag(std::int32_t button, const Vector2& localPosition, const Vector2& delta) {
    // The first button to drag owns the gesture until OnEndDrag is called for it; drags with
    // another button are ignored meanwhile.
    if (_dragType && *_dragType != button) {
        return;
    }
    _dragType = button;
    IMainCameraInterface* camera = _camera;
    if (camera == nullptr) {
        return;
    }
    if (button == 0) {
        const Vector3 from = ConvertMiniMapSpaceToWorldSpace(localPosition - delta, _inversedScale);
        const Vector3 to = ConvertMiniMapSpaceToWorldSpace(localPosition, _inversedScale);
        // Start minus end, so the ground follows the pointer: dragging 3 units right at scale 0.3
        // moves the camera 10 scene units towards -x.
        const Vector3 move = from - to;
        MoveCameraTo(camera->Position() + Vector3(move.x, 0.0F, move.z));
    } else if (button == 1) {
        const Vector3 euler = camera->Rotation().eulerAngles();
        // Turning is measured against BoxSize: at 50, a drag of 50 units right adds 90 degrees of
        // yaw, and 50 units up takes 45 degrees off the pitch.
        const float dx = delta.x / BoxSize;
        const float dy = delta.y / BoxSize;
        camera->SetRotation(
            math::types::Quaternion::Euler(euler.x - dy * 45.0F, euler.y + dx * 90.0F, euler.z));
        RenderController::ForceScreenUpdate(RenderController::UpdateType::Responsive);
    }
}

void MiniMapRenderer::OnEndDrag(std::int32_t button) {
    if (_dragType && *_dragType == button) {
        _dragType.reset();
        _dragEnded = true;
    }
}

// Scrolling up lowers the level, which is closer; at either end of the table SetZoomLevel ignores
// the step, and 0 does nothing.
void MiniMapRenderer::OnScroll(float scrollY) {
    if (scrollY > 0.0F) {
        ZoomIn();
    } else if (scrollY < 0.0F) {
        ZoomOut();
    }
}

}  // namespace qzr::interaction::views
