#include "interaction/ui/MiniMapPanel.h"

#include <QGraphicsOpacityEffect>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QWheelEvent>

#include <cmath>
#include <cstring>
#include <numbers>
#include <utility>

#include "core/services/InstanceLocator.h"
#include "core/state/GuiStateHandler.h"
#include "core/time/Time.h"
#include "engine/input/Input.h"
#include "interaction/views/MiniMapRenderer.h"
#include "interaction/views/MinimapHeightRenderer.h"

namespace qzr::interaction {

namespace {

using views::MinimapHeightRenderer;
using views::MiniMapRenderer;

constexpr double kDragThreshold = 3.0;
constexpr int kHeightBarWidth = 14;

// The map and its bar of the scene's view aids, which come and go with the scene: looked up at each use.
MiniMapRenderer* Map() {
    return core::InstanceLocator::Resolve<MiniMapRenderer>();
}

MinimapHeightRenderer* Bar() {
    return core::InstanceLocator::Resolve<MinimapHeightRenderer>();
}

}  // namespace

bool TakesInput(const views::InputBlocker& blocker, QEvent* event) {
    if (blocker.BlocksRaycasts(core::Time::RealtimeSinceStartup(), engine::Input::mousePresent())) {
        event->accept();
        return true;
    }
    event->ignore();
    return false;
}

MiniMapHeightBar::MiniMapHeightBar(QWidget* view) : QWidget(view) {
    setObjectName("MiniMapHeight");
    hide();
}

void MiniMapHeightBar::paintEvent(QPaintEvent*) {
    const MiniMapRenderer* map = Map();
    const MinimapHeightRenderer* bar = Bar();
    if (map == nullptr || bar == nullptr) {
        return;
    }
    QPainter painter(this);
    painter.fillRect(rect(),
                     QColor(255, 255, 255, static_cast<int>(map->HeightPanelBackgroundAlpha() * 255.0F)));
    painter.setPen(QColor(60, 60, 60));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    // The marker from the bar's bottom, in the bar's pixels.
    const double y = height() - 1 - bar->LinePosition() * height() / std::max(bar->AreaHeight, 1.0F);
    painter.fillRect(QRectF(1, y - 1, width() - 2, 3), QColor(255, 140, 0));
}

void MiniMapHeightBar::SetHeightAt(const QPointF& point) {
    if (auto* bar = Bar()) {
        // Up from the bar's centre, in its user-interface units.
        const double local = (height() / 2.0 - point.y()) * bar->AreaHeight / std::max(height(), 1);
        bar->SetLinePosition(static_cast<float>(local));
        update();
    }
}

void MiniMapHeightBar::mousePressEvent(QMouseEvent* event) {
    _pressed = TakesInput(_blocker, event);
    if (_pressed && event->button() == Qt::LeftButton) {
        SetHeightAt(event->position());
    }
}

void MiniMapHeightBar::mouseMoveEvent(QMouseEvent* event) {
    if (!_pressed) {
        event->ignore();
        return;
    }
    if (event->buttons() & Qt::LeftButton) {
        SetHeightAt(event->position());
    }
    event->accept();
}

void MiniMapHeightBar::mouseReleaseEvent(QMouseEvent* event) {
    if (!std::exchange(_pressed, false)) {
        event->ignore();
    }
}

void MiniMapHeightBar::enterEvent(QEnterEvent*) {
    _blocker.OnPointerEnter(core::Time::RealtimeSinceStartup());
    if (auto* bar = Bar()) {
        bar->OnPointerEnter();
    }
}

void MiniMapHeightBar::leaveEvent(QEvent*) {
    _blocker.OnPointerExit();
    if (auto* bar = Bar()) {
        bar->OnPointerExit();
    }
}

MiniMapPanel::MiniMapPanel(QWidget* view) : QWidget(view) {
    setObjectName("MiniMap");
    setMouseTracking(false);
    auto* in = new QToolButton(this);
    in->setObjectName("MiniMapZoomIn");
    in->setText("+");
    auto* out = new QToolButton(this);
    out->setObjectName("MiniMapZoomOut");
    out->setText("\u2212");
    connect(in, &QToolButton::clicked, this, [] {
        if (auto* map = Map()) {
            map->ZoomIn();
        }
    });
    connect(out, &QToolButton::clicked, this, [] {
        if (auto* map = Map()) {
            map->ZoomOut();
        }
    });
    in->move(4, 4);
    out->move(4, 30);
    for (QToolButton* button : {in, out}) {
        button->setGraphicsEffect(new QGraphicsOpacityEffect(button));
    }
    _heightBar = new MiniMapHeightBar(view);
    hide();
}

void MiniMapPanel::enterEvent(QEnterEvent*) {
    _blocker.OnPointerEnter(core::Time::RealtimeSinceStartup());
    if (auto* map = Map()) {
        map->OnPointerEnter();
    }
}

void MiniMapPanel::leaveEvent(QEvent*) {
    _blocker.OnPointerExit();
    if (auto* map = Map()) {
        map->OnPointerExit();
    }
}

void MiniMapPanel::Refresh() {
    const MiniMapRenderer* map = Map();
    // A shown PDF covers the model; the map gives way to it.
    const auto* state = core::GuiStateHandler::Instance();
    const bool pdfShown = state != nullptr && state->GetValue<bool>(core::ConfigKey::PdfTabActive);
    const bool shown = map != nullptr && map->Visible() && map->TextureWidth() > 0 && !pdfShown;
    if (!shown) {
        if (isVisible()) {
            hide();
            _heightBar->hide();
        }
        return;
    }
    const QSize size(static_cast<int>(map->ViewPortWidth), static_cast<int>(map->ViewPortHeight));
    const QWidget* view = parentWidget();
    // From the right edge as the renderer places it, below the view cube of the same corner.
    constexpr int kBelowTheCube = 20 + 150 + 8;
    const QPoint place(view->width() - size.width() + static_cast<int>(map->AnchoredPosition().x),
                       kBelowTheCube + static_cast<int>(map->AnchoredPosition().y));
    if (geometry() != QRect(place, size)) {
        setGeometry(QRect(place, size));
    }
    if (map->PictureVersion() != _version) {
        _version = map->PictureVersion();
        const int w = map->TextureWidth();
        const int h = map->TextureHeight();
        QImage image(w, h, QImage::Format_RGBA8888);
        const auto& pixels = map->Picture();
        // Row 0 of the picture is the southern edge: the image's last row.
        for (int y = 0; y < h; ++y) {
            std::memcpy(image.scanLine(h - 1 - y), pixels.data() + static_cast<std::ptrdiff_t>(y) * w,
                        static_cast<std::size_t>(w) * 4);
        }
        _image = std::move(image);
    }
    if (!isVisible()) {
        show();
        raise();
    }
    for (auto* effect : findChildren<QGraphicsOpacityEffect*>()) {
        effect->setOpacity(map->ZoomButtonAlpha());
    }
    if (auto* bar = Bar()) {
        bar->AreaHeight = map->ViewPortHeight;
        const QRect beside(place.x() - kHeightBarWidth - 2, place.y(), kHeightBarWidth, size.height());
        if (_heightBar->geometry() != beside) {
            _heightBar->setGeometry(beside);
        }
        if (!_heightBar->isVisible()) {
            _heightBar->show();
            _heightBar->raise();
        }
        _heightBar->update();
    }
    update();
}

QPointF MiniMapPanel::Local(const QPointF& point) const {
    const MiniMapRenderer* map = Map();
    if (map == nullptr) {
        return {};
    }
    const auto pos = map->TextureImagePosition();
    return {point.x() - (width() / 2.0 + pos.x), (height() / 2.0 - pos.y) - point.y()};
}

void MiniMapPanel::paintEvent(QPaintEvent*) {
    const MiniMapRenderer* map = Map();
    if (map == nullptr) {
        return;
    }
    QPainter painter(this);
    painter.fillRect(rect(), QColor(255, 255, 255, 150));
    const auto pos = map->TextureImagePosition();
    const QRectF target(width() / 2.0 + pos.x - map->TextureRenderWidth() / 2.0,
                        height() / 2.0 - pos.y - map->TextureRenderHeight() / 2.0, map->TextureRenderWidth(),
                        map->TextureRenderHeight());
    painter.setClipRect(rect());
    painter.drawImage(target, _image);
    // The wedge from the camera at the centre, its edges turned about the screen normal.
    const double radius = width() / 2.0 * map->FovFade();
    if (radius > 0.5) {
        const QPointF centre(width() / 2.0, height() / 2.0);
        auto edge = [&](float rotation) {
            const double angle = -rotation * std::numbers::pi / 180.0;
            return centre + QPointF(std::sin(angle) * radius, -std::cos(angle) * radius);
        };
        QPainterPath wedge;
        wedge.moveTo(centre);
        wedge.lineTo(edge(map->FovALineRotation()));
        wedge.lineTo(edge(map->FovBLineRotation()));
        wedge.closeSubpath();
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(wedge, QColor(255, 140, 0, 90));
        painter.setPen(QPen(QColor(255, 140, 0), 2));
        painter.drawLine(centre, edge(map->FovALineRotation()));
        painter.drawLine(centre, edge(map->FovBLineRotation()));
    }
    painter.setPen(QColor(60, 60, 60));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void MiniMapPanel::mousePressEvent(QMouseEvent* event) {
    if (!TakesInput(_blocker, event)) {
        return;
    }
    _pressed = event->position();
    _last = _pressed;
    _dragging = false;
    _button = event->button() == Qt::LeftButton ? 0 : event->button() == Qt::RightButton ? 1 : 2;
    event->accept();
}

void MiniMapPanel::mouseMoveEvent(QMouseEvent* event) {
    MiniMapRenderer* map = Map();
    if (map == nullptr || _button < 0) {
        event->ignore();
        return;
    }
    const QPointF now = event->position();
    if (!_dragging && QLineF(_pressed, now).length() > kDragThreshold) {
        _dragging = true;
    }
    if (_dragging) {
        const QPointF local = Local(now);
        const QPointF delta(now.x() - _last.x(), _last.y() - now.y());
        map->OnDrag(_button, {static_cast<float>(local.x()), static_cast<float>(local.y())},
                    {static_cast<float>(delta.x()), static_cast<float>(delta.y())});
    }
    _last = now;
    event->accept();
}

void MiniMapPanel::mouseReleaseEvent(QMouseEvent* event) {
    if (_button < 0) {
        event->ignore();
        return;
    }
    MiniMapRenderer* map = Map();
    if (map != nullptr) {
        if (_dragging) {
            map->OnEndDrag(_button);
        } else if (_button == 0) {
            const QPointF local = Local(event->position());
            map->OnPointerClick({static_cast<float>(local.x()), static_cast<float>(local.y())});
        }
    }
    _dragging = false;
    _button = -1;
    event->accept();
}

void MiniMapPanel::wheelEvent(QWheelEvent* event) {
    if (!TakesInput(_blocker, event)) {
        return;
    }
    if (MiniMapRenderer* map = Map()) {
        map->OnScroll(static_cast<float>(event->angleDelta().y()));
    }
    event->accept();
}

}  // namespace qzr::interaction
