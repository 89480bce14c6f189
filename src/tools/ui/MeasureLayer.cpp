/*
 * Paints the measurements of the controller that `_source` gives over the 3D view, and turns
 * left-button input on the view into drags, taps and label button actions. FollowFrame decides
 * whether a frame needs a repaint; paintEvent then projects scene points through ToView and
 * refills `_labels` and `_buttons`. eventFilter tests a press against those button rectangles, so
 * a button can be hit only where the last paint put it, while HandleAt projects the nodes again at
 * the moment of the press. Positions are kept in view coordinates, and ToWidget converts them just
 * before something is drawn.
 */
#include "tools/ui/MeasureLayer.h"

#include <QAbstractButton>
#include <QAbstractTextDocumentLayout>
#include <QBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QTextDocument>

#include <algorithm>
#include <cmath>

#include "engine/render/Camera.h"
#include "engine/ui/EngineView.h"
#include "interaction/camera/MainCameraController.h"
#include "interaction/input/UiIds.h"
#include "interaction/picking/RaycastColliders.h"
#include "model/render/RenderController.h"
#include "shell/RichText.h"
#include "shell/Texts.h"
#include "tools/measuring/MeasureController.h"
#include "tools/measuring/RaycastColliderVisualizer.h"

namespace qzr::tools {

using math::types::Vector3;

namespace {

// Counted as horizontal plus vertical pixels, and it must be exceeded: a move by (2, 1) gives 3
// and is still a click, a move by (2, 2) gives 4 and starts a drag.
constexpr int kDragThreshold = 3;
constexpr double kButtonSize = 16.0;
constexpr double kLabelPadding = 4.0;

// The line breaks are replaced after the conversion to HTML, because HTML shows a bare newline as
// a space and a result of two lines would run together.
QString LabelHtml(const std::string& text) {
    QString html = QString::fromStdString(shell::RichTextToHtml(text));
    html.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
    return html;
}

}  // namespace

MeasureLayer::MeasureLayer(engine::EngineView& view, const char* name,
                           std::function<MeasureController*()> source)
    : ViewOverlay(view, name), _source(std::move(source)) {}

// The source is asked at each call, so the controller may change or disappear between two frames.
// Callers therefore test for null each time and do not store the pointer.
MeasureController* MeasureLayer::Controller() const {
    return _source ? _source() : nullptr;
}

// Null outside the root tab, which switches the whole layer off: ToView gives no point, paintEvent
// draws nothing and a press is passed on. Otherwise the measuring controller's main camera comes
// first, and the engine's main camera serves when there is no controller, no main camera or no
// camera component.
engine::Camera* MeasureLayer::ShownCamera() const {
    if (model::render::RenderController::CurrentTab() != model::render::RenderController::RootTab) {
        return nullptr;
    }
    const MeasureController* measuring = Controller();
    if (interaction::IMainCameraInterface* main = measuring != nullptr ? measuring->MainCamera() : nullptr) {
        if (engine::Camera* camera = main->CameraComponent()) {
            return camera;
        }
    }
    return engine::Camera::main();
}

std::optional<QPointF> MeasureLayer::ToView(const Vector3& scenePoint) const {
    const engine::Camera* camera = ShownCamera();
    if (camera == nullptr) {
        return std::nullopt;
    }
    const Vector3 s = camera->WorldToScreenPoint(scenePoint);
    // The depth is tested before x and y are used, since a point at or behind the camera plane has
    // no meaningful place on the screen. A point in front but beside the view still gets a
    // position, so lines that leave the view are drawn up to its edge.
    if (s.z <= 0.0F) {
        return std::nullopt;
    }
    return FromScreen(s.x, s.y);
}

std::shared_ptr<MeasureNode> MeasureLayer::HandleAt(const QPoint& viewPoint) const {
    MeasureController* controller = Controller();
    if (controller == nullptr) {
        return nullptr;
    }
    std::shared_ptr<MeasureNode> best;
    // The nearest active handle within 11 pixels wins: the radius of 9 and 2 more to make it
    // easier to hit. At equal distance the later node replaces the earlier one, which matches the
    // picture, as PaintHandles draws later nodes on top.
    double bestDistance = HandleRadius + 2.0;
    for (const auto& node : controller->Nodes()) {
        if (!node->Active) {
            continue;
        }
        const auto at = ToView(node->Position());
        if (!at) {
            continue;
        }
        const double d = std::hypot(at->x() - viewPoint.x(), at->y() - viewPoint.y());
        if (d <= bestDistance) {
            best = node;
            bestDistance = d;
        }
    }
    return best;
}

// Labels are recognised by address, not by text. The answer is none until a paint has drawn the
// label, and also when the last paint left it out as hidden, empty or behind the camera.
std::optional<QRectF> MeasureLayer::LabelRect(const MeasureResultView& label) const {
    for (const LabelArea& area : _labels) {
        if (area.Label == &label) {
            return area.Rect;
        }
    }
    return std::nullopt;
}

// Finds only buttons that the last paint drew. After a button has been pressed the list is empty
// until the next paint.
std::optional<QRectF> MeasureLayer::ButtonRect(const MeasureResultView& label, Button button) const {
    for (const ButtonArea& area : _buttons) {
        if (area.Label == &label && area.Kind == button) {
            return area.Rect;
        }
    }
    return std::nullopt;
}

void MeasureLayer::FollowFrame() {
    MeasureController* controller = Controller();
    // `_paintedAny` brings one more repaint after the last measurement is gone, to wipe its lines
    // and handles. That paint resets the flag and stores the revision, so an empty and unchanged
    // controller then causes no further repaints.
    const bool any = controller != nullptr && !controller->GetMeasurements().empty();
    // Labels follow the camera, so a layer with measurements draws every frame the view draws.
    if (any || _paintedAny || (controller != nullptr && controller->Revision() != _paintedRevision)) {
        update();
    }
}

void MeasureLayer::DrawLabel(QPainter& painter, const MeasureResultView& label, QPointF anchor, QPointF pivot,
                             const std::vector<QPointF>& clear) {
    if (!label.Visible) {
        return;
    }
    struct Shown {
        Button Kind;
        QString Glyph;
        std::function<void()> Action;
    };
    std::vector<Shown> buttons;
    // A button needs both its flag and an action, so one that could do nothing is not drawn. The
    // order of these tests is the order from left to right in the label.
    if (label.EditButton && label.OnEdit) {
        buttons.push_back({Button::Edit, QStringLiteral("\u270E"), label.OnEdit});
    }
    if (label.AddButton && label.OnAdd) {
        buttons.push_back({Button::Add, QStringLiteral("+"), label.OnAdd});
    }
    if (label.DeleteButton && label.OnDelete) {
        buttons.push_back({Button::Delete, QStringLiteral("\u00D7"), label.OnDelete});
    }
    if (label.ResultText.empty() && buttons.empty()) {
        return;
    }
    QTextDocument document;
    document.setDocumentMargin(0);
    document.setDefaultFont(font());
    document.setHtml(LabelHtml(label.ResultText));
    // An empty text document still has the height of one line, so a label with buttons alone takes
    // a size of zero for its text.
    const QSizeF textSize = label.ResultText.empty() ? QSizeF(0, 0) : document.size();
    // Each button takes 18 pixels, its 16 and a gap of 2. A text of 60 by 14 with two buttons
    // gives a width of 60 + 36 + 8 = 104 and a height of 16 + 8 = 24.
    const double buttonsWidth = buttons.empty() ? 0.0 : buttons.size() * (kButtonSize + 2.0);
    const QSizeF size(textSize.width() + buttonsWidth + 2 * kLabelPadding,
                      std::max(textSize.height(), buttons.empty() ? 0.0 : kButtonSize) + 2 * kLabelPadding);
    // The pivot is the fraction of the label's own size that lies on the anchor. With pivot (0.5,
    // 1.2), a label of 100 by 20 at anchor (200, 100) starts at (150, 76) and ends at y 96,
    // centred and 4 pixels above the anchor.
    const QPointF topLeft(anchor.x() - pivot.x() * size.width(), anchor.y() - pivot.y() * size.height());
    QRectF box(topLeft, size);
    // Above the handles it would cover, so that neither hides the other's text or cross.
    const double margin = HandleRadius + 3.0;
    // The second pass is needed because moving above one handle can bring the box over another
    // that was already tested. The box never moves down: with the margin of 12, a box ending at y
    // 100 over a handle at y 105 is moved to end at y 93.
    for (int pass = 0; pass < 2; ++pass) {
        for (const QPointF& handle : clear) {
            if (box.adjusted(-margin, -margin, margin, margin).contains(handle)) {
                box.moveBottom(handle.y() - margin);
            }
        }
    }
    // Recorded after the moves, so LabelRect gives the place where the label is really drawn.
    _labels.push_back({&label, box});
    const QRectF inWidget(ToWidget(box.topLeft()), box.size());
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(30, 30, 30, 200));
    painter.drawRoundedRect(inWidget, 3, 3);
    if (!label.ResultText.empty()) {
        // The document draws itself from the painter's origin, so the origin is moved to the
        // text's corner and then restored; otherwise the buttons below would be shifted as well.
        painter.save();
        painter.translate(inWidget.topLeft() + QPointF(kLabelPadding, kLabelPadding));
        document.drawContents(&painter);
        painter.restore();
    }
    // Follows the width computed above: with the box at x 0 and a text 60 wide, two buttons cover
    // 66 to 82 and 84 to 100, which leaves the padding of 4 before the right edge at 104.
    double x = box.left() + kLabelPadding + textSize.width() + 2.0;
    for (const Shown& shown : buttons) {
        const QRectF button(x, box.top() + kLabelPadding, kButtonSize, kButtonSize);
        const QRectF drawn(ToWidget(button.topLeft()), button.size());
        painter.setBrush(QColor(80, 80, 80, 230));
        painter.setPen(Qt::NoPen);
        painter.drawRoundedRect(drawn, 2, 2);
        painter.setPen(Qt::white);
        painter.drawText(drawn, Qt::AlignCenter, shown.Glyph);
        // The rectangle is stored in view coordinates, not as drawn in the widget, because
        // eventFilter compares it with the pointer's position in the view.
        _buttons.push_back({&label, shown.Kind, button, shown.Action});
        x += kButtonSize + 2.0;
    }
}

