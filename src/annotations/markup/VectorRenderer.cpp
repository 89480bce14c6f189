/*
 * Turns markup commands into what the camera shows: line commands become tessellated triangles in
 * canvas coordinates, text commands become one scene object per text line. `_order` holds the
 * drawing order and `_commands` the built result of each command, and the two must name the same
 * commands. `Draw` refreshes one result and reports whether stroke triangles changed;
 * `RequestUpdate` then marks the shared stroke mesh for rebuilding, and `OnPopulateMesh` gathers
 * the visible strokes into it. On a screen canvas the mesh may first be drawn into a kept picture,
 * which is reused while nothing it depends on changes. Changing the active target, its redraw
 * signal or a new resolution runs `Redraw` over all commands.
 */
#include "annotations/markup/VectorRenderer.h"

#include <algorithm>
#include <limits>
#include <mutex>

#include "annotations/markup/RenderCommands.h"
#include "base/Errors.h"
#include "core/logging/IDebugLogger.h"
#include "engine/device/GraphicsDevice.h"
#include "engine/render/Camera.h"
#include "engine/render/Graphics.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Screen.h"
#include "engine/render/Shader.h"
#include "engine/render/ShaderLibrary.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/text/TextGraphic.h"
#include "engine/ui2d/MeshGraphic.h"
#include "math/polygons/StrokeTessellator.h"
#include "model/render/RenderController.h"

namespace qzr::annotations {

using math::types::Color32;
using math::types::Rect;
using math::types::Vector2;
using math::types::Vector3;

namespace {

constexpr const char* kVectorShader = "UI/Vector";

// The material every markup stroke draws with: the vertex colour blended over the view, never hidden by
// what the view drew before.
const std::shared_ptr<engine::Material>& VectorMaterial() {
    // The material below names its shader, so the registration has to be done before the material
    // is made.
    static std::once_flag registered;
    std::call_once(registered, [] {
        engine::RenderState state;
        // With culling off, the tessellated triangles may wind either way and still show.
        state.cull = engine::CullMode::Off;
        state.blend = true;
        state.depthWrite = false;
        state.depthTest = engine::CompareFunction::Always;
        auto shader = engine::ShaderLibrary::Register(kVectorShader, engine::VertexColorVertexProgram,
                                                      engine::VertexColorFragmentProgram, state,
                                                      engine::Shader::kTransparentQueue);
        shader->defaults().SetColor("_Color", math::types::Color::white);
    });
    // One material serves the strokes of all renderers; their colours travel in the vertices, so
    // nothing in it differs between them.
    static const std::shared_ptr<engine::Material> material =
        std::make_shared<engine::Material>(kVectorShader);
    return material;
}

constexpr const char* kCompositeShader = "UI/VectorPicture";

// The kept picture of the strokes over the whole viewport: its vertices are already in clip space.
constexpr const char* kCompositeVertex = R"(
layout(location = 0) in vec3 inPosition;
out vec2 uv;
void main() {
    uv = inPosition.xy * 0.5 + 0.5;
    gl_Position = vec4(inPosition.xy, 0.0, 1.0);
}
)";

// The picture holds the strokes blended over nothing, so its colours are already multiplied by their
// coverage: blending it once gives the pixels the strokes would have given drawn one by one.
constexpr const char* kCompositeFragment = R"(
in vec2 uv;
uniform sampler2D _MainTex;
out vec4 fragColor;
void main() { fragColor = texture(_MainTex, uv); }
)";

// Makes a new material on each call, unlike `VectorMaterial`, because each drawing puts its own
// picture into it.
std::shared_ptr<engine::Material> CompositeMaterial() {
    static std::once_flag registered;
    std::call_once(registered, [] {
        engine::RenderState state;
        state.cull = engine::CullMode::Off;
        state.blend = true;
        // A white stroke of half coverage leaves 0.5 in the clear picture. Plain alpha blending
        // would multiply by the coverage again and show 0.25.
        state.premultiplied = true;
        state.depthWrite = false;
        state.depthTest = engine::CompareFunction::Always;
        engine::ShaderLibrary::Register(kCompositeShader, kCompositeVertex, kCompositeFragment, state,
                                        engine::Shader::kTransparentQueue);
    });
    return std::make_shared<engine::Material>(kCompositeShader);
}

