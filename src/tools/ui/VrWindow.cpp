/*
 * Paints the VR panels, teleport figure and pointer cursor as a 2D overlay on the view, once per
 * eye, and hides the desktop widgets while VR asks for that. Each paint moves the main camera to
 * one eye after the other, projects world points through it into that eye's part of the widget,
 * and then puts the camera back. Panels are drawn flat in their own units and carried onto their
 * projected corners by one perspective transform. The installer creates the overlay and hands the
 * controller a callback that hides and later restores the screen canvas and docks; destroying the
 * window clears that callback.
 */
#include "tools/ui/VrWindow.h"

#include <QDockWidget>
#include <QMainWindow>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/render/Camera.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Transform.h"
#include "engine/ui/EngineView.h"
#include "engine/ui/ScreenCanvas.h"
#include "engine/ui/ViewOverlay.h"
#include "interaction/camera/IMainCameraInterface.h"
#include "platform/vr/IVrDisplay.h"
#include "tools/vr/Pointer.h"
#include "tools/vr/VrController.h"

namespace qzr::tools {

namespace {

using math::types::Vector2;
using math::types::Vector3;

// Draws what stands in the VR scene over each eye's half of the view; it lets the pointer through.
class VrOverlay final : public engine::ViewOverlay {
public:
    VrOverlay(QWidget& view, vr::VrController& vr, interaction::IMainCameraInterface* camera)
        : ViewOverlay(view, "VrOverlay"), _vr(&vr), _camera(camera) {}

private:
    bool Shown() const override {
        const vr::VrController* vr = _vr.Get();
        return vr != nullptr && vr->DisplayActive();
    }

    // Nothing on the camera is touched until every check has passed, so an early return leaves no
    // state to restore.
    void paintEvent(QPaintEvent*) override {
        vr::VrController* vr = _vr.Get();
        const platform::IVrDisplay* display = vr != nullptr ? vr->Display() : nullptr;
        engine::Camera* camera = _camera != nullptr ? _camera->CameraComponent() : nullptr;
        if (vr == nullptr || display == nullptr || camera == nullptr || !vr->DisplayActive()) {
            return;
        }
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        engine::Transform& eye = camera->transform();
        // Position, rect and right axis are read once before the loop, so the second eye is offset
        // from the head and not from the first eye's place.
        const Vector3 head = eye.position();
        const math::types::Rect rect = camera->rect();
        const Vector3 right = eye.right();
        for (const platform::VrEye which : {platform::VrEye::Left, platform::VrEye::Right}) {
            const math::types::Rect part = display->EyeViewport(which);
            // Project uses the camera as it stands, so the eye's position and rect must both be
            // set before DrawEye runs.
            eye.setPosition(head + right * display->EyeOffset(which));
            camera->setRect(part);
            // Camera rects count y from the bottom, widgets from the top. A part with y 0 and
            // height 0.5 in a 600 pixel high widget therefore starts at (1 - 0 - 0.5) * 600 = 300.
            const QRectF area(part.x * width(), (1.0F - part.y - part.height) * height(),
                              part.width * width(), part.height * height());
            painter.save();
            // Keeps a panel that reaches past one eye's part from being painted into the other's;
            // the restore below lifts the clip again.
            painter.setClipRect(area);
            DrawEye(painter, *camera, area, *vr);
            painter.restore();
        }
        // This is the program's main camera, not a copy: without these two lines it would stay at
        // the last eye's position with that eye's rect.
        eye.setPosition(head);
        camera->setRect(rect);
    }

    // The point's place in the eye's part of the widget; none behind the eye.
    static std::optional<QPointF> Project(const engine::Camera& camera, const QRectF& area,
                                          const Vector3& point) {
        const Vector3 v = camera.WorldToViewportPoint(point);
        // Points between the eye and the near plane are dropped too, not only those behind the
        // eye.
        if (v.z <= camera.nearClipPlane()) {
            return std::nullopt;
        }
        // The viewport's y runs up and the widget's down. In an area at left 450, top 0, sized 450
        // by 640, the viewport point (0.5, 0.25) lands at (675, 480).
        return QPointF(area.left() + v.x * area.width(), area.top() + (1.0F - v.y) * area.height());
    }

