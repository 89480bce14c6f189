/*
 * Shows a page picture in a scroll area with its visible border and pins, and turns mouse, wheel
 * and pinch input into dragging, panning and zooming. Pins and borders are kept in page
 * coordinates, with y pointing up, and pass through ToCanvas and ToPage, which share the scale
 * FitScale() * _zoom. A new page, a new zoom or a resized viewport leads to Relayout, which gives
 * the widget its size. A press picks a pin, a border line or panning, moves carry that choice on,
 * and the release ends it.
 */
#include "tools/ui/MappingPageCanvas.h"

#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace qzr::tools {

using math::types::Vector2;

namespace {

// How near the pointer must come to a border line to take it, in pixels.
constexpr double BorderGrip = 5.0;

QColor ToQColor(const math::types::Color& c) {
    return QColor::fromRgbF(c.r, c.g, c.b, c.a);
}

}  // namespace

MappingPageCanvas::MappingPageCanvas(QScrollArea& scroll, TwoDToThreeDController& mapping,
                                     TwoDThreeDMappingMeasureController* pins)
    : QWidget(&scroll),
      _scroll(scroll),
      _mapping(mapping),
      _mappingLifetime(mapping.Lifetime()),
      _pins(pins),
      _pinsLifetime(pins != nullptr ? pins->Lifetime() : std::weak_ptr<void>()) {
    setObjectName("PdfCanvas");
    // Without tracking, move events come only while a button is down, and the cursor could not
    // change over a border line.
    setMouseTracking(true);
    setAttribute(Qt::WA_AcceptTouchEvents);
    _borderToken = mapping.OnVisibleBorderChanged.Subscribe([this] { update(); });
    if (pins != nullptr) {
        pins->SetPageViewer(this);
    }
    // The fitted scale depends on the viewport's size, so its resizes are watched from here.
    _scroll.viewport()->installEventFilter(this);
}

bool MappingPageCanvas::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _scroll.viewport() && event->type() == QEvent::Resize) {
        Relayout();
    }
    return QWidget::eventFilter(watched, event);
}

MappingPageCanvas::~MappingPageCanvas() {
    // The border callback and the pins' viewer pointer both lead to this object, so they are
    // withdrawn from whichever controller still lives.
    if (TwoDToThreeDController* mapping = Mapping()) {
        mapping->OnVisibleBorderChanged.Unsubscribe(_borderToken);
    }
    if (TwoDThreeDMappingMeasureController* pins = Pins()) {
        pins->SetPageViewer(nullptr);
    }
}

void MappingPageCanvas::SetPage(const QImage& picture, const Vector2& pageSize) {
    _picture = picture;
    _pageSize = pageSize;
    // A zoom of 1 shows the whole page fitted to the viewport.
    _zoom = 1.0;
    Relayout();
    update();
}

// The smaller ratio wins so that the whole page fits: a page of 600 by 800 in a viewport of 900 by
// 400 gives min(1.5, 0.5) = 0.5. The floor of 0.01 keeps the scale above zero, since ToPage
// divides by it.
double MappingPageCanvas::FitScale() const {
    if (_pageSize.x <= 0 || _pageSize.y <= 0) {
        return 1.0;
    }
    const QSize room = _scroll.viewport()->size();
    return std::max(0.01, std::min(room.width() / static_cast<double>(_pageSize.x),
                                   room.height() / static_cast<double>(_pageSize.y)));
}

void MappingPageCanvas::Relayout() {
    const double scale = FitScale() * _zoom;
    if (_picture.isNull()) {
        resize(_scroll.viewport()->size());
        return;
    }
    resize(std::max(1, static_cast<int>(std::lround(_pageSize.x * scale))),
           std::max(1, static_cast<int>(std::lround(_pageSize.y * scale))));
}

