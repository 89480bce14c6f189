/*
 * Turns pointer drags into queued changes of a markup. The base passes each press, drag and
 * release first to HandleNextPoint, which updates the handler's own state, and then to
 * UpdateMarkupChanges, which queues what follows from it. During the drag the results go to the
 * preview queue, on release to the modification queue, and the TryGetNext methods drain both.
 * Points are kept in target coordinates but compared and shaped on the screen. Text changes are
 * queued later, when the edit window calls back.
 */
#include "annotations/markup/DrawHandlers.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "annotations/markup/Markup.h"
#include "annotations/markup/MarkupController.h"
#include "base/Errors.h"
#include "model/render/RenderController.h"

namespace qzr::annotations {

using math::types::Vector2;
using math::types::Vector3;

namespace {

// One opener for the whole process, built on first use so that SetOpener works at whatever point
// of start-up it is called.
TextEditWindow::Opener& TheOpener() {
    static TextEditWindow::Opener opener;
    return opener;
}

// An empty text is blank too. Plain comparison also takes the negative chars that UTF-8 text can
// hold, which std::isspace does not.
bool IsBlank(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); });
}

}  // namespace

// The corners may come in any order. The points lie 6 degrees apart, so a full turn takes 60. For
// (10, 40) and (30, 20) the centre is (20, 30) and both radii are 10; i = 0 gives (30, 30) and i =
// 15, at 90 degrees, gives (20, 40).
std::vector<Vector2> EllipsePoints(const Vector2& a, const Vector2& b) {
    const Vector2 lo = Vector2::Min(a, b);
    const Vector2 hi = Vector2::Max(a, b);
    const Vector2 centre = (lo + hi) * 0.5F;
    const float rx = (hi.x - lo.x) / 2.0F;
    const float ry = (hi.y - lo.y) / 2.0F;
    std::vector<Vector2> points;
    points.reserve(OvalDrawHandler::_lineSegmentCount);
    for (int i = 0; i < OvalDrawHandler::_lineSegmentCount; ++i) {
        const double angle = i * 6.0 * std::numbers::pi / 180.0;
        points.emplace_back(centre.x + rx * static_cast<float>(std::cos(angle)),
                            centre.y + ry * static_cast<float>(std::sin(angle)));
    }
    return points;
}

// ---- The base ---------------------------------------------------------------------------------------

ITarget& BaseDrawHandler::Target() const {
    // Looked up anew on each call, so it follows a change of the active markup. There must be an
    // active markup with a target.
    return *_markupController.ActiveMarkup()->Target();
}

const Style& BaseDrawHandler::ActiveStyle() const {
    return _markupController.ActiveStyle();
}

// Measured on the screen, whatever the zoom: (0, 0) and (3, 3) are about 4.2 apart and equal, (0,
// 0) and (3, 4) are exactly 5 apart and not.
bool BaseDrawHandler::ArePointsEqual(const Vector3& a, const Vector3& b) const {
    const ITarget& target = Target();
    return Vector2::Distance(target.ConvertTargetToScreenCoordinate(a),
                             target.ConvertTargetToScreenCoordinate(b)) < 5.0F;
}

// Hands out changes oldest first, which keeps a Create that names a reference ahead of the Remove
// of that reference. On an empty queue `changeType` is left as it was.
bool BaseDrawHandler::TryGetNextChange(RenderCommandPtr& command, RenderCommandPtr& reference,
                                       HandlerModificationType& changeType) {
    if (_modifications.empty()) {
        command = nullptr;
        reference = nullptr;
        return false;
    }
    const HandlerModification next = std::move(_modifications.front());
    _modifications.pop_front();
    command = next.RenderCommand;
    reference = next.InsertIndexReferenceCommand;
    changeType = next.ModificationType;
    return true;
}

// A Clear entry comes with a null command and still returns true, so loop on the return value and
// not on `command`.
bool BaseDrawHandler::TryGetNextPreviewChange(RenderCommandPtr& command,
                                              HandlerPreviewModificationType& changeType) {
    if (_previewChanges.empty()) {
        command = nullptr;
        return false;
    }
    const HandlerPreviewModification next = std::move(_previewChanges.front());
    _previewChanges.pop_front();
    command = next.RenderCommand;
    changeType = next.ModificationType;
    return true;
}