    // Painting order replaces any depth test: a later panel covers an earlier one, and the figure
    // and cursor lie over all panels.
    void DrawEye(QPainter& painter, const engine::Camera& camera, const QRectF& area, vr::VrController& vr) {
        for (const auto& panel : vr.Canvas().Panels()) {
            if (panel->Active) {
                DrawPanel(painter, camera, area, *panel);
            }
        }
        const vr::Pointer* pointer = vr.CurrentPointer();
        if (pointer == nullptr) {
            return;
        }
        if (vr::Pointer* live = vr.CurrentPointer()) {
            const auto& avatar = live->ContextMenu().Teleport.PreviewFigure();
            if (avatar.Visible) {
                // The figure is a line from 1.6 below its position to 0.2 above it, 1.8 units in
                // all, with a circle for the head. If either end cannot be projected, it is left
                // out for this eye.
                const auto feet = Project(camera, area, avatar.Position - Vector3::up * 1.6F);
                const auto top = Project(camera, area, avatar.Position + Vector3::up * 0.2F);
                if (feet && top) {
                    painter.setPen(QPen(QColor(255, 200, 0), 3));
                    painter.drawLine(*feet, *top);
                    // The head shrinks with distance along with the line: an 80 pixel line gives a
                    // radius of 10, and anything under 24 pixels keeps the minimum of 3.
                    const double r = std::max(3.0, QLineF(*feet, *top).length() / 8.0);
                    painter.drawEllipse(*top, r, r);
                }
            }
        }
        if (pointer->Cursor() == vr::Pointer::CursorType::Ui) {
            if (const auto at = Project(camera, area, pointer->UiCursorPosition())) {
                painter.setPen(QPen(QColor(255, 255, 255), 2));
                painter.setBrush(Qt::NoBrush);
                painter.drawEllipse(*at, 9.0, 9.0);
                painter.setPen(QPen(QColor(80, 200, 255), 4));
                // Qt counts arc angles in sixteenths of a degree, counter-clockwise from three
                // o'clock. Starting at 90 * 16 puts the start at the top, and the negative span
                // runs clockwise: a progress of 0.25 gives -1440, a quarter turn.
                const int span = static_cast<int>(-pointer->UiCursorProgress() * 360.0F * 16.0F);
                painter.drawArc(QRectF(at->x() - 9.0, at->y() - 9.0, 18.0, 18.0), 90 * 16, span);
            }
        } else if (pointer->Cursor() == vr::Pointer::CursorType::ThreeD) {
            if (const auto at = Project(camera, area, pointer->CrosshairPosition())) {
                const auto& c = pointer->ThreeDCursorColor();
                painter.setPen(QPen(QColor::fromRgbF(c.r, c.g, c.b), 2));
                painter.drawLine(*at - QPointF(8, 0), *at + QPointF(8, 0));
                painter.drawLine(*at - QPointF(0, 8), *at + QPointF(0, 8));
            }
        }
    }

