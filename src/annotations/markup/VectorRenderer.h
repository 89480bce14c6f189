#pragma once

// Draws the commands of the open markup into its drawing container, through the active target: lines as
// tessellated strokes (straight segments, round caps and joins, the width of their size), gathered in
// drawing order into one mesh so that the GPU draws a whole markup in one call; texts as text elements
// above them. Whenever the target moves its view, the render resolution changes or another target
// becomes active, every command is drawn again from its target coordinates; a stroke whose canvas points,
// width and colour come out as before keeps its triangles. A drawing that lies on the screen is drawn
// into a picture of its own once and shown from it until a stroke or the view changes, so that frames
// cost the same however many strokes the markup holds. The renderer also answers which command lies
// under a screen point and which screen rectangle a command covers.

#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "annotations/markup/ITarget.h"
#include "annotations/markup/Style.h"
#include "core/messages/Event.h"
#include "engine/scene/Ref.h"
#include "math/types/Color32.h"
#include "math/types/Rect.h"
#include "math/types/Vector2.h"

namespace qzr::engine {
class FontLibrary;
class SceneObject;
class TextGraphic;
}  // namespace qzr::engine

namespace qzr::annotations {

class MarkupDrawing;

class VectorRenderer {
public:
    static constexpr float _fontRenderSizeScale = 2.8F;
    static constexpr float _eraserSizeScale = 10.0F;

    // Draws under `container`; texts take their faces from `fonts`, which outlive the renderer.
    VectorRenderer(engine::SceneObject& container, engine::FontLibrary& fonts);
    ~VectorRenderer();
    VectorRenderer(const VectorRenderer&) = delete;
    VectorRenderer& operator=(const VectorRenderer&) = delete;

    const TargetPtr& ActiveTarget() const { return _activeTarget; }
    void SetActiveTarget(TargetPtr target);

    // Registers and draws a command, directly beneath `insertIndexReferenceCommand` when one is given
    // (else on top). A command is registered once (ArgumentError for a second time).
    void AddCommand(const RenderCommandPtr& command,
                    const RenderCommandPtr& insertIndexReferenceCommand = nullptr);
    void RemoveCommand(const RenderCommandPtr& command);
    void SetCommandVisibility(const RenderCommandPtr& command, bool visible);
    void RemoveAllCommands();
    void Redraw();
    // Whether a drawing on the screen is shown from its kept picture (on unless turned off); off, every
    // stroke is drawn in every frame.
    bool keepsScreenPicture() const { return _keepScreenPicture; }
    void setKeepScreenPicture(bool value);

    bool Raycast(const IRenderCommand* command, const math::types::Vector2& screenPosition,
                 const ITarget& target) const;
    // The same test for a point already in canvas positions (the target's conversion done once for many
    // commands).
    bool RaycastCanvas(const IRenderCommand* command, const math::types::Vector2& canvasPosition) const;
    std::optional<math::types::Rect> CalculateScreenRect(const IRenderCommand* command) const;

    static float ConvertLineSizeToRenderSize(std::int32_t size);
    static float ConvertSizeToFontSize(std::int32_t size);
    static float ConvertSizeToEraserSize(std::int32_t size);

    // What is drawn, for the window and tests: registered commands in drawing order, and the triangles
    // of the drawing mesh.
    const RenderCommandList& Commands() const { return _order; }
    bool IsRegistered(const IRenderCommand* command) const { return _commands.contains(command); }
    bool HasImage(const IRenderCommand* command) const;
    bool HasText(const IRenderCommand* command) const;
    std::size_t TriangleCount() const;
    engine::SceneObject* Container() const { return _targetContainer.Get(); }

private:
    friend class MarkupDrawing;

    struct CommandWrapper {
        // What the stroke was tessellated from: its canvas points, half width and closing.
        std::vector<math::types::Vector2> Input;
        float HalfWidth = 0.0F;
        bool Closed = false;
        // The stroke in canvas positions, or none for a text.
        std::vector<math::types::Vector2> Points;
        std::vector<std::int32_t> Triangles;
        math::types::Color32 Color;
        std::optional<math::types::Rect> CanvasBounds;
        std::vector<engine::Ref<engine::TextGraphic>> TextLines;
        bool HasImage = false;
        bool Visible = true;
    };

    // Whether the stroke's triangles changed (texts are placed again every time).
    bool Draw(const IRenderCommand& command, CommandWrapper& wrapper);
    bool Draw(const IRenderCommand& command, CommandWrapper& wrapper, float sizeScale);
    void DestroyElements(CommandWrapper& wrapper);
    void UpdateCanvasMode();
    void RequestUpdate(bool strokesChanged = true);

    engine::FontLibrary& _fonts;
    std::unordered_map<const IRenderCommand*, CommandWrapper> _commands;
    RenderCommandList _order;
    engine::Ref<engine::SceneObject> _targetContainer;
    engine::Ref<MarkupDrawing> _drawing;
    TargetPtr _activeTarget;
    std::optional<core::Event<>::Token> _redrawToken;
    std::optional<core::Event<>::Token> _resolutionToken;
    bool _keepScreenPicture = true;
    // The canvas positions of the stroke being drawn, reused from stroke to stroke.
    std::vector<math::types::Vector2> _canvasScratch;
};

}  // namespace qzr::annotations