void BaseDrawHandler::HandleBeginDraw(const PointerEventData& event) {
    HandleNextPoint(event.pressPosition, false);
    UpdateMarkupChanges(false);
}

void BaseDrawHandler::HandleDraw(const PointerEventData& event) {
    HandleNextPoint(event.position, false);
    UpdateMarkupChanges(false);
}

void BaseDrawHandler::HandleEndDraw(const PointerEventData& event) {
    HandleNextPoint(event.position, true);
    UpdateMarkupChanges(true);
    CleanupAfterMarkupChanges();
}

void BaseDrawHandler::AddModification(RenderCommandPtr command, RenderCommandPtr reference,
                                      HandlerModificationType type) {
    _modifications.push_back({std::move(command), std::move(reference), type});
}

void BaseDrawHandler::AddPreviewCommand(RenderCommandPtr command) {
    _previewChanges.push_back({std::move(command), HandlerPreviewModificationType::Create});
}

void BaseDrawHandler::AddPreviewRemovedCommands(RenderCommandPtr command) {
    _previewChanges.push_back({std::move(command), HandlerPreviewModificationType::Remove});
}

// Drops entries not yet fetched and queues a Clear for those already handed out. The
// UpdateMarkupChanges methods here call it first, so each preview is complete in itself and not a
// difference from the last.
void BaseDrawHandler::ClearPreviewCommands() {
    _previewChanges.clear();
    _previewChanges.push_back({nullptr, HandlerPreviewModificationType::Clear});
}

// ---- Point strokes ----------------------------------------------------------------------------------

void PointDrawHandler::HandleNextPoint(const Vector2& position, bool finalUpdate) {
    _points.push_back(Target().ConvertScreenToTargetCoordinate(position));
    ModifyUpdatedPoints(_points, finalUpdate);
}

// The first point stays fixed while the other follows the pointer: A, B and a new C become A, C.
// If C lies within the tolerance of A, only A stays.
void PointDrawHandler::KeepOnlyFirstAndLastPoint(std::vector<Vector3>& points) const {
    if (points.size() > 2) {
        points.erase(points.begin() + 1, points.end() - 1);
    }
    RemoveLastEqualPoint(points);
}

void PointDrawHandler::RemoveLastEqualPoint(std::vector<Vector3>& points) const {
    if (points.size() >= 2 && ArePointsEqual(points[points.size() - 2], points.back())) {
        points.pop_back();
    }
}

void PointDrawHandler::QueueLine(RenderCommandPtr line, bool finalUpdate) {
    if (finalUpdate) {
        AddModification(std::move(line), nullptr, HandlerModificationType::Create);
    } else {
        AddPreviewCommand(std::move(line));
    }
}

// Thins the stroke one step behind the pointer: for A, B, C with A and B under 5 pixels apart, B
// goes and A, C remain. On the final update a last point close to its predecessor replaces it, so
// the stroke ends exactly at the release.
void FreeHandDrawHandler::ModifyUpdatedPoints(std::vector<Vector3>& points, bool finalUpdate) {
    if (points.size() > 2) {
        const std::size_t b = points.size() - 2;
        if (ArePointsEqual(points[b - 1], points[b])) {
            points.erase(points.begin() + static_cast<std::ptrdiff_t>(b));
        } else if (finalUpdate && ArePointsEqual(points[b], points[b + 1])) {
            points.erase(points.begin() + static_cast<std::ptrdiff_t>(b));
        }
    }
    // A click without real movement shrinks to one point, which UpdateMarkupChanges does not draw.
    if (finalUpdate && points.size() == 2 && ArePointsEqual(points[0], points[1])) {
        points.pop_back();
    }
}

void FreeHandDrawHandler::UpdateMarkupChanges(bool finalUpdate) {
    ClearPreviewCommands();
    if (_points.size() <= 1) {
        return;
    }
    const Style& style = ActiveStyle();
    QueueLine(std::make_shared<LineRenderCommand>(_points, false, style.LineColor, style.Size()),
              finalUpdate);
}