// The corners run from -1 to 1, which the vertex program takes unchanged as the clip position and
// maps to texture coordinates 0 to 1. The two triangles share the diagonal from corner 0 to corner
// 2.
std::shared_ptr<engine::Mesh> ViewportQuad() {
    auto mesh = std::make_shared<engine::Mesh>("MarkupPicture");
    mesh->SetVertices({Vector3(-1, -1, 0), Vector3(1, -1, 0), Vector3(1, 1, 0), Vector3(-1, 1, 0)});
    const std::int32_t triangles[] = {0, 1, 2, 0, 2, 3};
    mesh->SetTriangles(triangles);
    return mesh;
}

// Text lines are spaced as the sheet export spaces them; the first baseline lies 0.8 lines below the
// origin.
constexpr float kLineSpacing = TextRenderCommand::_uiToSvgTextSizeFactor;

// Texts lie a hair in front of the strokes, so that they are drawn over them.
constexpr float kTextDepth = -0.01F;

}  // namespace

// The strokes of one renderer, in drawing order, as one mesh. A drawing on the screen canvas is drawn into
// a kept picture of the viewport's size whenever its strokes, the camera that shows it or the viewport
// change, and the camera then draws that picture instead of every stroke.
class MarkupDrawing final : public engine::MeshGraphic {
public:
    // Not owned. The renderer sets it after creating the component and clears it in its
    // destructor, so both users of it check for null.
    VectorRenderer* Owner = nullptr;

    // Hands the camera either the stroke mesh itself or one quad with the kept picture. The
    // picture is used only for canvas mode 1, with `_keepScreenPicture` on and a graphics device
    // present; a sheet's strokes, in mode 2, go out as a mesh.
    void CollectItems(const engine::Camera& camera, std::vector<engine::RenderItem>& items) override {
        const ITarget* target = Owner != nullptr ? Owner->_activeTarget.get() : nullptr;
        const std::shared_ptr<engine::GraphicsDevice> device = engine::GraphicsDevice::current();
        if (target == nullptr || target->CanvasMode() != 1 || !Owner->_keepScreenPicture || !device) {
            engine::MeshGraphic::CollectItems(camera, items);
            return;
        }
        // Fetched before the key reads `_generation`: if this call rebuilds the mesh, the key must
        // already carry the raised number, or an outdated picture would pass as current.
        engine::Mesh& mesh = GetMesh();
        if (mesh.vertexCount() == 0 || !sharedMaterial()) {
            return;
        }
        Kept key;
        key.Camera = &camera;
        key.Width = camera.pixelWidth();
        key.Height = camera.pixelHeight();
        if (key.Width <= 0 || key.Height <= 0) {
            return;
        }
        // The picture takes the sample count of the surface it will be shown on, so that stroke
        // edges look the same as when drawn directly. Without a render target, or with a reported
        // count of 0, it is 1.
        const engine::RenderTexture* shown =
            camera.targetTexture() ? camera.targetTexture().get() : engine::Screen::offscreenTarget();
        key.Samples = shown != nullptr ? std::max(1, shown->antiAliasing()) : 1;
        key.View = camera.worldToCameraMatrix();
        key.Projection = camera.projectionMatrix();
        key.Matrix = transform().localToWorldMatrix();
        key.Generation = _generation;
        if (!_picture || !(key == _kept)) {
            DrawPicture(*device, mesh, key);
        }
        // The picture could not be created, so the strokes are drawn directly. The next collection
        // tries again, since `_picture` is still null.
        if (!_picture) {
            engine::MeshGraphic::CollectItems(camera, items);
            return;
        }
        // The item holds plain pointers, so the quad and material must stay members that outlive
        // the drawing of the item. The matrix is passed along but has no effect on the quad, whose
        // vertex program reads none.
        items.push_back(engine::RenderItem{_quad.get(), 0, _composite.get(), key.Matrix, nullptr});
    }

private:
    // Everything the picture's pixels depend on. A further input that changes them has to be added
    // here and in the comparison, or the old picture stays on view.
    struct Kept {
        const engine::Camera* Camera = nullptr;
        std::int32_t Width = 0;
        std::int32_t Height = 0;
        std::int32_t Samples = 1;
        math::types::Matrix4x4 View;
        math::types::Matrix4x4 Projection;
        math::types::Matrix4x4 Matrix;
        // The mesh build the picture shows.
        std::uint64_t Generation = 0;
        bool operator==(const Kept& other) const {
            return Generation == other.Generation && Camera == other.Camera && Width == other.Width &&
                   Height == other.Height && Samples == other.Samples && View == other.View &&
                   Projection == other.Projection && Matrix == other.Matrix;
        }
    };