void MeasureLayer::paintEvent(QPaintEvent*) {
    ++_paints;
    // Emptied before the early return, so that no rectangle of an earlier picture stays clickable
    // once the tab has changed or the controller is gone.
    _buttons.clear();
    _labels.clear();
    _paintedAny = false;
    MeasureController* controller = Controller();
    engine::Camera* camera = ShownCamera();
    if (controller == nullptr || camera == nullptr) {
        return;
    }
    // Read before anything is painted, so a revision that rises during or after this paint differs
    // from the stored one and makes FollowFrame ask for another.
    _paintedRevision = controller->Revision();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    // Lines first, under every handle and label.
    PaintLines(painter, *controller);
    PaintLockGuides(painter, *controller, *camera);
    PaintCrosshairs(painter, *controller, *camera);
    const auto nodes = controller->Nodes();
    PaintHandles(painter, nodes);
    PaintResultLabels(painter, *controller);
    PaintNodeLabels(painter, nodes);
}

// Every distance line; a wide one on a light halo that keeps it readable on dark parts of the model.
void MeasureLayer::PaintLines(QPainter& painter, const MeasureController& controller) {
    for (const auto& measurement : controller.GetMeasurements()) {
        const auto* segment = dynamic_cast<const DistanceMeasurement*>(measurement.get());
        if (segment == nullptr) {
            continue;
        }
        for (const MeasureLine& line : segment->Lines()) {
            const auto from = ToView(line.From);
            const auto to = ToView(line.To);
            // A line with one end behind the camera is left out whole, as that end has no position
            // to draw to.
            if (!from || !to) {
                continue;
            }
            // The drawn width is 3 or 2 pixels at any distance; `line.Width` only chooses between
            // them. The halo is 2 pixels wider and so shows 1 pixel on each side.
            const double width = line.Width >= DistanceMeasurement::_distanceLineWidth ? 3.0 : 2.0;
            if (line.Width >= DistanceMeasurement::_distanceLineWidth) {
                // A light halo keeps the black line readable on dark parts of the model.
                painter.setPen(QPen(QColor(255, 255, 255, 160), width + 2.0, Qt::SolidLine, Qt::RoundCap));
                painter.drawLine(ToWidget(*from), ToWidget(*to));
            }
            painter.setPen(QPen(shell::ToQColor(line.Color), width, Qt::SolidLine, Qt::RoundCap));
            painter.drawLine(ToWidget(*from), ToWidget(*to));
            _paintedAny = true;
        }
    }
}

