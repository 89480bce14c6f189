#include "annotations/markup/VectorRenderer.h"

#include <algorithm>
#include <limits>
#include <mutex>

#include "annotations/markup/RenderCommands.h"
#include "base/Errors.h"
#include "core/logging/IDebugLogger.h"
#include "engine/render/Material.h"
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

constexpr const char* kVectorVertex = R"(
layout(location = 0) in vec3 inPosition;
layout(location = 2) in vec4 inColor;
uniform mat4 _ObjectToWorld;
uniform mat4 _MatrixVP;
out vec4 vertexColor;
void main() {
    vertexColor = inColor;
    gl_Position = _MatrixVP * (_ObjectToWorld * vec4(inPosition, 1.0));
}
)";

constexpr const char* kVectorFragment = R"(
in vec4 vertexColor;
uniform vec4 _Color;
out vec4 fragColor;
void main() { fragColor = vertexColor * _Color; }
)";

// The material every markup stroke draws with: the vertex colour blended over the view, never hidden by
// what the view drew before.
const std::shared_ptr<engine::Material>& VectorMaterial() {
    static std::once_flag registered;
    std::call_once(registered, [] {
        engine::RenderState state;
        state.cull = engine::CullMode::Off;
        state.blend = true;
        state.depthWrite = false;
        state.depthTest = engine::CompareFunction::Always;
        auto shader = engine::ShaderLibrary::Register(kVectorShader, kVectorVertex, kVectorFragment, state,
                                                      engine::Shader::kTransparentQueue);
        shader->defaults().SetColor("_Color", math::types::Color::white);
    });
    static const std::shared_ptr<engine::Material> material =
        std::make_shared<engine::Material>(kVectorShader);
    return material;
}

// Text lines are spaced as the sheet export spaces them; the first baseline lies 0.8 lines below the
// origin.
constexpr float kLineSpacing = TextRenderCommand::_uiToSvgTextSizeFactor;

// Texts lie a hair in front of the strokes, so that they are drawn over them.
constexpr float kTextDepth = -0.01F;

}  // namespace

