#pragma once

// The draw handlers turn the pointer strokes of one draw mode into changes of the open drawing. The
// markup controller makes one handler per selected mode and feeds it the events of the current stroke;
// the handler answers through two queues: preview changes (what to show or hide while the stroke goes on)
// and changes (what to add to or take from the drawing when it ends). Handlers measure in screen pixels
// what the user sees and store target coordinates, so a drawing stays on its view.

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "annotations/markup/RenderCommands.h"
#include "annotations/markup/Style.h"
#include "math/types/Color32.h"
#include "math/types/Vector2.h"
#include "math/types/Vector3.h"

namespace qzr::annotations {

class MarkupController;

// One pointer event over the drawing, in screen pixels (origin bottom left).
struct PointerEventData {
    math::types::Vector2 position;
    math::types::Vector2 pressPosition;
    std::int32_t pointerId = 0;
    // 0: the left (primary) button.
    std::int32_t button = 0;
};

enum class HandlerModificationType : std::int32_t { Create = 0, Remove = 1 };
enum class HandlerPreviewModificationType : std::int32_t { Create = 0, Remove = 1, Clear = 2 };

struct HandlerModification {
    RenderCommandPtr RenderCommand;
    RenderCommandPtr InsertIndexReferenceCommand;
    HandlerModificationType ModificationType = HandlerModificationType::Create;
};

struct HandlerPreviewModification {
    RenderCommandPtr RenderCommand;
    HandlerPreviewModificationType ModificationType = HandlerPreviewModificationType::Create;
};

class IDrawHandler {
public:
    virtual ~IDrawHandler() = default;
    virtual bool TryGetNextChange(RenderCommandPtr& command, RenderCommandPtr& insertIndexReferenceCommand,
                                  HandlerModificationType& changeType) = 0;
    virtual bool TryGetNextPreviewChange(RenderCommandPtr& command,
                                         HandlerPreviewModificationType& changeType) = 0;
    virtual void HandleBeginDraw(const PointerEventData& event) = 0;
    virtual void HandleDraw(const PointerEventData& event) = 0;
    virtual void HandleEndDraw(const PointerEventData& event) = 0;
};

class BaseDrawHandler : public IDrawHandler {
public:
    explicit BaseDrawHandler(MarkupController& controller) : _markupController(controller) {}

    bool TryGetNextChange(RenderCommandPtr& command, RenderCommandPtr& insertIndexReferenceCommand,
                          HandlerModificationType& changeType) override;
    bool TryGetNextPreviewChange(RenderCommandPtr& command,
                                 HandlerPreviewModificationType& changeType) override;
    void HandleBeginDraw(const PointerEventData& event) override;
    void HandleDraw(const PointerEventData& event) override;
    void HandleEndDraw(const PointerEventData& event) override;

    ITarget& Target() const;
    // Less than 5 screen pixels apart.
    bool ArePointsEqual(const math::types::Vector3& a, const math::types::Vector3& b) const;

protected:
    virtual void HandleNextPoint(const math::types::Vector2& position, bool finalUpdate) = 0;
    virtual void CleanupAfterMarkupChanges() {}
    virtual void UpdateMarkupChanges(bool finalUpdate) = 0;

    void AddModification(RenderCommandPtr command, RenderCommandPtr reference, HandlerModificationType type);
    void AddPreviewCommand(RenderCommandPtr command);
    void AddPreviewRemovedCommands(RenderCommandPtr command);
    void ClearPreviewCommands();
    const Style& ActiveStyle() const;

    MarkupController& _markupController;
    std::deque<HandlerModification> _modifications;
    std::deque<HandlerPreviewModification> _previewChanges;
};

class PointDrawHandler : public BaseDrawHandler {
public:
    using BaseDrawHandler::BaseDrawHandler;
    const std::vector<math::types::Vector3>& Points() const { return _points; }

protected:
    void HandleNextPoint(const math::types::Vector2& position, bool finalUpdate) override;
    void CleanupAfterMarkupChanges() override { _points.clear(); }
    virtual void ModifyUpdatedPoints(std::vector<math::types::Vector3>& points, bool finalUpdate) = 0;
    void KeepOnlyFirstAndLastPoint(std::vector<math::types::Vector3>& points) const;
    void RemoveLastEqualPoint(std::vector<math::types::Vector3>& points) const;
    // A preview while the stroke goes on, the change at its end.
    void QueueLine(RenderCommandPtr line, bool finalUpdate);