// Lock guides of a node being dragged: the line from the locked point to the point under the
// pointer and, with two axes locked, the free axis through the node in that axis's colour.
void MeasureLayer::PaintLockGuides(QPainter& painter, const MeasureController& controller,
                                   const engine::Camera& camera) {
    for (const auto& node : controller.Nodes()) {
        if (!node->Dragging() || node->LockedAxisCount() == 0) {
            continue;
        }
        const auto at = ToView(node->Position());
        const auto pointer = ToView(node->UnlockedPosition());
        if (at && pointer) {
            painter.setPen(QPen(QColor(255, 255, 255, 200), 1.0, Qt::DashLine));
            painter.drawLine(ToWidget(*at), ToWidget(*pointer));
        }
        if (node->LockedAxisCount() == 1) {
            // The free plane through the node, 0.8 times the camera distance wide.
            const Vector3 u = node->LockAxisX() ? Vector3::up : Vector3::right;
            const Vector3 v = node->LockAxisZ() ? Vector3::up : Vector3::forward;
            // Half the side grows with the distance, so the plane keeps about the same size on the
            // screen: 10 units away it reaches 4 to each side and is 8 wide.
            const float half = 0.4F * (node->Position() - camera.transform().position()).magnitude();
            QPolygonF plane;
            // The corners run round the square in turn; in another order the polygon would cross
            // itself.
            for (const Vector3& corner : {u + v, u - v, -1.0F * u - v, v - u}) {
                if (const auto at = ToView(node->Position() + half * corner)) {
                    plane << ToWidget(*at);
                }
            }
            // A corner behind the camera is missing from the polygon, and three corners would show
            // a misleading triangle, so the plane is drawn with all four or not at all.
            if (plane.size() == 4) {
                painter.setPen(QPen(QColor(255, 255, 255, 120), 1.0));
                painter.setBrush(QColor(255, 255, 255, 40));
                painter.drawPolygon(plane);
            }
            continue;
        }
        // With all three axes locked there is no free axis to draw, and the dashed line to the
        // pointer is the only guide.
        if (node->LockedAxisCount() != 2) {
            continue;
        }
        // Exactly one axis is free here, so the first one found unlocked is the right one. The
        // colour below is chosen by the same tests in the same order, and the two must stay in
        // step.
        const Vector3 axis = !node->LockAxisX()   ? Vector3::right
                             : !node->LockAxisY() ? Vector3::up
                                                  : Vector3::forward;
        const math::types::Color32 colour = !node->LockAxisX()   ? MeasureColors::East
                                            : !node->LockAxisY() ? MeasureColors::Elevation
                                                                 : MeasureColors::North;
        // 1000 m to each side, shortened until both ends lie in front of the camera.
        for (float reach = 1000.0F; reach > 0.05F; reach *= 0.5F) {
            const auto from = ToView(node->Position() - reach * axis);
            const auto to = ToView(node->Position() + reach * axis);
            if (from && to) {
                painter.setPen(QPen(shell::ToQColor(colour), 2.0));
                painter.drawLine(ToWidget(*from), ToWidget(*to));
                break;
            }
        }
    }
}