// Keeps the page point under the anchor in place on the screen. With the scale going from 1 to 2,
// an anchor at canvas x 200 and a bar at 50 lie at viewport x 150; the point moves to canvas x
// 400, so the bar is set to 250.
void MappingPageCanvas::SetZoom(double zoom, const QPointF& anchor) {
    if (_picture.isNull()) {
        return;
    }
    // Must be read before _zoom changes, as ToPage uses the current scale.
    const Vector2 held = ToPage(anchor);
    const QPointF onViewport =
        anchor - QPointF(_scroll.horizontalScrollBar()->value(), _scroll.verticalScrollBar()->value());
    _zoom = std::clamp(zoom, MinimumZoom, MaximumZoom);
    // The widget needs its new size before the bars are set, because a bar clamps its value to the
    // range that this size gives.
    Relayout();
    const QPointF moved = ToCanvas(held);
    _scroll.horizontalScrollBar()->setValue(static_cast<int>(std::lround(moved.x() - onViewport.x())));
    _scroll.verticalScrollBar()->setValue(static_cast<int>(std::lround(moved.y() - onViewport.y())));
    update();
}

// The canvas counts y downwards from the page's top edge: with a page height of 800 and a scale of
// 0.5, page y 800 becomes 0 and page y 0 becomes 400.
QPointF MappingPageCanvas::ToCanvas(const Vector2& pagePoint) const {
    const double scale = FitScale() * _zoom;
    return {pagePoint.x * scale, (_pageSize.y - pagePoint.y) * scale};
}

// The inverse of ToCanvas: with the same height and scale, canvas (100, 100) is page (200, 600).
Vector2 MappingPageCanvas::ToPage(const QPointF& canvasPoint) const {
    const double scale = FitScale() * _zoom;
    return Vector2(static_cast<float>(canvasPoint.x() / scale),
                   static_cast<float>(_pageSize.y - canvasPoint.y() / scale));
}

std::optional<Vector2> MappingPageCanvas::PlacementPoint() const {
    if (_picture.isNull()) {
        return std::nullopt;
    }
    // The middle of what the scroll area shows, kept on the page.
    const QSize room = _scroll.viewport()->size();
    const QPointF middle = mapFrom(_scroll.viewport(), QPointF(room.width() / 2.0, room.height() / 2.0));
    const Vector2 point = ToPage(middle);
    // A page smaller than the viewport may not reach its middle, so the point is brought back to
    // the nearest edge.
    return Vector2(std::clamp(point.x, 0.0F, _pageSize.x), std::clamp(point.y, 0.0F, _pageSize.y));
}

void MappingPageCanvas::CenterToPdfPageCoordinate(const Vector2& fraction) {
    const QPointF at = ToCanvas(Vector2(fraction.x * _pageSize.x, fraction.y * _pageSize.y));
    // Margins of half the viewport on each side leave one position that satisfies them, which
    // centres the point as far as the bars can scroll.
    _scroll.ensureVisible(static_cast<int>(at.x()), static_cast<int>(at.y()), _scroll.viewport()->width() / 2,
                          _scroll.viewport()->height() / 2);
}

int MappingPageCanvas::PinAt(const QPointF& point) const {
    const TwoDThreeDMappingMeasureController* pins = Pins();
    if (pins == nullptr) {
        return -1;
    }
    int best = -1;
    // Distances are measured in canvas pixels, so the reach around a pin is the same at any zoom.
    // The nearest pin wins, and at equal distance the later one, which is also painted on top.
    double bestDistance = PinRadius + 2.0;
    for (const int index : pins->PairIndexes()) {
        if (const TwoDMeasureNode* node = pins->TwoDNode(index)) {
            const QPointF at = ToCanvas(node->Position());
            const double d = std::hypot(at.x() - point.x(), at.y() - point.y());
            if (d <= bestDistance) {
                best = index;
                bestDistance = d;
            }
        }
    }
    return best;
}