    std::vector<math::types::Vector3> _points;
};

class FreeHandDrawHandler : public PointDrawHandler {
public:
    using PointDrawHandler::PointDrawHandler;

protected:
    void ModifyUpdatedPoints(std::vector<math::types::Vector3>& points, bool finalUpdate) override;
    void UpdateMarkupChanges(bool finalUpdate) override;
};

class LineDrawHandler : public FreeHandDrawHandler {
public:
    using FreeHandDrawHandler::FreeHandDrawHandler;

protected:
    void ModifyUpdatedPoints(std::vector<math::types::Vector3>& points, bool finalUpdate) override;
};

class OrthogonalLineDrawHandler final : public LineDrawHandler {
public:
    using LineDrawHandler::LineDrawHandler;

protected:
    void ModifyUpdatedPoints(std::vector<math::types::Vector3>& points, bool finalUpdate) override;
};

class RectangleDrawHandler : public PointDrawHandler {
public:
    using PointDrawHandler::PointDrawHandler;

protected:
    void ModifyUpdatedPoints(std::vector<math::types::Vector3>& points, bool) override {
        KeepOnlyFirstAndLastPoint(points);
    }
    void UpdateMarkupChanges(bool finalUpdate) override;
};

class OvalDrawHandler final : public RectangleDrawHandler {
public:
    static constexpr int _lineSegmentCount = 60;
    using RectangleDrawHandler::RectangleDrawHandler;

protected:
    void UpdateMarkupChanges(bool finalUpdate) override;
};

// The text entry window of the text tool: shown in the drawing over the view, it calls back with the final
// text when it loses the keyboard focus, and follows the view through the two functions.
struct TextEditWindow {
    using FinishCallback = std::function<void(const std::string& text)>;
    using Opener = std::function<void(const std::string& initialValue, FinishCallback finish,
                                      math::types::Color32 color, std::function<float()> fontSize,
                                      std::function<math::types::Vector2()> screenPosition)>;
    // The window's own opener; without one the text tool does nothing.
    static void SetOpener(Opener opener);
    static void Show(const std::string& initialValue, FinishCallback finish, math::types::Color32 color,
                     std::function<float()> fontSize, std::function<math::types::Vector2()> screenPosition);
};

class TextDrawHandler final : public BaseDrawHandler {
public:
    explicit TextDrawHandler(MarkupController& controller);
    ~TextDrawHandler() override;

protected:
    void HandleNextPoint(const math::types::Vector2& position, bool finalUpdate) override;
    void UpdateMarkupChanges(bool) override {}

private:
    // Outlives the handler while the window is open: a finished entry of a gone handler does nothing.
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

class MoveDrawHandler final : public BaseDrawHandler {
public:
    using BaseDrawHandler::BaseDrawHandler;

protected:
    void HandleNextPoint(const math::types::Vector2& position, bool finalUpdate) override;
    void UpdateMarkupChanges(bool finalUpdate) override;
    void CleanupAfterMarkupChanges() override;

private:
    RenderCommandPtr _movedCommand;
    RenderCommandPtr _command;
    std::optional<math::types::Vector2> _startPosition;
};

class EraserDrawHandler final : public BaseDrawHandler {
public:
    using BaseDrawHandler::BaseDrawHandler;
    float EraseWidth() const;

protected:
    void HandleNextPoint(const math::types::Vector2& position, bool finalUpdate) override;
    void UpdateMarkupChanges(bool finalUpdate) override;
    void CleanupAfterMarkupChanges() override;

private:
    struct RenderCommandReplacement {
        RenderCommandPtr Source;
        RenderCommandPtr Replacement;
    };

    RenderCommandList _eraserCircle;
    // Each current piece with the working-copy command it was cut from, in the order they were cut.
    std::vector<std::pair<RenderCommandPtr, RenderCommandPtr>> _splittedCommands;
    RenderCommandList _touchedCommands;
    RenderCommandList _pendingCommandsToRemove;
    std::vector<RenderCommandReplacement> _pendingCommandsToAdd;
};

// The 60 screen points of the ellipse inscribed in the rectangle from `a` to `b`.
std::vector<math::types::Vector2> EllipsePoints(const math::types::Vector2& a, const math::types::Vector2& b);

}  // namespace qzr::annotations