// The crosshair on the surface under a dragged node, turned to lie in the surface.
void MeasureLayer::PaintCrosshairs(QPainter& painter, const MeasureController& controller,
                                   const engine::Camera& camera) {
    for (const auto& node : controller.Nodes()) {
        if (!node->Dragging() || !node->Normal || !node->Active) {
            continue;
        }
        const Vector3 eye = camera.transform().position();
        const Vector3 n = node->Normal->normalized();
        const Vector3 u = RaycastColliderVisualizer::Perpendicular(n);
        // `u` is perpendicular to the normal and the cross product is perpendicular to both, so
        // the two arms lie in the surface and meet at right angles.
        const Vector3 v = Vector3::Cross(n, u);
        const Vector3 centre = node->Position() + 0.01F * (eye - node->Position()).normalized();
        // Each arm reaches 0.025 times the camera distance to either side, 0.25 at a distance of
        // 10, so the crosshair looks about equally large near and far.
        const float size = 0.05F * (eye - node->Position()).magnitude() * 0.5F;
        painter.setPen(QPen(QColor(255, 230, 0), 1.5));
        for (const Vector3& arm : {u, v}) {
            const auto from = ToView(centre - size * arm);
            const auto to = ToView(centre + size * arm);
            if (from && to) {
                painter.drawLine(ToWidget(*from), ToWidget(*to));
            }
        }
    }
}