    // Draws in panel units with y down, so every y that comes from the panel is negated on the way
    // in.
    static void DrawPanel(QPainter& painter, const engine::Camera& camera, const QRectF& area,
                          const vr::VrPanel& panel) {
        const float w = panel.Size.x / 2.0F;
        const float h = panel.Size.y / 2.0F;
        QPolygonF target;
        // The corners go top left, top right, bottom right, bottom left with y up. The source quad
        // below lists the same corners in the same order with y down; changing one order alone
        // would mirror or twist the panel.
        for (const Vector2& corner : {Vector2(-w, h), Vector2(w, h), Vector2(w, -h), Vector2(-w, -h)}) {
            const auto at = Project(camera, area, panel.WorldPoint(corner));
            // One corner without a projection drops the whole panel for this eye, as the transform
            // needs all four.
            if (!at) {
                return;
            }
            target << *at;
        }
        // Panel units with y up onto the projected corners.
        const QPolygonF source(QRectF(-w, -h, 2.0 * w, 2.0 * h));
        QTransform transform;
        if (!QTransform::quadToQuad(
                QPolygonF({QPointF(-w, -h), QPointF(w, -h), QPointF(w, h), QPointF(-w, h)}), target,
                transform)) {
            return;
        }
        // Saved only after the last early return, so each save meets its restore.
        painter.save();
        // Combining with the current transform, rather than replacing it, keeps whatever mapping
        // the painter already had.
        painter.setTransform(transform, true);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(20, 30, 45, 200));
        painter.drawRect(source.boundingRect());
        // Texts in hundredths of a unit, so the font has a size Qt draws well.
        const auto text = [&](const QRectF& box, const std::string& words, int flags) {
            painter.save();
            painter.scale(0.01, 0.01);
            QFont font = painter.font();
            font.setPixelSize(9);
            painter.setFont(font);
            painter.setPen(Qt::white);
            painter.drawText(
                QRectF(box.x() * 100.0, box.y() * 100.0, box.width() * 100.0, box.height() * 100.0), flags,
                QString::fromStdString(words));
            painter.restore();
        };
        // A single button with a sector makes the whole panel count as radial, which decides where
        // its text goes.
        const bool radial = std::any_of(panel.Buttons.begin(), panel.Buttons.end(),
                                        [](const auto& button) { return button->Sector.has_value(); });
        if (!panel.Text.empty() && radial && panel.TextInCentre()) {
            // A radial menu's label in the hole of its ring.
            text(QRectF(-0.2, -0.2, 0.4, 0.4), panel.Text, Qt::AlignCenter | Qt::TextWordWrap);
        } else if (!panel.Text.empty()) {
            text(
                QRectF(-w + 0.05, -h + 0.03, 2.0 * w - 0.1, 2.0 * h - 0.06), panel.Text,
                radial ? Qt::AlignTop | Qt::AlignHCenter : Qt::AlignTop | Qt::AlignLeft | Qt::TextExpandTabs);
        }
        for (const auto& button : panel.Buttons) {
            if (!button->Active) {
                continue;
            }
            painter.setPen(Qt::NoPen);
            // Pressed wins over hovered, since a button can be both at once.
            painter.setBrush(button->Pressed   ? QColor(60, 150, 230)
                             : button->Hovered ? QColor(80, 110, 150)
                                               : QColor(55, 70, 95));
            if (button->Sector) {
                painter.drawPath(SectorPath(*button->Sector));
                const Vector2 middle = button->Sector->Middle();
                // A box of 0.4 by 0.14 centred on the sector's middle: for a middle of (0.3, 0.2)
                // it runs from (0.1, -0.27) to (0.5, -0.13).
                text(QRectF(middle.x - 0.2, -middle.y - 0.07, 0.4, 0.14), button->Text, Qt::AlignCenter);
                continue;
            }
            // The button's area has y up; on the page it runs down.
            const QRectF box(button->Area.x, -(button->Area.y + button->Area.height), button->Area.width,
                             button->Area.height);
            painter.drawRect(box);
            text(box, button->Text, Qt::AlignCenter);
        }
        painter.restore();
    }