PageVisibleBorderHandler* MappingPageCanvas::BorderAt(const QPointF& point) const {
    TwoDToThreeDController* mapping = Mapping();
    if (mapping == nullptr || !mapping->VisibleBorderActive() || _picture.isNull()) {
        return nullptr;
    }
    for (PageVisibleBorderHandler& line : mapping->VisiblePageBorders()) {
        const bool horizontal =
            line.BorderType == VisibleBorder::North || line.BorderType == VisibleBorder::South;
        // A line is tested by its one fixed coordinate, so it can be taken anywhere along its
        // length; the other coordinate is a filler.
        const QPointF at = horizontal ? ToCanvas(Vector2(0, line.PagePosition()))
                                      : ToCanvas(Vector2(line.PagePosition(), 0));
        const double distance = horizontal ? std::abs(at.y() - point.y()) : std::abs(at.x() - point.x());
        if (distance <= BorderGrip) {
            return &line;
        }
    }
    return nullptr;
}

void MappingPageCanvas::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Mid));
    if (_picture.isNull()) {
        return;
    }
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Page point (width, 0) is the lower right corner, since page y points up.
    painter.drawImage(QRectF(QPointF(0, 0), ToCanvas(Vector2(_pageSize.x, 0))), _picture);
    painter.setRenderHint(QPainter::Antialiasing);
    if (TwoDToThreeDController* mapping = Mapping(); mapping != nullptr && mapping->VisibleBorderActive()) {
        // The border is held in fractions of the page, measured from the bottom. With y 0.25,
        // height 0.5, a page height of 800 and a scale of 0.5, its top is page y 600, canvas 100,
        // and its bottom page y 200, canvas 300.
        const math::types::Rect& b = mapping->VisibleBorder();
        const QRectF visible(ToCanvas(Vector2(b.x * _pageSize.x, (b.y + b.height) * _pageSize.y)),
                             ToCanvas(Vector2((b.x + b.width) * _pageSize.x, b.y * _pageSize.y)));
        // Outside the visible part the page is dimmed.
        QPainterPath outside;
        outside.addRect(QRectF(rect()));
        QPainterPath inside;
        inside.addRect(visible);
        painter.fillPath(outside.subtracted(inside), QColor(0, 0, 0, 70));
        painter.setPen(QPen(QColor(255, 140, 0), 2.0, Qt::DashLine));
        for (const PageVisibleBorderHandler& line : mapping->VisiblePageBorders()) {
            const float at = line.PagePosition();
            if (line.BorderType == VisibleBorder::North || line.BorderType == VisibleBorder::South) {
                painter.drawLine(ToCanvas(Vector2(0, at)), ToCanvas(Vector2(_pageSize.x, at)));
            } else {
                painter.drawLine(ToCanvas(Vector2(at, 0)), ToCanvas(Vector2(at, _pageSize.y)));
            }
        }
    }
    if (const TwoDThreeDMappingMeasureController* pins = Pins()) {
        for (const int index : pins->PairIndexes()) {
            const TwoDMeasureNode* node = pins->TwoDNode(index);
            if (node == nullptr) {
                continue;
            }
            const QPointF at = ToCanvas(node->Position());
            const bool selected = index == pins->CurrentIndex();
            painter.setPen(QPen(selected ? Qt::white : QColor(20, 20, 20), selected ? 3.0 : 1.5));
            painter.setBrush(ToQColor(pins->GetColorForIndex(index)));
            painter.drawEllipse(at, PinRadius, PinRadius);
            painter.setPen(QPen(QColor(20, 20, 20), 1.0));
            // The cross marks the exact point inside the disc.
            painter.drawLine(at - QPointF(PinRadius / 2, 0), at + QPointF(PinRadius / 2, 0));
            painter.drawLine(at - QPointF(0, PinRadius / 2), at + QPointF(0, PinRadius / 2));
        }
    }
}