void LineDrawHandler::ModifyUpdatedPoints(std::vector<Vector3>& points, bool) {
    KeepOnlyFirstAndLastPoint(points);
}

void OrthogonalLineDrawHandler::ModifyUpdatedPoints(std::vector<Vector3>& points, bool finalUpdate) {
    LineDrawHandler::ModifyUpdatedPoints(points, finalUpdate);
    if (points.size() != 2) {
        return;
    }
    const ITarget& target = Target();
    const Vector2 p1 = target.ConvertTargetToScreenCoordinate(points[0]);
    const Vector2 p2 = target.ConvertTargetToScreenCoordinate(points[1]);
    // The longer screen direction wins, and a tie gives a vertical line. From (10, 10) to (50, 25)
    // the differences are 40 and 15, so the end becomes (50, 10). The next point replaces this
    // snapped one through KeepOnlyFirstAndLastPoint.
    const Vector2 end =
        std::fabs(p2.x - p1.x) > std::fabs(p2.y - p1.y) ? Vector2(p2.x, p1.y) : Vector2(p1.x, p2.y);
    points[1] = target.ConvertScreenToTargetCoordinate(end);
}

void RectangleDrawHandler::UpdateMarkupChanges(bool finalUpdate) {
    ClearPreviewCommands();
    if (_points.size() < 2) {
        return;
    }
    const ITarget& target = Target();
    const Vector2 a = target.ConvertTargetToScreenCoordinate(_points.front());
    const Vector2 b = target.ConvertTargetToScreenCoordinate(_points.back());
    const Vector2 lo = Vector2::Min(a, b);
    const Vector2 hi = Vector2::Max(a, b);
    // Built on the screen, so the sides run along the picture's edges whichever way the drag went:
    // (50, 10) to (20, 40) gives (20, 10), (20, 40), (50, 40), (50, 10).
    std::vector<Vector3> corners;
    for (const Vector2& corner :
         {Vector2(lo.x, lo.y), Vector2(lo.x, hi.y), Vector2(hi.x, hi.y), Vector2(hi.x, lo.y)}) {
        corners.push_back(target.ConvertScreenToTargetCoordinate(corner));
    }
    const Style& style = ActiveStyle();
    QueueLine(std::make_shared<LineRenderCommand>(std::move(corners), true, style.LineColor, style.Size()),
              finalUpdate);
}

void OvalDrawHandler::UpdateMarkupChanges(bool finalUpdate) {
    ClearPreviewCommands();
    if (_points.size() < 2) {
        return;
    }
    const ITarget& target = Target();
    std::vector<Vector3> points;
    for (const Vector2& point : EllipsePoints(target.ConvertTargetToScreenCoordinate(_points.front()),
                                              target.ConvertTargetToScreenCoordinate(_points.back()))) {
        points.push_back(target.ConvertScreenToTargetCoordinate(point));
    }
    const Style& style = ActiveStyle();
    QueueLine(std::make_shared<LineRenderCommand>(std::move(points), true, style.LineColor, style.Size()),
              finalUpdate);
}

// ---- Texts ------------------------------------------------------------------------------------------

void TextEditWindow::SetOpener(Opener opener) {
    TheOpener() = std::move(opener);
}

// Without an opener nothing happens and `finish` is never called.
void TextEditWindow::Show(const std::string& initialValue, FinishCallback finish, math::types::Color32 color,
                          std::function<float()> fontSize, std::function<Vector2()> screenPosition) {
    if (TheOpener()) {
        TheOpener()(initialValue, std::move(finish), color, std::move(fontSize), std::move(screenPosition));
    }
}

TextDrawHandler::TextDrawHandler(MarkupController& controller) : BaseDrawHandler(controller) {}

// An edit window can outlive the handler; its callbacks look at this flag before they touch
// `this`.
TextDrawHandler::~TextDrawHandler() {
    *_alive = false;
}