// The strokes of one renderer, in drawing order, as one mesh.
class MarkupDrawing final : public engine::MeshGraphic {
public:
    VectorRenderer* Owner = nullptr;

protected:
    void OnPopulateMesh(engine::VertexHelper& vh) override {
        if (Owner == nullptr) {
            return;
        }
        for (const RenderCommandPtr& command : Owner->_order) {
            const auto it = Owner->_commands.find(command.get());
            if (it == Owner->_commands.end() || !it->second.Visible || !it->second.HasImage) {
                continue;
            }
            const VectorRenderer::CommandWrapper& wrapper = it->second;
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

VectorRenderer::VectorRenderer(engine::SceneObject& container) : _targetContainer(&container) {
    engine::SceneObject* object = engine::SceneObject::Create("MarkupStrokes", &container);
    object->setLayer(container.layer());
    MarkupDrawing* drawing = object->AddComponent<MarkupDrawing>();
    drawing->Owner = this;
    drawing->setSharedMaterial(VectorMaterial());
    _drawing = engine::Ref<MarkupDrawing>(drawing);
    _resolutionToken = model::render::RenderController::OnResolutionChanged().Subscribe([this] { Redraw(); });
}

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
        drawing->Owner = nullptr;
        engine::Destroy(&drawing->sceneObject());
    }
}

float VectorRenderer::ConvertLineSizeToRenderSize(std::int32_t size) {
    return ::qzr::annotations::ConvertLineSizeToRenderSize(size);
}

float VectorRenderer::ConvertSizeToFontSize(std::int32_t size) {
    return ::qzr::annotations::ConvertSizeToFontSize(size);
}

float VectorRenderer::ConvertSizeToEraserSize(std::int32_t size) {
    return ::qzr::annotations::ConvertSizeToEraserSize(size);
}

void VectorRenderer::SetActiveTarget(TargetPtr target) {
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

void VectorRenderer::DestroyElements(CommandWrapper& wrapper) {
    for (engine::Ref<engine::TextGraphic>& line : wrapper.TextLines) {
        if (engine::TextGraphic* text = line.Get()) {
            engine::Destroy(&text->sceneObject());
        }
    }
    wrapper.TextLines.clear();
    wrapper.Points.clear();
    wrapper.Triangles.clear();
    wrapper.CanvasBounds.reset();
    wrapper.HasImage = false;
}

void VectorRenderer::Draw(const IRenderCommand& command, CommandWrapper& wrapper) {
    engine::SceneObject* container = _targetContainer.Get();
    if (!_activeTarget || container == nullptr) {
        DestroyElements(wrapper);
        return;
    }
    const ITarget& target = *_activeTarget;
    const float sizeScale = target.CalculateSizeScale();
    if (const auto* line = dynamic_cast<const LineRenderCommand*>(&command)) {
        const LineRenderParameters parameters = line->GenerateDrawLine(target);
        std::vector<Vector2> canvas;
        canvas.reserve(parameters.Points.size());
        for (const Vector2& point : parameters.Points) {
            canvas.push_back(target.ConvertScreenToCanvasPosition(point));
        }
        const float halfWidth = ConvertLineSizeToRenderSize(parameters.Size) * 0.5F * sizeScale;
        math::StrokeMesh mesh =
            math::TessellateStroke(canvas, halfWidth, parameters.ClosedLoop, parameters.LineColor.a < 255);
        wrapper.Points = std::move(mesh.Points);
        wrapper.Triangles = std::move(mesh.Triangles);
        wrapper.Color = parameters.LineColor;
        wrapper.HasImage = !wrapper.Triangles.empty();
        if (wrapper.HasImage) {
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
    } else if (const auto* text = dynamic_cast<const TextRenderCommand*>(&command)) {
        const TextRenderParameters parameters = text->GenerateDrawText(target);
        const float fontSize = sizeScale * ConvertSizeToFontSize(parameters.Size);
        const Vector2 origin = target.ConvertScreenToCanvasPosition(parameters.Origin);
        std::vector<std::string> lines;
        std::size_t start = 0;
        while (true) {
            const std::size_t end = parameters.Text.find('\n', start);
            lines.push_back(parameters.Text.substr(start, end == std::string::npos ? end : end - start));
            if (end == std::string::npos) {
                break;
            }
            start = end + 1;
        }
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
            if (graphic == nullptr) {
                engine::SceneObject* object = engine::SceneObject::Create("MarkupText", container);
                graphic = object->AddComponent<engine::TextGraphic>();
                graphic->setAlignment(engine::TextAlignment::Left);
                if (i < wrapper.TextLines.size()) {
                    wrapper.TextLines[i] = engine::Ref<engine::TextGraphic>(graphic);
                } else {
                    wrapper.TextLines.emplace_back(graphic);
                }
            }
            graphic->sceneObject().setLayer(container->layer());
            graphic->sceneObject().SetActive(wrapper.Visible);
            graphic->setText(lines[i]);
            graphic->setFontSize(fontSize);
            graphic->setColor(colour);
            const float baseline = origin.y - fontSize * kLineSpacing * (static_cast<float>(i) + 0.8F);
            graphic->transform().setLocalPosition(Vector3(origin.x, baseline, kTextDepth));
            const float width = lines[i].empty() ? 0.0F : graphic->preferredWidth();
            bounds = Rect::MinMaxRect(
                std::min(bounds.xMin(), origin.x),
                std::min(bounds.yMin(), origin.y - fontSize * kLineSpacing * (i + 1.0F)),
                std::max(bounds.xMax(), origin.x + width), std::max(bounds.yMax(), origin.y));
        }
        wrapper.CanvasBounds = bounds;
        wrapper.HasImage = false;
        wrapper.Points.clear();
        wrapper.Triangles.clear();
    }
}

void VectorRenderer::RequestUpdate() {
    if (MarkupDrawing* drawing = _drawing.Get()) {
        drawing->SetVerticesDirty();
    }
    model::render::RenderController::ForceScreenUpdate(
        model::render::RenderController::UpdateType::Responsive);
}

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

void VectorRenderer::RemoveCommand(const RenderCommandPtr& command) {
    if (const auto it = _commands.find(command.get()); it != _commands.end()) {
        DestroyElements(it->second);
        _commands.erase(it);
        std::erase(_order, command);
    }
    RequestUpdate();
}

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
    const RenderCommandList copy = _order;
    for (const RenderCommandPtr& command : copy) {
        RemoveCommand(command);
    }
}

void VectorRenderer::Redraw() {
    UpdateCanvasMode();
    for (const RenderCommandPtr& command : _order) {
        Draw(*command, _commands[command.get()]);
    }
    RequestUpdate();
}

bool VectorRenderer::HasImage(const IRenderCommand* command) const {
    const auto it = _commands.find(command);
    return it != _commands.end() && it->second.HasImage;
}

bool VectorRenderer::HasText(const IRenderCommand* command) const {
    const auto it = _commands.find(command);
    return it != _commands.end() && !it->second.TextLines.empty();
}

std::size_t VectorRenderer::TriangleCount() const {
    std::size_t count = 0;
    for (const auto& [command, wrapper] : _commands) {
        count += wrapper.Visible ? wrapper.Triangles.size() / 3 : 0;
    }
    return count;
}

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
    if (canvas.x < bounds.xMin() || canvas.x > bounds.xMax() || canvas.y < bounds.yMin() ||
        canvas.y > bounds.yMax()) {
        return false;
    }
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
    return !wrapper.TextLines.empty();
}

}  // namespace qzr::annotations