void MappingPageCanvas::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || _picture.isNull()) {
        QWidget::mousePressEvent(event);
        return;
    }
    _lastPoint = event->position();
    // Pins are painted over the border lines, so a press tries them first; a press that hits
    // neither starts panning.
    _draggedPin = PinAt(event->position());
    if (_draggedPin < 0) {
        _draggedBorder = BorderAt(event->position());
    }
    _panning = _draggedPin < 0 && _draggedBorder == nullptr;
    if (_panning) {
        setCursor(Qt::ClosedHandCursor);
    }
    event->accept();
}

void MappingPageCanvas::mouseMoveEvent(QMouseEvent* event) {
    const QPointF point = event->position();
    if (_draggedPin < 0 && _draggedBorder == nullptr && !_panning) {
        // Over a border line the cursor shows which way it moves.
        if (PageVisibleBorderHandler* line = BorderAt(point)) {
            const bool horizontal =
                line->BorderType == VisibleBorder::North || line->BorderType == VisibleBorder::South;
            setCursor(horizontal ? Qt::SizeVerCursor : Qt::SizeHorCursor);
        } else {
            unsetCursor();
        }
        return;
    }
    // Taking the difference of two page points cancels the offset and turns y round: 10 pixels
    // down at a scale of 0.5 is -20 in page units.
    const Vector2 delta = ToPage(point) - ToPage(_lastPoint);
    if (_draggedPin >= 0) {
        if (TwoDThreeDMappingMeasureController* pins = Pins()) {
            if (TwoDMeasureNode* node = pins->TwoDNode(_draggedPin)) {
                node->Drag(delta);
            }
        }
        _lastPoint = point;
        update();
    } else if (_draggedBorder != nullptr) {
        _draggedBorder->Drag(delta);
        _lastPoint = point;
        update();
    } else if (_panning) {
        // The page follows the pointer; the scroll bars move the other way.
        const QPointF moved = point - _lastPoint;
        // When the pointer goes from canvas x 100 to 110, the bar drops by 10 and the canvas
        // shifts right by 10, so the pointer is over x 100 again.
        _scroll.horizontalScrollBar()->setValue(_scroll.horizontalScrollBar()->value() -
                                                static_cast<int>(std::lround(moved.x())));
        _scroll.verticalScrollBar()->setValue(_scroll.verticalScrollBar()->value() -
                                              static_cast<int>(std::lround(moved.y())));
        // The canvas moved under the pointer by what it scrolled.
        _lastPoint = point - moved;
    }
    event->accept();
}

void MappingPageCanvas::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    if (_draggedBorder != nullptr) {
        // Letting go of a line: the controller reads the visible border back.
        PageVisibleBorderHandler* line = _draggedBorder;
        // Cleared before PointerExit, so that whatever this call sets off finds no line being
        // dragged.
        _draggedBorder = nullptr;
        if (Mapping() != nullptr) {
            line->PointerExit();
        }
    }
    _draggedPin = -1;
    _panning = false;
    unsetCursor();
    update();
    event->accept();
}

void MappingPageCanvas::wheelEvent(QWheelEvent* event) {
    if (_picture.isNull()) {
        QWidget::wheelEvent(event);
        return;
    }
    // An ordinary wheel notch reports 120, and each notch multiplies the zoom by 1.2: a delta of
    // 240 gives 2 steps and a factor of 1.44. Finer devices give fractions of a step.
    const double steps = event->angleDelta().y() / 120.0;
    if (steps != 0) {
        SetZoom(_zoom * std::pow(1.2, steps), event->position());
    }
    event->accept();
}

bool MappingPageCanvas::event(QEvent* event) {
    if (event->type() == QEvent::NativeGesture) {
        auto* gesture = static_cast<QNativeGestureEvent*>(event);
        if (gesture->gestureType() == Qt::ZoomNativeGesture) {
            // The gesture's value is a relative change, so 0.1 enlarges the zoom by a tenth; its
            // global position is mapped here because SetZoom expects canvas coordinates.
            SetZoom(_zoom * (1.0 + gesture->value()), mapFromGlobal(gesture->globalPosition()));
            return true;
        }
    }
    return QWidget::event(event);
}

}  // namespace qzr::tools