    // Draws the strokes over a clear picture with the camera's matrices, as the camera would have drawn
    // them; the camera binds its own target again before it draws.
    void DrawPicture(engine::GraphicsDevice& device, engine::Mesh& mesh, const Kept& key) {
        // Only a new size or sample count needs a new texture; a moved camera or changed strokes
        // are drawn into the present one.
        if (!_picture || _picture->width() != key.Width || _picture->height() != key.Height ||
            _picture->antiAliasing() != key.Samples) {
            // Dropped before the new one is tried, so that a failed `Create` leaves null and
            // `CollectItems` falls back to the mesh.
            _picture.reset();
            auto picture = std::make_shared<engine::RenderTexture>(key.Width, key.Height, 0, key.Samples);
            if (!picture->Create()) {
                return;
            }
            _picture = std::move(picture);
            if (!_composite) {
                _composite = CompositeMaterial();
                _quad = ViewportQuad();
            }
            // Needed for each new texture, because the composite material is made once and would
            // otherwise go on naming the previous one.
            _composite->SetTexture("_MainTex", _picture);
        }
        // This runs while a camera is collecting its items, so the active texture, the framebuffer
        // and the camera values are remembered here and put back below.
        engine::RenderTexture* previousActive = engine::RenderTexture::active();
        const engine::FramebufferHandle previousFramebuffer = device.boundFramebuffer();
        const engine::CameraValues previousValues = engine::Graphics::currentCameraValues();
        engine::RenderTexture::setActive(_picture.get());
        _picture->BindForDrawing(device);
        device.SetViewport(engine::IntRect{0, 0, key.Width, key.Height});
        // Alpha zero everywhere: pixels that no stroke touches add nothing and leave the view as
        // it was when the picture is blended over it.
        device.Clear(true, false, math::types::Color(0.0F, 0.0F, 0.0F, 0.0F));
        // Starts from the current values so that the fields not replaced here keep what the
        // running camera gave them.
        engine::CameraValues values = previousValues;
        values.view = key.View;
        values.projection = key.Projection;
        values.targetWidth = key.Width;
        values.targetHeight = key.Height;
        engine::Graphics::currentCameraValues() = values;
        if (sharedMaterial()->SetPass(0)) {
            engine::Graphics::DrawMeshNow(mesh, key.Matrix);
        }
        engine::Graphics::currentCameraValues() = previousValues;
        engine::RenderTexture::setActive(previousActive);
        // Bound last, so that the framebuffer found on entry is the one left behind, whatever
        // changing the active texture did to the binding.
        device.BindFramebuffer(previousFramebuffer);
        // Recorded only after drawing; the early return above leaves the former key with no
        // picture, which counts as outdated too.
        _kept = key;
    }