// Handles of the nodes being edited.
void MeasureLayer::PaintHandles(QPainter& painter, const std::vector<std::shared_ptr<MeasureNode>>& nodes) {
    for (const auto& node : nodes) {
        const auto at = ToView(node->Position());
        if (!at || !node->Active) {
            continue;
        }
        const QPointF centre = ToWidget(*at);
        painter.setPen(QPen(QColor(20, 20, 20), 1.5));
        QColor fill = node->Dragging() ? QColor(255, 200, 0, 200) : QColor(39, 158, 223, 190);
        // A tint replaces both standard colours, so with it a drag shows only as the lower
        // opacity, 0.75 instead of 0.9.
        if (node->Tint) {
            fill = QColor::fromRgbF(node->Tint->r, node->Tint->g, node->Tint->b,
                                    node->Dragging() ? 0.75F : 0.9F);
        }
        painter.setBrush(fill);
        painter.drawEllipse(centre, HandleRadius, HandleRadius);
        painter.setPen(QPen(Qt::white, 1.0));
        painter.drawLine(centre - QPointF(HandleRadius * 0.5, 0), centre + QPointF(HandleRadius * 0.5, 0));
        painter.drawLine(centre - QPointF(0, HandleRadius * 0.5), centre + QPointF(0, HandleRadius * 0.5));
        _paintedAny = true;
    }
}

// Result labels at the segments' midpoints; the end labels turned away from each other.
void MeasureLayer::PaintResultLabels(QPainter& painter, const MeasureController& controller) {
    for (const auto& measurement : controller.GetMeasurements()) {
        auto* segment = dynamic_cast<DistanceMeasurement*>(measurement.get());
        if (segment == nullptr || !segment->NodeA() || !segment->NodeB()) {
            continue;
        }
        const auto a = ToView(segment->NodeA()->Position());
        const auto b = ToView(segment->NodeB()->Position());
        // Both ends must be in front of the camera, as their x positions are compared. This runs
        // before PaintNodeLabels, which places the coordinate labels by their alignment in the
        // same paint.
        if (a && b) {
            segment->AlignLabels(static_cast<float>(a->x()), static_cast<float>(b->x()));
        }
        // The label depends on its own point only, so it is drawn even when an end lies behind the
        // camera. Just the ends that have a position are passed on as handles to keep clear.
        if (const auto mid = ToView(segment->ResultView().AutoFollowTarget)) {
            std::vector<QPointF> handles;
            for (const auto& end : {a, b}) {
                if (end) {
                    handles.push_back(*end);
                }
            }
            DrawLabel(painter, segment->ResultView(), *mid, QPointF(0.5, 1.2), handles);
            _paintedAny = true;
        }
    }
}

// Node labels of the chains and the coordinate labels.
void MeasureLayer::PaintNodeLabels(QPainter& painter,
                                   const std::vector<std::shared_ptr<MeasureNode>>& nodes) {
    for (const auto& node : nodes) {
        const auto at = ToView(node->Position());
        // Handled before the test of `at`, because a following label may be visible while its node
        // is behind the camera.
        if (node->AdditionalResultView) {
            // A following label hangs on its own point; the others on the node's handle.
            const MeasureResultView& label = *node->AdditionalResultView;
            if (const auto anchor = label.AutoFollow ? ToView(label.AutoFollowTarget) : at) {
                // Pivot (0, 1) puts the label's lower left corner 11 pixels right of and 11 above
                // the anchor, just outside the handle's radius of 9.
                DrawLabel(painter, label, *anchor + QPointF(HandleRadius + 2, -HandleRadius - 2),
                          QPointF(0, 1));
            }
        }
        if (!at) {
            continue;
        }
        if (node->Label && node->Label->ShownFor(*node, 1.0F)) {
            PositionLabel& coordinates = *node->Label;
            // Text and delete button are set anew at each paint, right before drawing, so the
            // coordinates follow a node while it moves.
            coordinates.Label.ResultText = coordinates.RenderText(*node);
            coordinates.Label.DeleteButton = coordinates.IsDeletable;
            // A pivot outside 0 to 1 leaves a gap beside the node. For a label 100 wide and a node
            // at x 200, right alignment covers 230 to 330 and the other covers 70 to 170.
            const QPointF pivot = coordinates.LabelAlignment == PositionLabel::Alignment::Right
                                      ? QPointF(-0.3, 0.0)
                                      : QPointF(1.3, 0.0);
            DrawLabel(painter, coordinates.Label, *at + QPointF(0, HandleRadius), pivot);
        }
    }
}

