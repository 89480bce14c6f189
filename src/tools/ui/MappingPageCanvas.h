#pragma once

// The page of the mapping view: the page being mapped drawn at the user's zoom inside a scroll area, the
// page points of the pins in their pair colours, and, for orthogonal mappings, the four border lines that
// mark the part of the page projected into the model. The mouse wheel and the pinch gesture zoom around
// the pointer; a pin or a border line is dragged with the left button, the page elsewhere scrolls.

#include <QImage>
#include <QPointer>
#include <QScrollArea>
#include <QWidget>

#include <memory>
#include <optional>

#include "math/types/Vector2.h"
#include "tools/mapping/TwoDThreeDMappingMeasureController.h"

namespace qzr::tools {

class MappingPageCanvas final : public QWidget, public IMappingPageViewer {
public:
    static constexpr double MinimumZoom = 0.25;
    static constexpr double MaximumZoom = 16.0;
    static constexpr double PinRadius = 8.0;

    MappingPageCanvas(QScrollArea& scroll, TwoDToThreeDController& mapping,
                      TwoDThreeDMappingMeasureController* pins);
    ~MappingPageCanvas() override;

    // The page drawn from `picture` (none: no page) of `pageSize` page units.
    void SetPage(const QImage& picture, const math::types::Vector2& pageSize);
    const QImage& PagePicture() const { return _picture; }
    bool HasPage() const { return !_picture.isNull(); }

    // Display pixels per page unit at zoom 1: the page fits the scroll area.
    double FitScale() const;
    double Zoom() const { return _zoom; }
    // Zooms to `zoom` (clamped) keeping the page point under `anchor` (canvas pixels) in place.
    void SetZoom(double zoom, const QPointF& anchor);

    // Page units from the lower-left corner to canvas pixels and back.
    QPointF ToCanvas(const math::types::Vector2& pagePoint) const;
    math::types::Vector2 ToPage(const QPointF& canvasPoint) const;

    math::types::Vector2 PageSize() const override { return _pageSize; }
    std::optional<math::types::Vector2> PlacementPoint() const override;
    void CenterToPdfPageCoordinate(const math::types::Vector2& fraction) override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool event(QEvent* event) override;
    // The page fits the scroll area anew when it changes size.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TwoDThreeDMappingMeasureController* Pins() const { return _pinsLifetime.expired() ? nullptr : _pins; }
    TwoDToThreeDController* Mapping() const { return _mappingLifetime.expired() ? nullptr : &_mapping; }
    void Relayout();
    int PinAt(const QPointF& point) const;
    PageVisibleBorderHandler* BorderAt(const QPointF& point) const;

    QScrollArea& _scroll;
    TwoDToThreeDController& _mapping;
    std::weak_ptr<void> _mappingLifetime;
    TwoDThreeDMappingMeasureController* _pins;
    std::weak_ptr<void> _pinsLifetime;
    QImage _picture;
    math::types::Vector2 _pageSize;
    double _zoom = 1.0;
    // What the left button holds: a pin's index, a border line, or the page (scrolling).
    int _draggedPin = -1;
    PageVisibleBorderHandler* _draggedBorder = nullptr;
    bool _panning = false;
    QPointF _lastPoint;
    core::Event<>::Token _borderToken = 0;
};

}  // namespace qzr::tools