    std::shared_ptr<engine::RenderTexture> _picture;
    std::shared_ptr<engine::Material> _composite;
    std::shared_ptr<engine::Mesh> _quad;
    Kept _kept;
    // Raised on each mesh build. Comparing this number stands in for comparing all vertices.
    std::uint64_t _generation = 0;

protected:
    // Appends the strokes in `_order`. Depth testing is off, so a later command covers an earlier
    // one purely by its place in the mesh.
    void OnPopulateMesh(engine::VertexHelper& vh) override {
        // Counted before the owner is checked, so that a build that leaves the mesh empty also
        // makes the picture outdated.
        ++_generation;
        if (Owner == nullptr) {
            return;
        }
        for (const RenderCommandPtr& command : Owner->_order) {
            const auto it = Owner->_commands.find(command.get());
            if (it == Owner->_commands.end() || !it->second.Visible || !it->second.HasImage) {
                continue;
            }
            const VectorRenderer::CommandWrapper& wrapper = it->second;
            // A wrapper's indices count from its own first point. If 4 vertices are already in the
            // mesh, its triangle 0, 1, 2 is added as 4, 5, 6.
            const std::int32_t first = vh.currentVertCount();
            for (const Vector2& point : wrapper.Points) {
                vh.AddVert(point, wrapper.Color);
            }
            for (std::size_t i = 0; i + 2 < wrapper.Triangles.size(); i += 3) {
                vh.AddTriangle(first + wrapper.Triangles[i], first + wrapper.Triangles[i + 1],
                               first + wrapper.Triangles[i + 2]);
            }
        }
    }
};

// Creates the single stroke object below `container`, on the container's layer so that the same
// cameras show it. The container is only referenced, and later calls check whether it still
// exists.
VectorRenderer::VectorRenderer(engine::SceneObject& container, engine::FontLibrary& fonts)
    : _fonts(fonts), _targetContainer(&container) {
    engine::SceneObject* object = engine::SceneObject::Create("MarkupStrokes", &container);
    object->setLayer(container.layer());
    MarkupDrawing* drawing = object->AddComponent<MarkupDrawing>();
    drawing->Owner = this;
    drawing->setSharedMaterial(VectorMaterial());
    _drawing = engine::Ref<MarkupDrawing>(drawing);
    // The callback captures `this`, so the token is kept for the destructor to end the
    // subscription.
    _resolutionToken = model::render::RenderController::OnResolutionChanged().Subscribe([this] { Redraw(); });
}

// The subscriptions end first, since their callbacks would reach a renderer that is being taken
// apart. Text objects and the stroke object live in the scene and are destroyed explicitly; any
// already gone with the container give null and are skipped.
VectorRenderer::~VectorRenderer() {
    if (_redrawToken && _activeTarget) {
        _activeTarget->RequireRedraw.Unsubscribe(*_redrawToken);
    }
    if (_resolutionToken) {
        model::render::RenderController::OnResolutionChanged().Unsubscribe(*_resolutionToken);
    }
    for (auto& [command, wrapper] : _commands) {
        DestroyElements(wrapper);
    }
    if (MarkupDrawing* drawing = _drawing.Get()) {
        // Cleared before the destruction is requested, so that a drawing still asked for its mesh
        // or items finds no owner instead of a dangling one.
        drawing->Owner = nullptr;
        engine::Destroy(&drawing->sceneObject());
    }
}

float VectorRenderer::ConvertLineSizeToRenderSize(std::int32_t size) {
    // The full qualification picks the free function; the bare name would find this member and
    // call itself without end.
    return ::qzr::annotations::ConvertLineSizeToRenderSize(size);
}

float VectorRenderer::ConvertSizeToFontSize(std::int32_t size) {
    return ::qzr::annotations::ConvertSizeToFontSize(size);
}

float VectorRenderer::ConvertSizeToEraserSize(std::int32_t size) {
    return ::qzr::annotations::ConvertSizeToEraserSize(size);
}

// Passing null is allowed: the closing `Redraw` then empties all results, while the commands stay
// registered and are built again for the next target.
void VectorRenderer::SetActiveTarget(TargetPtr target) {
    // A token belongs to the target that issued it, so it must be given back before
    // `_activeTarget` is replaced.
    if (_activeTarget && _redrawToken) {
        _activeTarget->RequireRedraw.Unsubscribe(*_redrawToken);
    }
    _redrawToken.reset();
    _activeTarget = std::move(target);
    if (_activeTarget) {
        UpdateCanvasMode();
        _redrawToken = _activeTarget->RequireRedraw.Subscribe([this] { Redraw(); });
    }
    Redraw();
}

