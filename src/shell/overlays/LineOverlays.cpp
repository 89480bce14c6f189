/*
 * Draws polylines from pooled engine lines and keeps their width in step with the camera. The
 * point setters rewrite the engine's points and end in PointsChanged, which drops the cached
 * length and calls Zoom. Zoom first places the centre points, then builds one width key per point
 * from the result, so the two steps depend on their order. A helper forwards its component
 * callbacks to its lines, and its Update leads to Zoom when a constant-size line sees a new camera
 * position. Dispose hands the engine line back and clears the references that the other methods
 * test before they touch it.
 */
#include "shell/overlays/LineOverlays.h"

#include <algorithm>
#include <utility>

#include "base/Errors.h"
#include "core/services/ObjectPool.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Material.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "interaction/camera/IMainCameraInterface.h"
#include "model/render/RenderController.h"
#include "shell/overlays/OverlayPool.h"

namespace qzr::shell {

using math::types::Vector3;

namespace {

void RequestPicture() {
    model::render::RenderController::ForceScreenUpdate(
        model::render::RenderController::UpdateType::Responsive);
}

// The signed distance of a point in front of the camera's near plane.
float FromNearPlane(const OverlayCamera& camera, const Vector3& point) {
    // The forward vector is made a unit vector so that the result is a distance in world units.
    // With the camera at the origin looking along +z and a near plane at 0.3, a point at z = 10.3
    // gives 10 and one at z = -5 gives -5.3.
    const Vector3 forward = camera.Forward.normalized();
    const Vector3 onPlane = camera.Position + forward * camera.NearClipPlane;
    return Vector3::Dot(point - onPlane, forward);
}

// Both materials are made on the first call, whichever mode it asks for, and are then shared by
// the lines of that mode.
const std::shared_ptr<engine::Material>& MaterialOf(LineRenderMode mode) {
    static const std::shared_ptr<engine::Material> overlay =
        std::make_shared<engine::Material>("Lines/Color Blended Overlay");
    static const std::shared_ptr<engine::Material> perspective =
        std::make_shared<engine::Material>("Lines/Color Blended");
    return mode == LineRenderMode::ConstantScreenSizeOverlay ? overlay : perspective;
}

using LinePool = OverlayPool<engine::LineRenderer>;

LinePool& Pool() {
    return LinePool::Of(
        LineRendererWrapper::ContainerName, LineRendererWrapper::MaximumPoolSize,
        [](engine::SceneObject& container) {
            engine::SceneObject* object = engine::SceneObject::Create(LineRendererWrapper::PooledName);
            object->SetActive(false);
            object->SetParent(&container, true);
            return object->AddComponent<engine::LineRenderer>();
        },
        [](engine::LineRenderer& line) {
            // SetActive on a wrapper switches off only the renderer, so it must be switched on
            // here or a line hidden by its last user would stay hidden for the next. Colour and
            // loop are left as they were.
            line.setEnabled(true);
            line.sceneObject().SetActive(false);
            line.sceneObject().setName(LineRendererWrapper::PooledName);
        });
}

}  // namespace

LineRendererWrapper::LineRendererWrapper(OverlayCameraSource camera) : _camera(std::move(camera)) {
    engine::LineRenderer* line = Pool().Take();
    _lineRenderer = line;
    _helperObject = &line->sceneObject();
    line->setUseWorldSpace(true);
    // Two equal points replace those of the previous user before the object becomes active. The
    // Zoom this triggers also overwrites the old width curve, with the initial width of 0.
    SetPositions({Vector3::zero, Vector3::zero});
    _helperObject->SetActive(true);
    // A reused line may still carry the material of the other mode.
    line->setSharedMaterial(MaterialOf(_renderMode));
}

LineRendererWrapper::~LineRendererWrapper() {
    Dispose();
}

std::string LineRendererWrapper::Name() const {
    return _helperObject ? _helperObject->name() : std::string();
}

void LineRendererWrapper::SetName(const std::string& name) {
    if (_helperObject) {
        _helperObject->setName(name);
    }
}

void LineRendererWrapper::SetRenderMode(LineRenderMode mode) {
    _renderMode = mode;
    if (_lineRenderer) {
        _lineRenderer->setSharedMaterial(MaterialOf(mode));
    }
    // Zoom reads _renderMode, so the new mode has to be stored before this call.
    Zoom();
    RequestPicture();
}

void LineRendererWrapper::SetLineWidth(float width) {
    _lineWidth = width;
    Zoom();
}

// Given points sit at the even indices, so the sum steps by two and skips the centres. For
// (0,0,1), (3,4,1), (3,4,13) it adds 5 and 12 and caches 17. An empty or one-point line gives 0.
float LineRendererWrapper::LineLength() {
    if (_lineLength) {
        return *_lineLength;
    }
    float length = 0;
    if (_lineRenderer) {
        const auto& points = _lineRenderer->positions();
        if (points.size() >= 3) {
            for (std::size_t i = 2; i < points.size(); i += 2) {
                length += Vector3::Distance(points[i], points[i - 2]);
            }
        } else if (points.size() == 2) {
            length = Vector3::Distance(points[0], points[1]);
        }
    }
    _lineLength = length;
    return length;
}

void LineRendererWrapper::SetColor(const math::types::Color& color) {
    if (_lineRenderer) {
        _lineRenderer->SetColor(color);
    }
    RequestPicture();
}

void LineRendererWrapper::SetPositions(const std::vector<Vector3>& positions) {
    if (!_lineRenderer) {
        return;
    }
    if (positions.size() < 2) {
        _lineRenderer->SetPositions(positions);
    } else {
        // n given points take 2n - 1 places: point k goes to index 2k and the midpoint to its
        // successor to 2k + 1. Three points thus become five, and the last place holds a given
        // point.
        std::vector<Vector3> points(positions.size() * 2 - 1);
        for (std::size_t k = 0; k < positions.size(); ++k) {
            points[2 * k] = positions[k];
            if (k + 1 < positions.size()) {
                points[2 * k + 1] = (positions[k] + positions[k + 1]) * 0.5F;
            }
        }
        _lineRenderer->SetPositions(std::move(points));
    }
    PointsChanged();
}

void LineRendererWrapper::SetStartPoint(const Vector3& point) {
    if (!_lineRenderer || _lineRenderer->positionCount() == 0) {
        return;
    }
    _lineRenderer->SetPosition(0, point);
    PointsChanged();
}

void LineRendererWrapper::SetEndPoint(const Vector3& point) {
    if (!_lineRenderer || _lineRenderer->positionCount() == 0) {
        return;
    }
    // The stored count is odd after SetPositions, so the last index is a given point and not a
    // centre. On a one-point line this is also the start point.
    _lineRenderer->SetPosition(_lineRenderer->positionCount() - 1, point);
    PointsChanged();
}

void LineRendererWrapper::PointsChanged() {
    _lineLength.reset();
    Zoom();
    RequestPicture();
}

bool LineRendererWrapper::ConnectStartWithEnd() const {
    return _lineRenderer && _lineRenderer->loop();
}

void LineRendererWrapper::SetConnectStartWithEnd(bool value) {
    if (_lineRenderer) {
        _lineRenderer->setLoop(value);
    }
}

// The width formula in Zoom is constant behind the near plane and grows in front of it. A segment
// that crosses the plane gets its centre at the crossing, so that a width key falls on this bend;
// other segments use the midpoint. The caller must have checked that the engine line exists.
void LineRendererWrapper::PlaceCentrePoints(const OverlayCamera& camera) {
    std::vector<Vector3> points = _lineRenderer->positions();
    if (points.size() < 3) {
        return;
    }
    const Vector3 forward = camera.Forward.normalized();
    // Only odd indices are written and only even ones read, so repeated calls start from the given
    // points and the centres do not drift.
    for (std::size_t i = 1; i + 1 < points.size(); i += 2) {
        const Vector3& a = points[i - 1];
        const Vector3& b = points[i + 1];
        const float da = FromNearPlane(camera, a);
        const float db = FromNearPlane(camera, b);
        Vector3 centre = (a + b) * 0.5F;
        if ((da >= 0) != (db >= 0)) {
            // The segment reaches behind the camera: its vertex on the near plane gets the plane's width.
            const Vector3 direction = (b - a).normalized();
            const float facing = Vector3::Dot(direction, forward);
            if (facing != 0) {
                // The direction has length 1, so t is the distance from a at which the signed
                // plane distance da + t * facing becomes 0. From z = -5 to z = 10.3 with the plane
                // at 0.3, da is -5.3, facing is 1 and t is 5.3, which puts the centre at z = 0.3.
                // A zero facing would divide by zero.
                const float t = -da / facing;
                if (t >= 0) {
                    centre = a + direction * t;
                }
            }
        }
        points[i] = centre;
    }
    // This goes to the engine line directly; the wrapper's own SetPositions would insert more
    // centres and call Zoom again.
    _lineRenderer->SetPositions(std::move(points));
}

void LineRendererWrapper::Zoom() {
    if (!_lineRenderer) {
        return;
    }
    const std::optional<OverlayCamera> camera = _camera ? _camera() : std::nullopt;
    if (camera) {
        // The centres must move before the distances below are measured, or the keys would lie at
        // the old places.
        PlaceCentrePoints(*camera);
    }
    const auto& points = _lineRenderer->positions();
    // The line's own time of each point: its distance along the line over the whole length.
    std::vector<float> along(points.size(), 0.0F);
    for (std::size_t i = 1; i < points.size(); ++i) {
        along[i] = along[i - 1] + Vector3::Distance(points[i - 1], points[i]);
    }
    const float length = along.empty() ? 0.0F : along.back();
    std::vector<engine::WidthKey> keys;
    keys.reserve(points.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
        float width = _lineWidth;
        if (_renderMode == LineRenderMode::ConstantScreenSizeOverlay && camera) {
            // The clamp keeps the plain width behind the near plane, and the added 1 makes it
            // start from that width on the plane. A width of 0.002 becomes 0.022 at 10 units in
            // front.
            width = _lineWidth * (std::max(0.0F, FromNearPlane(*camera, points[i])) + 1.0F);
        }
        // When all points coincide the length is 0, and every key goes to time 0 instead of
        // dividing by it.
        keys.push_back({length > 0 ? along[i] / length : 0.0F, width});
    }
    _lineRenderer->setWidthCurve(std::move(keys));
    if (camera) {
        _lastCameraPosition = camera->Position;
    }
}

void LineRendererWrapper::Update() {
    if (_renderMode == LineRenderMode::InPerspective || !_lineRenderer) {
        return;
    }
    const std::optional<OverlayCamera> camera = _camera ? _camera() : std::nullopt;
    if (!camera) {
        return;
    }
    // An empty last position means that no Zoom has yet had a camera, so the first camera to
    // appear also sizes the line.
    if (!_lastCameraPosition || *_lastCameraPosition != camera->Position) {
        Zoom();
        RequestPicture();
    }
}

void LineRendererWrapper::SetActive(bool active) {
    if (!_lineRenderer) {
        return;
    }
    _lineRenderer->setEnabled(active);
    RequestPicture();
}

void LineRendererWrapper::Dispose() {
    if (engine::LineRenderer* line = _lineRenderer.Get()) {
        Pool().Give(line);
    }
    // The pool may hand the same engine line to another wrapper, so a reference kept here could
    // change that wrapper's line. With both cleared, a second Dispose gives nothing back.
    _lineRenderer.Reset();
    _helperObject.Reset();
    RequestPicture();
}

std::size_t LineRendererWrapper::PooledCount() {
    return Pool().Count();
}

std::shared_ptr<LineRendererWrapper> LineRendererHelper::CreateLineRenderer() {
    auto line = std::make_shared<LineRendererWrapper>(_camera);
    _lineRenderer.insert(line);
    return line;
}

void LineRendererHelper::DestroyLineRenderer(
    const std::shared_ptr<LineRendererWrapper>& lineRendererWrapper) {
    if (!lineRendererWrapper) {
        return;
    }
    _lineRenderer.erase(lineRendererWrapper);
    // The states are keyed by address. A stale entry could be taken up by a later wrapper created
    // at the same address.
    _activeStates.erase(lineRendererWrapper.get());
    lineRendererWrapper->Dispose();
}

void LineRendererHelper::SetLineRendererActive(
    const std::shared_ptr<LineRendererWrapper>& lineRendererWrapper, bool state) {
    if (!_lineRenderer.contains(lineRendererWrapper)) {
        throw base::ArgumentError(NotManagedMessage);
    }
    lineRendererWrapper->SetActive(state);
    _activeStates[lineRendererWrapper.get()] = state;
}

void LineRendererHelper::OnEnable() {
    for (const auto& line : _lineRenderer) {
        // A line without an entry was never switched through the helper and counts as shown.
        // OnDisable leaves the entries alone, so a hidden line stays hidden after the object is
        // enabled again.
        const auto state = _activeStates.find(line.get());
        line->SetActive(state == _activeStates.end() || state->second);
    }
}

void LineRendererHelper::OnDisable() {
    for (const auto& line : _lineRenderer) {
        line->SetActive(false);
    }
}

void LineRendererHelper::Update() {
    for (const auto& line : _lineRenderer) {
        line->Update();
    }
}

void LineRendererHelper::OnDestroy() {
    for (const auto& line : _lineRenderer) {
        // Callers may still hold shared pointers to the lines, so clearing the set alone would not
        // run their destructors and return them to the pool.
        line->Dispose();
    }
    _lineRenderer.clear();
    _activeStates.clear();
}

}  // namespace qzr::shell
