/*
 * Records strokes drawn over the 3D view and stores them with a comment as viewing directions from
 * the camera. MarkupController creates a handler per pointer when a drag begins, feeds it the
 * moves, and appends the finished command to the active comment at the end; until then
 * ShownCommands includes the handler's preview. The active comment follows the selection and is
 * dropped once the camera leaves the comment's saved view, because the directions match the scene
 * only from there. Line commands are also written to and read from JSON dictionaries.
 */
#include "annotations/comments/CommentDrawings.h"

#include "annotations/comments/CommentBehaviour.h"
#include "annotations/comments/CommentManager.h"
#include "base/Errors.h"
#include "core/json/OrderedJson.h"
#include "core/logging/IDebugLogger.h"
#include "core/services/InstanceLocator.h"
#include "core/state/GuiStateHandler.h"
#include "engine/render/Camera.h"
#include "interaction/selection/SelectionController.h"
#include "model/render/RenderController.h"
#include "shared/colors/ColorHelper.h"

namespace qzr::annotations::Comments::Markup {

using math::types::Color32;
using math::types::Vector2;
using math::types::Vector3;
using ordered_json = core::OrderedJson;

// The point list is shared, not copied: a handler that goes on editing its list changes this
// command as well. It must not be null, since the methods dereference it.
LineDrawCommand::LineDrawCommand(std::shared_ptr<std::vector<Vector3>> points, Color32 lineColor,
                                 std::optional<Color32> outlineColor, float lineWidth)
    : _points(std::move(points)), _lineColor(lineColor), _outlineColor(outlineColor), _lineWidth(lineWidth) {}

// Places each direction at a distance from the camera: a camera at (1, 2, 3), a direction of (0,
// 0, 1) and an offset of 2 give the point (1, 2, 5).
std::vector<Vector3> LineDrawCommand::GenerateDrawLine(const Vector3& cameraPosition, float offset) const {
    std::vector<Vector3> line;
    line.reserve(_points->size());
    for (const Vector3& point : *_points) {
        line.push_back(cameraPosition + point * offset);
    }
    return line;
}

ordered_json LineDrawCommand::ToDictionary() const {
    ordered_json dictionary = ordered_json::object();
    dictionary["CommandType"] = TypeIdentifier;
    dictionary["LineColor"] = shared::ColorHelper::GetHexFromColor(_lineColor, true);
    dictionary["LineWidth"] = _lineWidth;
    // The key is left out when there is no outline, and FromDictionary takes its absence to mean
    // just that.
    if (_outlineColor) {
        dictionary["OutlineColor"] = shared::ColorHelper::GetHexFromColor(*_outlineColor, true);
    }
    ordered_json vertices = ordered_json::array();
    for (const Vector3& p : *_points) {
        // Scene axes to engineering axes: y and z exchanged, no translation (these are directions).
        vertices.push_back(ordered_json{{"x", static_cast<double>(p.x)},
                                        {"y", static_cast<double>(p.z)},
                                        {"z", static_cast<double>(p.y)}});
    }
    dictionary["Vertices"] = std::move(vertices);
    return dictionary;
}

// Problems found while reading are logged and end in a null result, so callers have to test for
// it. Missing details are tolerated: the width and single coordinates fall back to 0. CommandType
// is not checked here.
std::shared_ptr<LineDrawCommand> LineDrawCommand::FromDictionary(const ordered_json& dictionary) {
    try {
        if (!dictionary.is_object()) {
            throw base::FormatError("Line command is no dictionary");
        }
        // A missing key and a value that is no string both give an empty text.
        const auto text = [&](const char* key) {
            const auto it = dictionary.find(key);
            return it != dictionary.end() && it->is_string() ? it->get<std::string>() : std::string();
        };
        const Color32 lineColor = shared::ColorHelper::TryGetColorFromHex(text("LineColor"));
        std::optional<Color32> outline;
        if (dictionary.contains("OutlineColor")) {
            outline = shared::ColorHelper::TryGetColorFromHex(text("OutlineColor"));
        }
        float width = 0.0F;
        if (const auto it = dictionary.find("LineWidth"); it != dictionary.end() && it->is_number()) {
            width = it->get<float>();
        }
        auto points = std::make_shared<std::vector<Vector3>>();
        if (const auto it = dictionary.find("Vertices"); it != dictionary.end() && it->is_array()) {
            for (const ordered_json& v : *it) {
                if (!v.is_object()) {
                    continue;
                }
                const auto number = [&](const char* key) {
                    const auto n = v.find(key);
                    return n != v.end() && n->is_number() ? n->get<double>() : 0.0;
                };
                // Reverses the exchange made in ToDictionary: x 1, y 2, z 3 in the dictionary
                // become the vector (1, 3, 2), which is written back as 1, 2, 3.
                points->emplace_back(static_cast<float>(number("x")), static_cast<float>(number("z")),
                                     static_cast<float>(number("y")));
            }
        }
        // Also catches an array whose entries were all skipped above, so a command made here has
        // at least one point.
        if (points->empty()) {
            throw base::FormatError("Line command contains no vertices");
        }
        return std::make_shared<LineDrawCommand>(std::move(points), lineColor, outline, width);
    } catch (const std::exception& error) {
        core::Logger().LogError(error.what());
        return nullptr;
    }
}

// Compares directions by the angle between them, so their lengths do not matter. An angle of
// exactly 0.4 already counts as different.
bool BaseDrawHandler::ArePointsEqual(const Vector3& a, const Vector3& b) {
    return Vector3::Angle(a, b) < 0.4F;
}

void BaseDrawHandler::ModifyUpdatedPoints(std::vector<Vector3>&, bool) const {}

Vector3 BaseDrawHandler::GetRayDirection(const Vector2& screenPosition) const {
    const engine::Camera* camera = CommentBehaviour::ViewCamera(_markupController.MainCamera());
    if (camera == nullptr) {
        // Without a camera a fixed direction is returned, so the handlers need no error path of
        // their own.
        return Vector3::forward;
    }
    return camera->ScreenPointToRay(Vector3(screenPosition.x, screenPosition.y, 0.0F)).direction();
}

// Thins the stroke by testing the second-last point; the last one stays, so the preview reaches
// the pointer. With directions at angles 0, 0.3 and 1 the middle one is within 0.4 of the first
// and goes. With 0, 1 and 1.2 it stays during the drag, but goes on the final update because it is
// too close to the end.
void FreeHandDrawHandler::ModifyUpdatedPoints(std::vector<Vector3>& points, bool finalUpdate) const {
    if (points.size() < 3) {
        return;
    }
    const std::size_t b = points.size() - 2;
    if (ArePointsEqual(points[b - 1], points[b]) ||
        (finalUpdate && ArePointsEqual(points[b], points[b + 1]))) {
        points.erase(points.begin() + static_cast<std::ptrdiff_t>(b));
    }
}

void LineDrawHandler::ModifyUpdatedPoints(std::vector<Vector3>& points, bool) const {
    // A straight line needs just its start and the newest point, so everything between is removed
    // on each update.
    if (points.size() > 2) {
        points.erase(points.begin() + 1, points.end() - 1);
    }
    // If start and end coincide, only the start is kept. The next move appends a new end, so the
    // line can grow again.
    if (points.size() == 2 && ArePointsEqual(points[0], points[1])) {
        points.pop_back();
    }
}

// Fewer than two points make no line. Colours and width are read from the controller at each call,
// so a preview picks up a setting changed in mid-stroke.
std::shared_ptr<IDrawCommand> FreeHandDrawHandler::Command() const {
    if (_points->size() < 2) {
        return nullptr;
    }
    return std::make_shared<LineDrawCommand>(_points, _markupController.LineColor,
                                             _markupController.OutlineColor, _markupController.LineWidth);
}

std::shared_ptr<IDrawCommand> FreeHandDrawHandler::GetPreviewMarkup() const {
    return Command();
}

// Yields nothing until HandleEndDrag has set the flag, so an unfinished stroke cannot be stored
// through this method.
std::shared_ptr<IDrawCommand> FreeHandDrawHandler::GetMarkup() const {
    return _pointsFinalized ? Command() : nullptr;
}

void FreeHandDrawHandler::HandleBeginDrag(const Vector2& position) {
    _points->push_back(GetRayDirection(position));
}

void FreeHandDrawHandler::HandleDrag(const Vector2& position) {
    _points->push_back(GetRayDirection(position));
    ModifyUpdatedPoints(*_points, false);
}

void FreeHandDrawHandler::HandleEndDrag(const Vector2& position) {
    // Releasing where the pointer last was adds nothing: a press and release without moving is one point.
    const Vector3 direction = GetRayDirection(position);
    if (_points->empty() || !ArePointsEqual(_points->back(), direction)) {
        _points->push_back(direction);
    }
    ModifyUpdatedPoints(*_points, true);
    // Set after the last trimming, when the list has its final form.
    _pointsFinalized = true;
}

// The weak pointer does not keep the comment manager alive; methods that need it ask Manager and
// handle null. The GUI state is not owned either and may be null.
MarkupController::MarkupController(std::weak_ptr<CommentManager> comments, core::GuiStateHandler* state)
    : _comments(std::move(comments)), _state(state) {}

MarkupController::~MarkupController() {
    // Signs off only if this controller is still the registered one, so that a successor stays in
    // place.
    if (CommentManager* manager = Manager(); manager != nullptr && manager->MarkupController() == this) {
        manager->SetMarkupController(nullptr);
    }
}

CommentManager* MarkupController::Manager() const {
    return _comments.lock().get();
}

const interaction::IMainCameraInterface* MarkupController::MainCamera() const {
    const CommentManager* comments = Manager();
    return comments != nullptr ? comments->MainCamera() : nullptr;
}

// A missing camera or a comment without a saved view counts as moved, which keeps markup off.
// Otherwise small deviations are accepted: with the same rotation, a shift of 0.005 counts as
// unmoved and one of 0.02 as moved. The saved position and rotation are dereferenced only after
// HasCameraSettings has confirmed them.
bool MarkupController::CameraHasMovedFromComment(const Comment& comment) const {
    const engine::Camera* camera = CommentBehaviour::ViewCamera(MainCamera());
    if (camera == nullptr || !comment.HasCameraSettings()) {
        return true;
    }
    return (camera->transform().position() - *comment.ViewPosition).magnitude() > 0.01F ||
           math::types::Quaternion::Angle(camera->transform().rotation(), *comment.ViewRotation) > 0.1F;
}

void MarkupController::Awake() {
    if (CommentManager* manager = Manager()) {
        manager->SetMarkupController(this);
    }
}

void MarkupController::Update() {
    // Registers again if the manager's entry was emptied or replaced since Awake.
    if (CommentManager* manager = Manager(); manager != nullptr && manager->MarkupController() != this) {
        manager->SetMarkupController(this);
    }
    UpdateFromSelection();
}

void MarkupController::UpdateFromSelection() {
    CommentManager* manager = Manager();
    CommentPtr comment = manager != nullptr ? manager->GetSelectedComment() : nullptr;
    if (comment && CameraHasMovedFromComment(*comment)) {
        comment = nullptr;
    }
    // Runs on each Update, so the early return is what keeps strokes in progress alive while the
    // comment stays the same.
    if (comment == _activeComment) {
        return;
    }
    // Unfinished strokes belong to the previous comment and must not end up in the new one. The
    // mode falls back to None as well, so after a change of comment, or a return to the saved
    // view, a tool has to be chosen again.
    _activeDrawHandlers.clear();
    _activeComment = comment;
    SetMarkupDrawMode(MarkupMode::None);
    ++_revision;
    model::render::RenderController::ForceScreenUpdate(
        model::render::RenderController::UpdateType::Responsive);
}

void MarkupController::SetMarkupDrawMode(MarkupMode mode) {
    // Asking for a drawing mode without an active comment is no error: it turns into None before
    // the range check below.
    if (mode != MarkupMode::None && !_activeComment) {
        mode = MarkupMode::None;
    }
    if (mode != MarkupMode::None && mode != MarkupMode::DrawLine && mode != MarkupMode::DrawFreeHand) {
        _drawMode = MarkupMode::None;
        throw base::ArgumentOutOfRangeError("mode");
    }
    _drawMode = mode;
    // Mirrors the mode actually set, which may differ from the requested one, into the GUI state
    // as an integer.
    if (core::GuiStateHandler* state = _state) {
        state->Set(core::ConfigKey::CommentMarkupDrawMode, core::Value(static_cast<std::int32_t>(mode)));
    }
}

void MarkupController::ClearMarkup() {
    // Strokes in progress go too; otherwise they would be appended to the emptied markup on
    // release.
    _activeDrawHandlers.clear();
    if (_activeComment) {
        _activeComment->Markup.clear();
    }
    ++_revision;
    model::render::RenderController::ForceScreenUpdate(
        model::render::RenderController::UpdateType::Responsive);
}

void MarkupController::HandleBeginDrag(int pointerId, const Vector2& position) {
    // A handler left under this pointer id, from a drag whose end never arrived, is discarded even
    // if no new stroke starts.
    _activeDrawHandlers.erase(pointerId);
    if (!_activeComment) {
        return;
    }
    std::unique_ptr<IDrawHandler> handler;
    // The mode is read only at the start of a stroke, so switching tools during a drag does not
    // alter the stroke under way.
    if (_drawMode == MarkupMode::DrawFreeHand) {
        handler = std::make_unique<FreeHandDrawHandler>(*this);
    } else if (_drawMode == MarkupMode::DrawLine) {
        handler = std::make_unique<LineDrawHandler>(*this);
    } else {
        return;
    }
    handler->HandleBeginDrag(position);
    _activeDrawHandlers[pointerId] = std::move(handler);
    ++_revision;
}

void MarkupController::HandleDrag(int pointerId, const Vector2& position) {
    const auto it = _activeDrawHandlers.find(pointerId);
    // A pointer has no handler if its drag began without a drawing mode, or if its stroke was
    // cleared since; its moves are then ignored.
    if (!_activeComment || it == _activeDrawHandlers.end()) {
        return;
    }
    it->second->HandleDrag(position);
    ++_revision;
    model::render::RenderController::ForceScreenUpdate(
        model::render::RenderController::UpdateType::Responsive);
}

void MarkupController::HandleEndDrag(int pointerId, const Vector2& position) {
    const auto it = _activeDrawHandlers.find(pointerId);
    if (!_activeComment || it == _activeDrawHandlers.end()) {
        return;
    }
    it->second->HandleEndDrag(position);
    // A press and release on one spot gives no markup, so a plain click adds nothing to the
    // comment.
    if (auto markup = it->second->GetMarkup()) {
        _activeComment->Markup.push_back(std::move(markup));
    }
    // The stored command shares ownership of the points, so they outlive the handler erased here.
    _activeDrawHandlers.erase(it);
    ++_revision;
    model::render::RenderController::ForceScreenUpdate(
        model::render::RenderController::UpdateType::Responsive);
}

std::vector<std::shared_ptr<IDrawCommand>> MarkupController::ShownCommands() const {
    std::vector<std::shared_ptr<IDrawCommand>> shown;
    if (!_activeComment) {
        return shown;
    }
    // Copies the list of pointers, so previews can be added without touching the comment's own
    // markup. Strokes in progress come after the finished ones.
    shown = _activeComment->Markup;
    for (const auto& [id, handler] : _activeDrawHandlers) {
        if (auto preview = handler->GetPreviewMarkup()) {
            shown.push_back(std::move(preview));
        }
    }
    return shown;
}

}  // namespace qzr::annotations::Comments::Markup