void VectorRenderer::setKeepScreenPicture(bool value) {
    _keepScreenPicture = value;
    // The strokes are the same either way and only the path to the screen changes, so the mesh is
    // not marked for rebuilding.
    RequestUpdate(false);
}

// Brings the container back to local position zero and scale one, so that canvas coordinates serve
// directly as its local coordinates. The stroke object also takes over the container's layer here,
// in case that was changed since the last redraw.
void VectorRenderer::UpdateCanvasMode() {
    engine::SceneObject* container = _targetContainer.Get();
    if (container == nullptr) {
        return;
    }
    container->transform().setLocalPosition(Vector3::zero);
    container->transform().setLocalScale(Vector3::one);
    if (MarkupDrawing* drawing = _drawing.Get()) {
        drawing->sceneObject().setLayer(container->layer());
    }
}

// Empties the result but keeps `Visible`, so a command hidden before stays hidden when it is built
// again. With `Input` empty, the next `Draw` of a line cannot take the old result for a current
// one.
void VectorRenderer::DestroyElements(CommandWrapper& wrapper) {
    for (engine::Ref<engine::TextGraphic>& line : wrapper.TextLines) {
        if (engine::TextGraphic* text = line.Get()) {
            engine::Destroy(&text->sceneObject());
        }
    }
    wrapper.TextLines.clear();
    wrapper.Input.clear();
    wrapper.Points.clear();
    wrapper.Triangles.clear();
    wrapper.CanvasBounds.reset();
    wrapper.HasImage = false;
}

bool VectorRenderer::Draw(const IRenderCommand& command, CommandWrapper& wrapper) {
    return Draw(command, wrapper, _activeTarget ? _activeTarget->CalculateSizeScale() : 1.0F);
}