void TextDrawHandler::HandleNextPoint(const Vector2& position, bool finalUpdate) {
    if (!finalUpdate) {
        return;
    }
    const ITarget& target = Target();
    Vector2 screen = position;
    std::shared_ptr<const TextRenderCommand> edited;
    std::string initialText;
    const VectorRenderer* renderer = _markupController.Renderer();
    for (const RenderCommandPtr& command : _markupController.GetActiveCommands()) {
        const auto text = std::dynamic_pointer_cast<const TextRenderCommand>(command);
        RenderCommandList remaining;
        // Erasing with width 0 serves as a hit test, and what would remain is thrown away. The
        // first text hit is edited in place: its own origin replaces the clicked position.
        if (text && text->TryErase(position, 0.0F, target, renderer, remaining)) {
            edited = text;
            const TextRenderParameters parameters = text->GenerateDrawText(target);
            initialText = parameters.Text;
            screen = parameters.Origin;
            AddPreviewRemovedCommands(text);
            break;
        }
    }
    const Vector3 anchor = target.ConvertScreenToTargetCoordinate(screen);
    const MarkupPtr markup = _markupController.ActiveMarkup();
    std::weak_ptr<bool> alive = _alive;
    TextEditWindow::Show(
        initialText,
        [this, alive, edited, initialText, anchor](const std::string& text) {
            if (alive.expired() || !*alive.lock()) {
                return;
            }
            ClearPreviewCommands();
            const Style& style = ActiveStyle();
            if (edited && text == initialText && edited->Size() == style.Size()) {
                return;
            }
            if (edited) {
                AddModification(edited, nullptr, HandlerModificationType::Remove);
            }
            // Clearing an existing text to blanks deletes it, since its Remove is already queued
            // and no Create follows.
            if (!IsBlank(text)) {
                AddModification(
                    std::make_shared<TextRenderCommand>(text, style.LineColor, style.Size(), anchor), nullptr,
                    HandlerModificationType::Create);
            }
        },
        ActiveStyle().LineColor,
        [markup, this, alive, size = ActiveStyle().Size()] {
            // The size follows the active style while the handler lives; after that the size
            // captured at opening is used.
            const bool live = !alive.expired() && *alive.lock();
            return markup->Target()->CalculateSizeScale() *
                   ConvertSizeToFontSize(live ? ActiveStyle().Size() : size);
        },
        [markup, anchor] { return markup->Target()->ConvertTargetToScreenCoordinate(anchor); });
}

// ---- Moving -----------------------------------------------------------------------------------------

void MoveDrawHandler::HandleNextPoint(const Vector2& position, bool) {
    // The command is chosen once, at the first point, so a drag that starts on nothing picks up
    // nothing on its way.
    if (!_startPosition) {
        _startPosition = position;
        const VectorRenderer* renderer = _markupController.Renderer();
        const Vector2 canvas = Target().ConvertScreenToCanvasPosition(position);
        for (const RenderCommandPtr& command : _markupController.GetActiveCommands()) {
            // The search goes on after a hit, so of several commands under the pointer the last in
            // the list is taken.
            if (renderer != nullptr && renderer->RaycastCanvas(command.get(), canvas)) {
                _command = command;
            }
        }
    }
    if (_command) {
        // Measured from the start and applied to the original, so steps do not add up: from x = 10
        // by way of 15 to 30, the shifts are 5 and then 20.
        _movedCommand = _command->Translate(position - *_startPosition, Target());
    }
}

void MoveDrawHandler::UpdateMarkupChanges(bool finalUpdate) {
    ClearPreviewCommands();
    if (!_command || !_movedCommand) {
        return;
    }
    if (!finalUpdate) {
        AddPreviewCommand(_movedCommand);
        AddPreviewRemovedCommands(_command);
        return;
    }
    // Names the old command as its reference, so it is queued before that command's Remove.
    AddModification(_movedCommand, _command, HandlerModificationType::Create);
    AddModification(_command, nullptr, HandlerModificationType::Remove);
}

void MoveDrawHandler::CleanupAfterMarkupChanges() {
    _startPosition.reset();
    _command = nullptr;
    _movedCommand = nullptr;
}

// ---- The eraser -------------------------------------------------------------------------------------