    // A ring sector on the page (y down), a little inside its edges so that neighbours stand apart.
    static QPainterPath SectorPath(const vr::RingSector& sector) {
        constexpr double kGapDegrees = 1.5;
        constexpr double kGap = 0.01;
        constexpr double kRadians = 3.14159265358979 / 180.0;
        const bool full = sector.SpanDegrees >= 360.0F;
        const double start = sector.StartDegrees + (full ? 0.0 : kGapDegrees);
        // The gap comes off both ends, so a 90 degree sector is drawn 87 degrees wide, and one of
        // 3 degrees or less shrinks to nothing instead of turning negative. A full ring has no
        // neighbours and keeps its 360.
        const double span = full ? 360.0 : std::max(0.0, sector.SpanDegrees - 2.0 * kGapDegrees);
        // Without an inner radius the shape reaches the centre. The outer radius is held at or
        // above the inner one, so a ring thinner than both gaps collapses instead of turning
        // inside out.
        const double inner = sector.InnerRadius > 0.0F ? sector.InnerRadius + kGap : 0.0;
        const double outer = std::max(inner, static_cast<double>(sector.OuterRadius) - kGap);
        // Angles run clockwise from the top: 0 degrees gives (0, -radius) and 90 degrees gives
        // (radius, 0).
        const auto at = [](double radius, double degrees) {
            return QPointF(radius * std::sin(degrees * kRadians), -radius * std::cos(degrees * kRadians));
        };
        // Arcs are made of straight pieces of at most 5 degrees: a span of 87 takes 18 steps.
        const int steps = std::max(2, static_cast<int>(std::ceil(span / 5.0)));
        QPainterPath path;
        path.moveTo(at(outer, start));
        for (int i = 1; i <= steps; ++i) {
            path.lineTo(at(outer, start + span * i / steps));
        }
        if (inner <= 0.0) {
            // A part sector closes through the centre like a slice of pie; a full disc must not,
            // or its outline would get a line to the centre.
            if (!full) {
                path.lineTo(0.0, 0.0);
            }
        } else {
            // A full ring needs two separate outlines, and the odd-even fill leaves the inner one
            // as a hole. A part sector stays one outline, its inner arc walked backwards from
            // where the outer arc ended.
            if (full) {
                path.closeSubpath();
                path.moveTo(at(inner, start));
            }
            for (int i = steps; i >= 0; --i) {
                path.lineTo(at(inner, start + span * i / steps));
            }
        }
        path.closeSubpath();
        path.setFillRule(Qt::OddEvenFill);
        return path;
    }

    // The controller can go before the overlay, so it is fetched anew through the reference and
    // tested for null at each use.
    engine::Ref<vr::VrController> _vr;
    // May be null, and then nothing is painted. It is a plain pointer, so the camera interface has
    // to outlive the overlay.
    interaction::IMainCameraInterface* _camera;
};

}  // namespace

void InstallVrWindow(QMainWindow& window, engine::EngineView& view, vr::VrController& vr,
                     interaction::IMainCameraInterface* camera) {
    new VrOverlay(view, vr, camera);
    struct Hidden {
        std::vector<QPointer<QWidget>> widgets;
    };
    // Shared, so that the list filled when the panels are hidden is still there when the callback
    // is called again to show them.
    auto hidden = std::make_shared<Hidden>();
    vr.SetTabPanel([hidden, mainWindow = QPointer<QMainWindow>(&window),
                    canvas = QPointer<QWidget>(view.screenCanvas())](bool enabled) {
        if (!enabled) {
            hidden->widgets.clear();
            std::vector<QWidget*> panels;
            if (canvas) {
                panels.push_back(canvas);
            }
            if (mainWindow) {
                for (QDockWidget* dock : mainWindow->findChildren<QDockWidget*>()) {
                    panels.push_back(dock);
                }
            }
            for (QWidget* panel : panels) {
                // Only widgets that are visible now are remembered, so a dock the user had closed
                // stays closed when the others return.
                if (panel->isVisible()) {
                    hidden->widgets.emplace_back(panel);
                    panel->hide();
                }
            }
            return;
        }
        for (const QPointer<QWidget>& panel : hidden->widgets) {
            // A widget destroyed while hidden has turned its pointer null and is passed over.
            if (panel) {
                panel->show();
            }
        }
        hidden->widgets.clear();
    });
    // The window goes before the VR switch of the run: the callback must not outlive what it hides.
    QObject::connect(&window, &QObject::destroyed, [controller = engine::Ref<vr::VrController>(&vr)] {
        // The controller may already be gone when the window is destroyed; then there is no
        // callback left to clear.
        if (vr::VrController* live = controller.Get()) {
            live->SetTabPanel({});
        }
    });
}

}  // namespace qzr::tools