// Builds the canvas result of one command. The returned value says whether the shared stroke mesh
// has to be rebuilt, not whether something was drawn: a changed text normally returns false.
bool VectorRenderer::Draw(const IRenderCommand& command, CommandWrapper& wrapper, float sizeScale) {
    engine::SceneObject* container = _targetContainer.Get();
    // Without a target there is no conversion to canvas coordinates, so the result is dropped; the
    // mesh needs rebuilding only if it held triangles of this command.
    if (!_activeTarget || container == nullptr) {
        const bool had = wrapper.HasImage;
        DestroyElements(wrapper);
        wrapper.Input.clear();
        return had;
    }
    const ITarget& target = *_activeTarget;
    if (const auto* line = dynamic_cast<const LineRenderCommand*>(&command)) {
        // A member buffer reused from line to line to save allocations. It is therefore copied
        // into `Input` below, not moved.
        std::vector<Vector2>& canvas = _canvasScratch;
        target.ConvertTargetToCanvasPositions(line->Points(), canvas);
        // With a render size of 8 and a size scale of 0.5 the half width is 2.
        const float halfWidth = ConvertLineSizeToRenderSize(line->Size()) * 0.5F * sizeScale;
        // Same canvas points, width, closing and colour mean the kept triangles still hold, which
        // spares the tessellation on redraws where the view did not move. Colour counts because
        // the vertices carry it and its alpha goes into the tessellation.
        if (!wrapper.Input.empty() && wrapper.Input == canvas && wrapper.HalfWidth == halfWidth &&
            wrapper.Closed == line->ClosedLoop() && wrapper.Color == line->LineColor()) {
            return false;
        }
        // The last argument tells the tessellator that the colour is translucent: overlapping
        // triangles would then blend twice and show as darker spots, which an opaque colour does
        // not do.
        math::StrokeMesh mesh =
            math::TessellateStroke(canvas, halfWidth, line->ClosedLoop(), line->LineColor().a < 255);
        wrapper.Input = canvas;
        wrapper.HalfWidth = halfWidth;
        wrapper.Closed = line->ClosedLoop();
        wrapper.Points = std::move(mesh.Points);
        wrapper.Triangles = std::move(mesh.Triangles);
        wrapper.Color = line->LineColor();
        wrapper.HasImage = !wrapper.Triangles.empty();
        if (wrapper.HasImage) {
            // Starts inside out so that the first point sets both corners. The bounds come from
            // the tessellated points, so they include the stroke's width.
            Vector2 lo(std::numeric_limits<float>::max(), std::numeric_limits<float>::max());
            Vector2 hi(-std::numeric_limits<float>::max(), -std::numeric_limits<float>::max());
            for (const Vector2& p : wrapper.Points) {
                lo = Vector2::Min(lo, p);
                hi = Vector2::Max(hi, p);
            }
            wrapper.CanvasBounds = Rect::MinMaxRect(lo.x, lo.y, hi.x, hi.y);
        } else {
            wrapper.CanvasBounds.reset();
        }
        return true;
    } else if (const auto* text = dynamic_cast<const TextRenderCommand*>(&command)) {
        const TextRenderParameters parameters = text->GenerateDrawText(target);
        const float fontSize = sizeScale * ConvertSizeToFontSize(parameters.Size);
        // The parameters give the origin in screen coordinates, while the text objects are placed
        // in the container's canvas coordinates.
        const Vector2 origin = target.ConvertScreenToCanvasPosition(parameters.Origin);
        std::vector<std::string> lines;
        std::size_t start = 0;
        // Empty lines are kept: "a\n\nb" gives "a", "" and "b", and an empty text gives one empty
        // line. There is thus at least one entry after a text is drawn.
        while (true) {
            const std::size_t end = parameters.Text.find('\n', start);
            lines.push_back(parameters.Text.substr(start, end == std::string::npos ? end : end - start));
            if (end == std::string::npos) {
                break;
            }
            start = end + 1;
        }
        // Text objects are reused by line index; only those beyond the new line count are
        // destroyed.
        while (wrapper.TextLines.size() > lines.size()) {
            if (engine::TextGraphic* extra = wrapper.TextLines.back().Get()) {
                engine::Destroy(&extra->sceneObject());
            }
            wrapper.TextLines.pop_back();
        }
        Rect bounds = Rect::MinMaxRect(origin.x, origin.y, origin.x, origin.y);
        const math::types::Color colour(parameters.Color.r / 255.0F, parameters.Color.g / 255.0F,
                                        parameters.Color.b / 255.0F, parameters.Color.a / 255.0F);
        for (std::size_t i = 0; i < lines.size(); ++i) {
            engine::TextGraphic* graphic =
                i < wrapper.TextLines.size() ? wrapper.TextLines[i].Get() : nullptr;
            // Null for a line beyond the previous count, but also when the object was destroyed
            // from elsewhere; a replacement then takes the same slot.
            if (graphic == nullptr) {
                engine::SceneObject* object = engine::SceneObject::Create("MarkupText", container);
                graphic = object->AddComponent<engine::TextGraphic>(_fonts);
                graphic->setAlignment(engine::TextAlignment::Left);
                if (i < wrapper.TextLines.size()) {
                    wrapper.TextLines[i] = engine::Ref<engine::TextGraphic>(graphic);
                } else {
                    wrapper.TextLines.emplace_back(graphic);
                }
            }
            graphic->sceneObject().setLayer(container->layer());
            // A text object created while its command is hidden must start hidden too.
            graphic->sceneObject().SetActive(wrapper.Visible);
            graphic->setText(lines[i]);
            graphic->setFontSize(fontSize);
            graphic->setColor(colour);
            // Canvas y grows upwards, so lines step down. In units of `fontSize * kLineSpacing`,
            // the baselines of the first two lines lie 0.8 and 1.8 below the origin, and the
            // bounds reach down to 1 and 2.
            const float baseline = origin.y - fontSize * kLineSpacing * (static_cast<float>(i) + 0.8F);
            graphic->transform().setLocalPosition(Vector3(origin.x, baseline, kTextDepth));
            // An empty line is not measured and adds height but no width to the bounds.
            const float width = lines[i].empty() ? 0.0F : graphic->preferredWidth();
            bounds = Rect::MinMaxRect(
                std::min(bounds.xMin(), origin.x),
                std::min(bounds.yMin(), origin.y - fontSize * kLineSpacing * (i + 1.0F)),
                std::max(bounds.xMax(), origin.x + width), std::max(bounds.yMax(), origin.y));
        }
        wrapper.CanvasBounds = bounds;
        // Text is shown by its own objects, so the stroke mesh is affected only if this wrapper
        // held triangles before.
        const bool had = wrapper.HasImage;
        wrapper.HasImage = false;
        wrapper.Input.clear();
        wrapper.Points.clear();
        wrapper.Triangles.clear();
        return had;
    }
    return false;
}