// True consumes the event and false lets the view have it. Only events of the view itself are
// looked at, and wheel and double-click events go straight on to it.
bool MeasureLayer::eventFilter(QObject* watched, QEvent* event) {
    if (watched != &_view) {
        return false;
    }
    const auto type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease) {
        return false;
    }
    auto* mouse = static_cast<QMouseEvent*>(event);
    const QPoint point = mouse->position().toPoint();
    switch (type) {
        case QEvent::MouseButtonPress: {
            if (mouse->button() != Qt::LeftButton || ShownCamera() == nullptr) {
                return false;
            }
            // Buttons are tested before handles, so a button drawn over a handle gets the click.
            for (const ButtonArea& button : _buttons) {
                if (button.Rect.contains(point)) {
                    // A copy: the action may end the label that holds it.
                    const std::function<void()> action = button.Action;
                    // The action may end labels, so the stored pointers and actions are dropped
                    // before it runs. The loop must not go on after this, hence the return; the
                    // next paint fills the list again.
                    _buttons.clear();
                    action();
                    update();
                    return true;
                }
            }
            if (auto node = HandleAt(point)) {
                // Holding the shared pointer keeps the node object alive during the gesture even
                // if its measurement is removed. Nothing is sent to the node yet, as the press may
                // still turn out to be a click.
                _pressed = std::move(node);
                _pressPoint = point;
                _dragging = false;
                return true;
            }
            return false;
        }
        case QEvent::MouseMove: {
            if (!_pressed) {
                return false;
            }
            // A node that was removed during the gesture ends it. This move is still consumed, and
            // later ones reach the view again.
            if (_pressed->Destroyed()) {
                _pressed.reset();
                return true;
            }
            // Once begun, a drag stays a drag: moving back to the point of the press does not turn
            // it into a click.
            if (!_dragging && (point - _pressPoint).manhattanLength() > kDragThreshold) {
                _dragging = true;
                _pressed->BeginDrag();
            }
            if (_dragging) {
                engine::Camera* camera = ShownCamera();
                if (camera != nullptr) {
                    const math::types::Vector2 onScreen = ToScreen(point);
                    const Vector3 screen(onScreen.x, onScreen.y, 0.0F);
                    math::types::Ray ray = camera->ScreenPointToRay(screen);
                    // The origin is set to the camera's position, so distances along the ray count
                    // from there.
                    ray.SetOrigin(camera->transform().position());
                    // The extent of the view at distance 1, from the angle in degrees: 60 degrees
                    // give 2 * tan(30°), about 1.15, and 90 degrees give 2. Multiplied by a
                    // distance it gives the extent there.
                    const float fovFactor =
                        2.0F * std::tan(camera->fieldOfView() * 0.5F * 3.14159265358979F / 180.0F);
                    _pressed->Drag(ray, fovFactor);
                }
                update();
            }
            return true;
        }
        case QEvent::MouseButtonRelease: {
            // Releasing another button leaves the gesture running, and a left release without a
            // pressed handle belongs to the view.
            if (mouse->button() != Qt::LeftButton || !_pressed) {
                return false;
            }
            if (_dragging) {
                _pressed->EndDrag();
            } else {
                _pressed->Tap();
            }
            // The controller is told after the node has taken the drag or the click. It is asked
            // for anew because it may have gone since the press.
            if (MeasureController* controller = Controller()) {
                controller->Changed();
            }
            _pressed.reset();
            _dragging = false;
            update();
            return true;
        }
        default:
            return false;
    }
}

}  // namespace qzr::tools
