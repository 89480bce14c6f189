#pragma once

// The drawings of a 3D comment: free-hand strokes and straight lines drawn over the 3D view while the
// camera stands at the comment's viewpoint. A drawing keeps, for every drawn screen point, the direction
// of the camera ray through it, so it falls on the same places of the picture whenever the camera is back
// at that viewpoint; it is shown only then, and only while its comment is selected.
//
// The controller keeps the active comment (the selected one, while the camera is at its viewpoint), the
// draw mode and the style of new drawings, and builds drawings from pointer drags through its draw
// handlers. The window's label layer draws the active comment's drawings and catches the pointer while
// a draw mode is on.

#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "annotations/comments/Comment.h"
#include "core/json/OrderedJsonFwd.h"
#include "engine/scene/Component.h"
#include "math/types/Color32.h"
#include "math/types/Vector2.h"
#include "math/types/Vector3.h"

namespace qzr::core {
class GuiStateHandler;
}
namespace qzr::interaction {
class IMainCameraInterface;
}

namespace qzr::annotations {

class CommentManager;

namespace Comments::Markup {

enum class MarkupMode : std::int32_t { None = 0, DrawLine = 1, DrawFreeHand = 2 };

class IDrawCommand {
public:
    virtual ~IDrawCommand() = default;
    virtual math::types::Color32 LineColor() const = 0;
    virtual std::optional<math::types::Color32> OutlineColor() const = 0;
    virtual float LineWidth() const = 0;
    // For every point: cameraPosition + point × offset.
    virtual std::vector<math::types::Vector3> GenerateDrawLine(const math::types::Vector3& cameraPosition,
                                                               float offset) const = 0;
    virtual core::OrderedJson ToDictionary() const = 0;
};

class LineDrawCommand final : public IDrawCommand {
public:
    static constexpr const char* TypeIdentifier = "Line";

    LineDrawCommand(std::shared_ptr<std::vector<math::types::Vector3>> points, math::types::Color32 lineColor,
                    std::optional<math::types::Color32> outlineColor, float lineWidth);

    const std::vector<math::types::Vector3>& Points() const { return *_points; }
    math::types::Color32 LineColor() const override { return _lineColor; }
    std::optional<math::types::Color32> OutlineColor() const override { return _outlineColor; }
    float LineWidth() const override { return _lineWidth; }
    std::vector<math::types::Vector3> GenerateDrawLine(const math::types::Vector3& cameraPosition,
                                                       float offset) const override;
    // {"CommandType", "LineColor", "LineWidth", ["OutlineColor"], "Vertices"}; vertices in engineering axes.
    core::OrderedJson ToDictionary() const override;
    // None (logged as an error) when the dictionary cannot be read or holds no vertices.
    static std::shared_ptr<LineDrawCommand> FromDictionary(const core::OrderedJson& dictionary);

private:
    std::shared_ptr<std::vector<math::types::Vector3>> _points;
    math::types::Color32 _lineColor;
    std::optional<math::types::Color32> _outlineColor;
    float _lineWidth = 0.0F;
};

class MarkupController;

class IDrawHandler {
public:
    virtual ~IDrawHandler() = default;
    virtual std::shared_ptr<IDrawCommand> GetPreviewMarkup() const = 0;
    virtual std::shared_ptr<IDrawCommand> GetMarkup() const = 0;
    virtual void HandleBeginDrag(const math::types::Vector2& position) = 0;
    virtual void HandleDrag(const math::types::Vector2& position) = 0;
    virtual void HandleEndDrag(const math::types::Vector2& position) = 0;
};

class BaseDrawHandler {
public:
    explicit BaseDrawHandler(MarkupController& controller) : _markupController(controller) {}
    virtual ~BaseDrawHandler() = default;
    virtual void ModifyUpdatedPoints(std::vector<math::types::Vector3>& points, bool finalUpdate) const;
    // Less than 0.4 degrees apart.
    static bool ArePointsEqual(const math::types::Vector3& a, const math::types::Vector3& b);
    math::types::Vector3 GetRayDirection(const math::types::Vector2& screenPosition) const;

protected:
    MarkupController& _markupController;
};

class FreeHandDrawHandler : public BaseDrawHandler, public IDrawHandler {
public:
    using BaseDrawHandler::BaseDrawHandler;
    // Thins a stroke: of the last three points the middle one goes when it equals the one before it (or,
    // on the final update, the one after it).
    void ModifyUpdatedPoints(std::vector<math::types::Vector3>& points, bool finalUpdate) const override;
    std::shared_ptr<IDrawCommand> GetPreviewMarkup() const override;
    std::shared_ptr<IDrawCommand> GetMarkup() const override;
    void HandleBeginDrag(const math::types::Vector2& position) override;
    void HandleDrag(const math::types::Vector2& position) override;
    void HandleEndDrag(const math::types::Vector2& position) override;

    const std::vector<math::types::Vector3>& Points() const { return *_points; }

protected:
    std::shared_ptr<IDrawCommand> Command() const;

    std::shared_ptr<std::vector<math::types::Vector3>> _points =
        std::make_shared<std::vector<math::types::Vector3>>();
    bool _pointsFinalized = false;
};

class LineDrawHandler final : public FreeHandDrawHandler {
public:
    using FreeHandDrawHandler::FreeHandDrawHandler;
    // Keeps the first and the last point; a last point equal to the first goes.
    void ModifyUpdatedPoints(std::vector<math::types::Vector3>& points, bool finalUpdate) const override;
};

class MarkupController final : public engine::Component {
public:
    // Draws the comments of `comments`; the draw mode goes to `state`.
    MarkupController(std::weak_ptr<CommentManager> comments, core::GuiStateHandler* state);
    ~MarkupController() override;

    // The comment whose drawings are shown, or null.
    const CommentPtr& ActiveComment() const { return _activeComment; }
    MarkupMode DrawMode() const { return _drawMode; }
    // A mode other than None becomes None without an active comment; a mode outside the enumeration is
    // an ArgumentOutOfRangeError and leaves None.
    void SetMarkupDrawMode(MarkupMode mode);
    void ClearMarkup();
    void UpdateFromSelection();
    // The camera is more than 0.01 from the comment's view position or 0.1 degree from its rotation.
    bool CameraHasMovedFromComment(const Comment& comment) const;
    // The main camera of the comments' manager, which the drawings are seen through (none while none).
    const interaction::IMainCameraInterface* MainCamera() const;

    // Input by pointer id: a drag builds a drawing of the current mode.
    void HandleBeginDrag(int pointerId, const math::types::Vector2& position);
    void HandleDrag(int pointerId, const math::types::Vector2& position);
    void HandleEndDrag(int pointerId, const math::types::Vector2& position);

    // What is drawn now: the active comment's drawings and the previews of drags in progress.
    std::vector<std::shared_ptr<IDrawCommand>> ShownCommands() const;
    // Grows whenever what is drawn changes.
    std::uint64_t Revision() const { return _revision; }

    math::types::Color32 LineColor{255, 0, 0, 255};
    std::optional<math::types::Color32> OutlineColor = math::types::Color32{0, 0, 0, 255};
    float LineWidth = 2.0F;

protected:
    void Awake() override;
    void Update() override;

private:
    CommentManager* Manager() const;

    std::weak_ptr<CommentManager> _comments;
    core::GuiStateHandler* _state;
    CommentPtr _activeComment;
    MarkupMode _drawMode = MarkupMode::None;
    std::unordered_map<int, std::unique_ptr<IDrawHandler>> _activeDrawHandlers;
    std::uint64_t _revision = 0;
};

}  // namespace Comments::Markup
}  // namespace qzr::annotations