// The mesh is marked only when strokes changed, since a rebuild raises `_generation` and costs a
// new picture. The screen update is requested in any case, because texts may have changed without
// it.
void VectorRenderer::RequestUpdate(bool strokesChanged) {
    MarkupDrawing* drawing = _drawing.Get();
    if (drawing != nullptr && strokesChanged) {
        drawing->SetVerticesDirty();
    }
    model::render::RenderController::ForceScreenUpdate(
        model::render::RenderController::UpdateType::Responsive);
}

// Places the command directly before `reference`, and so beneath it, or on top of all when there
// is none. A null or already registered command throws before anything is changed.
void VectorRenderer::AddCommand(const RenderCommandPtr& command, const RenderCommandPtr& reference) {
    if (!command) {
        throw base::ArgumentNullError("command");
    }
    if (_commands.contains(command.get())) {
        throw base::ArgumentError("An item with the same key has already been added.");
    }
    CommandWrapper& wrapper = _commands[command.get()];
    auto position = _order.end();
    if (reference) {
        position = std::find(_order.begin(), _order.end(), reference);
        // With an unknown reference the command is still registered and drawn on top before the
        // error is thrown, so a caller that catches it must not add the command again.
        if (position == _order.end()) {
            _order.push_back(command);
            Draw(*command, wrapper);
            RequestUpdate();
            throw base::ArgumentError("The reference command is not registered.");
        }
    }
    _order.insert(position, command);
    Draw(*command, wrapper);
    RequestUpdate();
}

// An unknown command is no error here; only a screen update is requested.
void VectorRenderer::RemoveCommand(const RenderCommandPtr& command) {
    if (const auto it = _commands.find(command.get()); it != _commands.end()) {
        DestroyElements(it->second);
        _commands.erase(it);
        std::erase(_order, command);
    }
    RequestUpdate();
}

// A stroke is hidden by being left out at the next mesh build, a text by switching off its
// objects. An unregistered command is logged and otherwise ignored.
void VectorRenderer::SetCommandVisibility(const RenderCommandPtr& command, bool visible) {
    const auto it = _commands.find(command.get());
    if (it == _commands.end()) {
        core::Logger().LogWarning("RenderCommand is not registered");
        return;
    }
    it->second.Visible = visible;
    for (engine::Ref<engine::TextGraphic>& line : it->second.TextLines) {
        if (engine::TextGraphic* text = line.Get()) {
            text->sceneObject().SetActive(visible);
        }
    }
    RequestUpdate();
}

void VectorRenderer::RemoveAllCommands() {
    // A copy is needed because `RemoveCommand` erases from `_order` while this loop runs.
    const RenderCommandList copy = _order;
    for (const RenderCommandPtr& command : copy) {
        RemoveCommand(command);
    }
}

void VectorRenderer::Redraw() {
    UpdateCanvasMode();
    bool changed = false;
    // One view for all commands: the size scale is worked out once.
    const float sizeScale = _activeTarget ? _activeTarget->CalculateSizeScale() : 1.0F;
    for (const RenderCommandPtr& command : _order) {
        // `Draw` stands on the left so that it runs for each command; with the operands swapped,
        // the first change would stop the rest from being drawn.
        changed = Draw(*command, _commands[command.get()], sizeScale) || changed;
    }
    RequestUpdate(changed);
}

