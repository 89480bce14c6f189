#include "engine/render/Camera.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <string>
#include <utility>

#include "engine/device/GraphicsDevice.h"
#include "engine/render/CombinedDraws.h"
#include "engine/render/Graphics.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screen.h"
#include "engine/render/Shader.h"
#include "engine/render/StructuredBuffer.h"
#include "engine/scene/SceneObject.h"
#include "math/geometry/Math3D.h"

namespace qzr::engine {

using math::types::Bounds;
using math::types::Matrix4x4;
using math::types::Ray;
using math::types::Rect;
using math::types::ScenePlane;
using math::types::Vector3;
using math::types::Vector4;

namespace {

std::vector<Camera*>& Cameras() {
    static std::vector<Camera*> cameras;
    return cameras;
}

bool InMask(std::int32_t mask, std::int32_t layer) {
    return layer >= 0 && layer < 32 && (static_cast<std::uint32_t>(mask) & (1U << layer)) != 0;
}

constexpr std::int32_t kFirstTransparentQueue = 2501;

// One thing to draw in a camera's pass, from a renderer or from the queue of Graphics.
struct Entry {
    const RenderItem* item = nullptr;
    const QueuedDraw* queued = nullptr;
    std::int32_t queue = 0;
    float distance = 0.0F;
};

// What the programs read of the camera and the lighting while it draws.
CameraValues ValuesFor(const Camera& camera, const IntRect& viewport) {
    CameraValues values;
    values.view = camera.worldToCameraMatrix();
    values.projection = camera.projectionMatrix();
    values.position = camera.transform().position();
    values.targetWidth = viewport.width;
    values.targetHeight = viewport.height;
    values.ambientColor = RenderSettings::effectiveAmbient();
    if (Light* light = Light::mainLight()) {
        values.lightDirection = -light->transform().forward();
        values.lightColor = light->color() * light->intensity();
    }
    return values;
}

IntRect RoundToPixels(const Rect& pixels) {
    return IntRect{static_cast<std::int32_t>(std::lround(pixels.x)),
                   static_cast<std::int32_t>(std::lround(pixels.y)),
                   static_cast<std::int32_t>(std::lround(pixels.width)),
                   static_cast<std::int32_t>(std::lround(pixels.height))};
}

// What a camera sees: the items of the renderers and the queued draws in its layers and view volume.
struct VisibleSet {
    std::vector<RenderItem> items;
    std::vector<QueuedDraw> queued;
};

VisibleSet Cull(Camera& camera) {
    const std::int32_t mask = camera.cullingMask();
    const auto planes = camera.CalculateFrustumPlanes();
    std::array<Vector3, 6> signs{};
    math::Math3D::CalculateFrustumPlaneSigns(planes, signs);
    VisibleSet visible;
    // A 2D view (no perspective, looking straight along z) draws neighbouring flat drawables together.
    const Vector3 forward = camera.transform().forward();
    const bool combine =
        camera.orthographic() && forward.x == 0.0F && forward.y == 0.0F && !camera.replacementShader();
    CombinedDraws::Collect(
        camera,
        [&](std::int32_t layer, const Bounds& bounds) {
            return InMask(mask, layer) && math::Math3D::IntersectsFrustum(bounds, planes, signs);
        },
        combine, visible.items);
    visible.queued = Graphics::TakeQueuedDraws(camera);
    std::erase_if(visible.queued, [&](const QueuedDraw& draw) {
        return !InMask(mask, draw.layer) ||
               !math::Math3D::IntersectsFrustum(
                   draw.arguments ? draw.bounds : TransformBounds(draw.bounds, draw.matrix), planes, signs);
    });
    return visible;
}

// In render queue order; opaque things nearest first, transparent ones farthest first so that blending
// sees what lies behind; equal ones in the order they were collected. Nearness is the distance from the
// eye, or without perspective the depth along the view, so that moving a 2D view across its plane does
// not change which of two things at one depth covers the other. A scene that did not move since the last
// frame keeps that frame's order, which is checked in one pass instead of sorted again.
std::vector<Entry> SortForDrawing(const VisibleSet& visible, const Camera& camera,
                                  std::vector<std::uint32_t>& lastOrder) {
    const Vector3 eye = camera.transform().position();
    const Vector3 forward = camera.transform().forward();
    const bool orthographic = camera.orthographic();
    auto distance = [&](const Vector3& center) {
        return orthographic ? Vector3::Dot(center - eye, forward) : (center - eye).sqrMagnitude();
    };
    std::vector<Entry> collected;
    collected.reserve(visible.items.size() + visible.queued.size());
    for (const RenderItem& item : visible.items) {
        const Vector3 center = item.matrix.MultiplyPoint3x4(item.mesh->bounds().center);
        collected.push_back(Entry{&item, nullptr, item.material->renderQueue(), distance(center)});
    }
    for (const QueuedDraw& draw : visible.queued) {
        const Vector3 center = draw.matrix.MultiplyPoint3x4(draw.bounds.center);
        collected.push_back(Entry{nullptr, &draw, draw.material->renderQueue(), distance(center)});
    }
    auto before = [&collected](std::uint32_t i, std::uint32_t j) {
        const Entry& a = collected[i];
        const Entry& b = collected[j];
        if (a.queue != b.queue) {
            return a.queue < b.queue;
        }
        if (a.distance != b.distance) {
            return a.queue >= kFirstTransparentQueue ? a.distance > b.distance : a.distance < b.distance;
        }
        return i < j;
    };
    if (lastOrder.size() != collected.size() || !std::is_sorted(lastOrder.begin(), lastOrder.end(), before)) {
        lastOrder.resize(collected.size());
        std::iota(lastOrder.begin(), lastOrder.end(), 0U);
        std::sort(lastOrder.begin(), lastOrder.end(), before);
    }
    std::vector<Entry> entries;
    entries.reserve(collected.size());
    for (std::uint32_t i : lastOrder) {
        entries.push_back(collected[i]);
    }
    return entries;
}

void ClearTarget(GraphicsDevice& device, CameraClearFlags flags, const math::types::Color& color) {
    switch (flags) {
        case CameraClearFlags::Skybox:
        case CameraClearFlags::SolidColor:
            device.Clear(true, true, color);
            break;
        case CameraClearFlags::Depth:
            device.Clear(false, true, color);
            break;
        case CameraClearFlags::Nothing:
            break;
    }
}

// The scene's sky material over the whole viewport, behind everything: its programs draw one triangle that
// covers the viewport (built from the vertex number) and find each pixel's view ray from the camera's
// matrices.
void DrawSky(GraphicsDevice& device) {
    const std::shared_ptr<Material> sky = RenderSettings::skybox();
    if (!sky || !sky->shader()) {
        return;
    }
    static const std::shared_ptr<Mesh> triangle = [] {
        auto mesh = std::make_shared<Mesh>("Sky triangle");
        mesh->SetVertices({{0, 0, 0}, {0, 0, 0}, {0, 0, 0}});
        const std::int32_t indices[] = {0, 1, 2};
        mesh->SetTriangles(indices);
        return mesh;
    }();
    Shader& shader = *sky->shader();
    for (std::int32_t pass = 0; pass < shader.passCount(); ++pass) {
        if (Graphics::BindPass(device, shader, pass, &sky->values(), nullptr)) {
            Graphics::Submit(device, *triangle, 0, Matrix4x4::identity);
        }
    }
}

// Draws one entry with every pass of its shader, or of the replacement shader; with a replacement tag,
// only when the entry's shader has the replacement's value for that tag.
void DrawEntry(GraphicsDevice& device, const Entry& entry, Shader* replacement,
               const std::string& replacementTag) {
    Material& material = entry.item != nullptr ? *entry.item->material : *entry.queued->material;
    Shader* shader = material.shader().get();
    if (replacement != nullptr) {
        if (!replacementTag.empty() &&
            shader->GetTag(replacementTag) != replacement->GetTag(replacementTag)) {
            return;
        }
        shader = &replacement->ReplacementFor(*shader);
    }
    const MaterialPropertyBlock* overrides =
        entry.item != nullptr ? entry.item->overrides : entry.queued->properties.get();
    for (std::int32_t pass = 0; pass < shader->passCount(); ++pass) {
        if (!Graphics::BindPass(device, *shader, pass, &material.values(), overrides)) {
            continue;
        }
        if (entry.item != nullptr) {
            Graphics::Submit(device, *entry.item->mesh, entry.item->subMesh, entry.item->matrix);
        } else {
            Graphics::Submit(device, *entry.queued->mesh, entry.queued->subMesh, entry.queued->matrix,
                             entry.queued->arguments.get(), entry.queued->argumentsOffset,
                             entry.queued->argumentsTriangles);
        }
    }
}

}  // namespace

Camera::Camera() {
    Cameras().push_back(this);
}

Camera::~Camera() {
    auto& cameras = Cameras();
    cameras.erase(std::remove(cameras.begin(), cameras.end(), this), cameras.end());
}

const std::vector<Camera*>& Camera::allCameras() {
    return Cameras();
}

Camera* Camera::main() {
    for (Camera* camera : Cameras()) {
        if (camera->isActiveAndEnabled() && camera->sceneObject().CompareTag("MainCamera")) {
            return camera;
        }
    }
    return nullptr;
}

core::Event<Camera&>& Camera::onPreCull() {
    static core::Event<Camera&> event;
    return event;
}

core::Event<Camera&>& Camera::onPreRender() {
    static core::Event<Camera&> event;
    return event;
}

core::Event<Camera&>& Camera::onPostRender() {
    static core::Event<Camera&> event;
    return event;
}

std::pair<std::int32_t, std::int32_t> Camera::targetSize() const {
    if (_targetTexture) {
        return {_targetTexture->width(), _targetTexture->height()};
    }
    return {std::max(1, Screen::width()), std::max(1, Screen::height())};
}

Rect Camera::pixelRect() const {
    const auto [width, height] = targetSize();
    const float w = static_cast<float>(width);
    const float h = static_cast<float>(height);
    const float x0 = std::clamp(_rect.x, 0.0F, 1.0F) * w;
    const float y0 = std::clamp(_rect.y, 0.0F, 1.0F) * h;
    const float x1 = std::clamp(_rect.x + _rect.width, 0.0F, 1.0F) * w;
    const float y1 = std::clamp(_rect.y + _rect.height, 0.0F, 1.0F) * h;
    return Rect(x0, y0, std::max(0.0F, x1 - x0), std::max(0.0F, y1 - y0));
}

std::int32_t Camera::pixelWidth() const {
    return static_cast<std::int32_t>(std::lround(pixelRect().width));
}

std::int32_t Camera::pixelHeight() const {
    return static_cast<std::int32_t>(std::lround(pixelRect().height));
}

float Camera::aspect() const {
    if (_aspect > 0.0F) {
        return _aspect;
    }
    const Rect rect = pixelRect();
    return rect.height > 0.0F ? rect.width / rect.height : 1.0F;
}

void Camera::SetReplacementShader(std::shared_ptr<Shader> shader, std::string replacementTag) {
    _replacementShader = std::move(shader);
    _replacementTag = std::move(replacementTag);
}

void Camera::ResetReplacementShader() {
    _replacementShader.reset();
    _replacementTag.clear();
}

Matrix4x4 Camera::worldToCameraMatrix() const {
    const std::uint64_t stamp = transform().worldStamp();
    if (stamp != 0 && stamp == _viewStamp) {
        return _view;
    }
    // Camera space looks down −z, as the projection expects; the scene looks down +z.
    const Matrix4x4 placement = Matrix4x4::TRS(transform().position(), transform().rotation(), Vector3::one);
    _view = Matrix4x4::Scale(Vector3(1.0F, 1.0F, -1.0F)) * placement.inverse();
    _viewStamp = stamp;
    return _view;
}

Matrix4x4 Camera::projectionMatrix() const {
    const float currentAspect = aspect();
    const std::array<float, 6> key{
        _orthographic ? 1.0F : 0.0F, _orthographicSize, _fieldOfView, currentAspect, _near, _far};
    if (_projectionKept && key == _projectionKey) {
        return _projection;
    }
    if (_orthographic) {
        const float halfHeight = _orthographicSize;
        const float halfWidth = halfHeight * currentAspect;
        _projection = Matrix4x4::Ortho(-halfWidth, halfWidth, -halfHeight, halfHeight, _near, _far);
    } else {
        _projection = Matrix4x4::Perspective(_fieldOfView, currentAspect, _near, _far);
    }
    _projectionKey = key;
    _projectionKept = true;
    return _projection;
}

Vector3 Camera::WorldToViewportPoint(const Vector3& position) const {
    const Vector3 view = worldToCameraMatrix().MultiplyPoint3x4(position);
    const Vector4 clip = projectionMatrix() * Vector4(view.x, view.y, view.z, 1.0F);
    const float w = std::abs(clip.w) > 1e-20F ? clip.w : 1e-20F;
    return {(clip.x / w + 1.0F) * 0.5F, (clip.y / w + 1.0F) * 0.5F, -view.z};
}

Vector3 Camera::ViewportToScreenPoint(const Vector3& position) const {
    const Rect rect = pixelRect();
    return {rect.x + position.x * rect.width, rect.y + position.y * rect.height, position.z};
}

Vector3 Camera::ScreenToViewportPoint(const Vector3& position) const {
    const Rect rect = pixelRect();
    return {rect.width > 0.0F ? (position.x - rect.x) / rect.width : 0.0F,
            rect.height > 0.0F ? (position.y - rect.y) / rect.height : 0.0F, position.z};
}

Vector3 Camera::WorldToScreenPoint(const Vector3& position) const {
    return ViewportToScreenPoint(WorldToViewportPoint(position));
}

Ray Camera::ViewportPointToRay(const Vector3& position) const {
    const Matrix4x4 inverse = (projectionMatrix() * worldToCameraMatrix()).inverse();
    const float x = position.x * 2.0F - 1.0F;
    const float y = position.y * 2.0F - 1.0F;
    const Vector4 nearPoint = inverse * Vector4(x, y, -1.0F, 1.0F);
    const Vector4 farPoint = inverse * Vector4(x, y, 1.0F, 1.0F);
    const Vector3 origin = Vector3(nearPoint.x, nearPoint.y, nearPoint.z) / nearPoint.w;
    const Vector3 end = Vector3(farPoint.x, farPoint.y, farPoint.z) / farPoint.w;
    return Ray(origin, end - origin);
}

Ray Camera::ScreenPointToRay(const Vector3& position) const {
    return ViewportPointToRay(ScreenToViewportPoint(position));
}

Vector3 Camera::ViewportToWorldPoint(const Vector3& position) const {
    // The point at the given distance in front of the camera along the viewport point's ray.
    const Ray ray = ViewportPointToRay(position);
    const Vector3 forward = transform().forward();
    const float originDepth = Vector3::Dot(ray.origin() - transform().position(), forward);
    const float along = Vector3::Dot(ray.direction(), forward);
    const float distance = std::abs(along) > 1e-12F ? (position.z - originDepth) / along : 0.0F;
    return ray.GetPoint(distance);
}

Vector3 Camera::ScreenToWorldPoint(const Vector3& position) const {
    return ViewportToWorldPoint(ScreenToViewportPoint(position));
}

std::array<ScenePlane, 6> Camera::CalculateFrustumPlanes() const {
    const Matrix4x4 m = projectionMatrix() * worldToCameraMatrix();
    const Vector4 r0 = m.GetRow(0);
    const Vector4 r1 = m.GetRow(1);
    const Vector4 r2 = m.GetRow(2);
    const Vector4 r3 = m.GetRow(3);
    auto make = [](const Vector4& p) {
        const Vector3 normal(p.x, p.y, p.z);
        const float length = normal.magnitude();
        return length > 0.0F ? ScenePlane(normal / length, p.w / length) : ScenePlane(Vector3::up, 0.0F);
    };
    return {make(r3 + r0), make(r3 - r0), make(r3 + r1), make(r3 - r1), make(r3 + r2), make(r3 - r2)};
}

void Camera::AddCommandBuffer(CameraEvent event, std::shared_ptr<CommandBuffer> buffer) {
    if (buffer) {
        _commandBuffers.emplace_back(event, std::move(buffer));
    }
}

void Camera::RemoveCommandBuffer(CameraEvent event, const std::shared_ptr<CommandBuffer>& buffer) {
    std::erase_if(_commandBuffers,
                  [&](const auto& entry) { return entry.first == event && entry.second == buffer; });
}

void Camera::RemoveCommandBuffers(CameraEvent event) {
    std::erase_if(_commandBuffers, [&](const auto& entry) { return entry.first == event; });
}

std::vector<std::shared_ptr<CommandBuffer>> Camera::GetCommandBuffers(CameraEvent event) const {
    std::vector<std::shared_ptr<CommandBuffer>> result;
    for (const auto& [at, buffer] : _commandBuffers) {
        if (at == event) {
            result.push_back(buffer);
        }
    }
    return result;
}

void Camera::RenderWithShader(std::shared_ptr<Shader> shader, std::string replacementTag) {
    auto savedShader = std::move(_replacementShader);
    auto savedTag = std::move(_replacementTag);
    _replacementShader = std::move(shader);
    _replacementTag = std::move(replacementTag);
    struct Restore {
        Camera* camera;
        std::shared_ptr<Shader>& shader;
        std::string& tag;
        ~Restore() {
            camera->_replacementShader = std::move(shader);
            camera->_replacementTag = std::move(tag);
        }
    } restore{this, savedShader, savedTag};
    Render();
}

void Camera::Render() {
    RenderEntries(nullptr, nullptr);
}

bool Camera::RenderPart(PartialRender& progress, const std::function<bool()>& stop) {
    return RenderEntries(&progress, &stop);
}

bool Camera::RenderEntries(PartialRender* progress, const std::function<bool()>* stop) {
    auto devicePointer = GraphicsDevice::current();
    if (!devicePointer || _rendering) {
        return true;
    }
    GraphicsDevice& device = *devicePointer;
    _rendering = true;
    RenderTexture* previousActive = RenderTexture::active();
    const FramebufferHandle previousFramebuffer = device.boundFramebuffer();
    const CameraValues previousValues = Graphics::currentCameraValues();
    struct Restore {
        Camera* camera;
        GraphicsDevice& device;
        RenderTexture* active;
        FramebufferHandle framebuffer;
        CameraValues values;
        ~Restore() {
            Graphics::currentCameraValues() = values;
            RenderTexture::setActive(active);
            device.BindFramebuffer(framebuffer);
            camera->_rendering = false;
        }
    } restore{this, device, previousActive, previousFramebuffer, previousValues};

    onPreCull().Invoke(*this);

    RenderTexture* target = _targetTexture ? _targetTexture.get() : Screen::offscreenTarget();
    const IntRect viewport = RoundToPixels(pixelRect());
    if (viewport.width <= 0 || viewport.height <= 0) {
        if (progress != nullptr) {
            progress->begun = progress->complete = true;
        }
        return true;
    }
    auto bindTarget = [&] {
        RenderTexture::setActive(_targetTexture.get());
        if (target != nullptr) {
            target->BindForDrawing(device);
        } else {
            device.BindFramebuffer({});
        }
        device.SetViewport(viewport);
    };

    const CameraValues values = ValuesFor(*this, viewport);

    const VisibleSet visible = Cull(*this);

    const std::size_t entryCount = visible.items.size() + visible.queued.size();
    if (progress != nullptr && progress->begun && entryCount != progress->entryCount) {
        return false;
    }
    const bool first = progress == nullptr || !progress->begun;

    Graphics::currentCameraValues() = values;
    onPreRender().Invoke(*this);
    bindTarget();
    Graphics::currentCameraValues() = values;
    if (first) {
        ClearTarget(device, _clearFlags, _backgroundColor);
        // A replacement render (object identifiers, depth) wants its plain background, not the sky.
        if (_clearFlags == CameraClearFlags::Skybox && !_replacementShader) {
            DrawSky(device);
        }
    }

    const std::vector<Entry> entries = SortForDrawing(visible, *this, _drawOrder);
    auto runBuffers = [&](CameraEvent event) {
        for (const auto& buffer : GetCommandBuffers(event)) {
            buffer->Execute();
            bindTarget();
        }
    };
    const auto firstTransparent = static_cast<std::size_t>(
        std::find_if(entries.begin(), entries.end(),
                     [](const Entry& e) { return e.queue >= kFirstTransparentQueue; }) -
        entries.begin());
    // The command lists between the opaque and the transparent entries run once, when the drawing
    // passes from the ones to the others (also when there are none of either).
    auto crossIntoTransparent = [&] {
        runBuffers(CameraEvent::AfterForwardOpaque);
        runBuffers(CameraEvent::BeforeForwardAlpha);
    };

    std::size_t next = progress != nullptr ? progress->drawnEntries : 0;
    if (first) {
        runBuffers(CameraEvent::BeforeForwardOpaque);
        if (firstTransparent == 0) {
            crossIntoTransparent();
        }
    }
    if (progress != nullptr) {
        progress->begun = true;
        progress->entryCount = entryCount;
    }
    while (next < entries.size()) {
        DrawEntry(device, entries[next], _replacementShader.get(), _replacementTag);
        ++next;
        if (next == firstTransparent) {
            crossIntoTransparent();
        }
        if (progress != nullptr && next < entries.size() && (*stop)()) {
            break;
        }
    }
    if (progress != nullptr) {
        progress->drawnEntries = next;
        progress->complete = next == entries.size();
        if (!progress->complete) {
            return true;
        }
    }
    runBuffers(CameraEvent::AfterForwardAlpha);
    runBuffers(CameraEvent::AfterEverything);

    onPostRender().Invoke(*this);
    return true;
}

}  // namespace qzr::engine