float EraserDrawHandler::EraseWidth() const {
    // Size 2 at a DPI factor of 1.5 gives a width of 30.
    return static_cast<float>(ActiveStyle().Size()) * 10.0F * model::render::RenderController::DpiFactor();
}

// The active commands stay as they are until the release; the cuts are kept here. If S is cut into
// P1 and P2, and P2 then into P3 and P4, `_splittedCommands` holds P1, P3 and P4, each with source
// S, and `_touchedCommands` holds S.
void EraserDrawHandler::HandleNextPoint(const Vector2& position, bool) {
    const ITarget& target = Target();
    const float width = EraseWidth();
    const VectorRenderer* renderer = _markupController.Renderer();

    std::vector<Vector3> circle;
    for (const Vector2& point : EllipsePoints(position - Vector2(width / 2.0F, width / 2.0F),
                                              position + Vector2(width / 2.0F, width / 2.0F))) {
        circle.push_back(target.ConvertScreenToTargetCoordinate(point));
    }
    _eraserCircle = {
        std::make_shared<LineRenderCommand>(std::move(circle), true, math::types::Color32{0, 0, 0, 255}, 2)};

    // Earlier pieces come first, so those cut off further down are not tested twice at one
    // position. Results wait in the pending lists, as changing `_splittedCommands` inside the loop
    // would invalidate its iterators.
    for (const auto& [piece, source] : _splittedCommands) {
        RenderCommandList remaining;
        if (piece->TryErase(position, width, target, renderer, remaining)) {
            _pendingCommandsToRemove.push_back(piece);
            for (RenderCommandPtr& part : remaining) {
                // The part keeps the original source, not the piece, since the piece is not among
                // the active commands.
                _pendingCommandsToAdd.push_back({source, std::move(part)});
            }
        }
    }
    for (const RenderCommandPtr& piece : _pendingCommandsToRemove) {
        std::erase_if(_splittedCommands, [&](const auto& entry) { return entry.first == piece; });
    }
    for (RenderCommandReplacement& replacement : _pendingCommandsToAdd) {
        _splittedCommands.emplace_back(std::move(replacement.Replacement), std::move(replacement.Source));
    }
    _pendingCommandsToRemove.clear();
    _pendingCommandsToAdd.clear();

    for (const RenderCommandPtr& command : _markupController.GetActiveCommands()) {
        // A touched command is still whole in the active list; cutting it again would bring back
        // parts already erased.
        if (std::find(_touchedCommands.begin(), _touchedCommands.end(), command) != _touchedCommands.end()) {
            continue;
        }
        RenderCommandList remaining;
        if (command->TryErase(position, width, target, renderer, remaining)) {
            // Recorded even when nothing remains: a command wiped out whole gets its Remove and no
            // pieces.
            _touchedCommands.push_back(command);
            for (RenderCommandPtr& part : remaining) {
                _splittedCommands.emplace_back(std::move(part), command);
            }
        }
    }
}

void EraserDrawHandler::UpdateMarkupChanges(bool finalUpdate) {
    ClearPreviewCommands();
    if (!finalUpdate) {
        for (const auto& [piece, source] : _splittedCommands) {
            AddPreviewCommand(piece);
        }
        for (const RenderCommandPtr& circle : _eraserCircle) {
            AddPreviewCommand(circle);
        }
        for (const RenderCommandPtr& touched : _touchedCommands) {
            AddPreviewRemovedCommands(touched);
        }
        return;
    }
    // Pieces first, while their source is still there to refer to; the Removes follow. The
    // eraser's circle was only a preview and is left out.
    for (const auto& [piece, source] : _splittedCommands) {
        AddModification(piece, source, HandlerModificationType::Create);
    }
    for (const RenderCommandPtr& touched : _touchedCommands) {
        AddModification(touched, nullptr, HandlerModificationType::Remove);
    }
}

void EraserDrawHandler::CleanupAfterMarkupChanges() {
    // Leftover pieces would be created again at the end of the next erasing drag.
    _eraserCircle.clear();
    _splittedCommands.clear();
    _touchedCommands.clear();
    _pendingCommandsToRemove.clear();
    _pendingCommandsToAdd.clear();
}

}  // namespace qzr::annotations