bool VectorRenderer::HasImage(const IRenderCommand* command) const {
    const auto it = _commands.find(command);
    // Visibility plays no part: a hidden stroke with triangles still counts.
    return it != _commands.end() && it->second.HasImage;
}

bool VectorRenderer::HasText(const IRenderCommand* command) const {
    const auto it = _commands.find(command);
    return it != _commands.end() && !it->second.TextLines.empty();
}

std::size_t VectorRenderer::TriangleCount() const {
    std::size_t count = 0;
    for (const auto& [command, wrapper] : _commands) {
        // Three indices make one triangle; hidden commands count as none.
        count += wrapper.Visible ? wrapper.Triangles.size() / 3 : 0;
    }
    return count;
}

// Gives the screen rectangle around the command's canvas bounds, hidden or not. There is none for
// an unregistered command, one without bounds, or while no target is active.
std::optional<Rect> VectorRenderer::CalculateScreenRect(const IRenderCommand* command) const {
    const auto it = _commands.find(command);
    if (it == _commands.end() || !it->second.CanvasBounds || !_activeTarget) {
        return std::nullopt;
    }
    const Rect& canvas = *it->second.CanvasBounds;
    float xMin = std::numeric_limits<float>::max();
    float yMin = std::numeric_limits<float>::max();
    float xMax = -std::numeric_limits<float>::max();
    float yMax = -std::numeric_limits<float>::max();
    // Minimum and maximum are taken over all four converted corners, so the rectangle stays in
    // order even where the conversion flips an axis.
    for (const Vector2& corner :
         {Vector2(canvas.xMin(), canvas.yMin()), Vector2(canvas.xMin(), canvas.yMax()),
          Vector2(canvas.xMax(), canvas.yMax()), Vector2(canvas.xMax(), canvas.yMin())}) {
        const Vector2 screen = _activeTarget->ConvertCanvasToScreenPosition(corner);
        xMin = std::min(xMin, screen.x);
        yMin = std::min(yMin, screen.y);
        xMax = std::max(xMax, screen.x);
        yMax = std::max(yMax, screen.y);
    }
    return Rect::MinMaxRect(xMin, yMin, xMax, yMax);
}

bool VectorRenderer::Raycast(const IRenderCommand* command, const Vector2& screenPosition,
                             const ITarget& target) const {
    // The position is converted by `target`, but the bounds and triangles were built with the
    // active target, so both must use the same canvas coordinates for the answer to mean anything.
    return RaycastCanvas(command, target.ConvertScreenToCanvasPosition(screenPosition));
}

// The canvas maps to the screen without turning, so the screen rectangle's test is the canvas bounds'.
bool VectorRenderer::RaycastCanvas(const IRenderCommand* command, const Vector2& canvas) const {
    const auto it = _commands.find(command);
    if (it == _commands.end() || !it->second.CanvasBounds || !_activeTarget) {
        return false;
    }
    const CommandWrapper& wrapper = it->second;
    const Rect& bounds = *wrapper.CanvasBounds;
    // Cheap rejection before the triangles are walked; a point exactly on an edge of the bounds
    // counts as inside.
    if (canvas.x < bounds.xMin() || canvas.x > bounds.xMax() || canvas.y < bounds.yMin() ||
        canvas.y > bounds.yMax()) {
        return false;
    }
    // A stroke is hit only on its triangles: the middle of a drawn circle lies within the bounds
    // but is a miss.
    if (wrapper.HasImage) {
        for (std::size_t i = 0; i + 2 < wrapper.Triangles.size(); i += 3) {
            if (math::TriangleContains(wrapper.Points[static_cast<std::size_t>(wrapper.Triangles[i])],
                                       wrapper.Points[static_cast<std::size_t>(wrapper.Triangles[i + 1])],
                                       wrapper.Points[static_cast<std::size_t>(wrapper.Triangles[i + 2])],
                                       canvas)) {
                return true;
            }
        }
        return false;
    }
    // A text is hit anywhere within its bounds, including the gaps between letters and the blank
    // end of a short line.
    return !wrapper.TextLines.empty();
}

}  // namespace qzr::annotations
