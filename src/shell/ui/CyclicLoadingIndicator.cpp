#include "shell/ui/CyclicLoadingIndicator.h"

#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/time/Time.h"

namespace qzr::shell {

namespace {

// A ring whose alpha grows with the angle: cutting it at a rising threshold turns it like a clock hand.
QImage RingMask(int size) {
    QImage mask(size, size, QImage::Format_ARGB32);
    mask.fill(Qt::transparent);
    const double centre = (size - 1) / 2.0;
    const double outer = size / 2.0;
    const double inner = outer * 0.6;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const double dx = x - centre;
            const double dy = y - centre;
            const double r = std::hypot(dx, dy);
            if (r < inner || r > outer) {
                continue;
            }
            const double angle = std::atan2(dx, -dy);  // 0 at the top, clockwise
            const double share = (angle < 0 ? angle + 2 * std::numbers::pi : angle) / (2 * std::numbers::pi);
            mask.setPixel(x, y,
                          qRgba(255, 255, 255, std::clamp(static_cast<int>(share * 254.0) + 1, 1, 255)));
        }
    }
    return mask;
}

}  // namespace

CyclicLoadingIndicator::CyclicLoadingIndicator(QWidget* parentWidget, int size) {
    auto* box = new QWidget(parentWidget);
    box->setObjectName("CyclicLoadingIndicator");
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    _target = new QLabel(box);
    _target->setFixedSize(size, size);
    layout->addWidget(_target);
    Parent = box;
    _mask = RingMask(size);
    Recompute();
}

void CyclicLoadingIndicator::SetMask(QImage mask) {
    _mask = mask.convertToFormat(QImage::Format_ARGB32);
    _shownThreshold = -1.0F;
    Recompute();
}

void CyclicLoadingIndicator::SetColor(QColor color) {
    _color = color;
    _shownThreshold = -1.0F;
    Recompute();
}

void CyclicLoadingIndicator::Update() {
    if (IndicatorActive) {
        _alphaThreshold += static_cast<float>(core::Time::DeltaTime()) * CycleSpeed;
        if (_alphaThreshold > 1.0F) {
            _alphaThreshold -= 1.0F;
        }
    }
    Recompute();
}

void CyclicLoadingIndicator::Recompute() {
    if (_alphaThreshold == _shownThreshold) {
        return;
    }
    _shownThreshold = _alphaThreshold;
    _clipped = QImage(_mask.size(), QImage::Format_ARGB32);
    _clipped.fill(Qt::transparent);
    const QRgb shown = _color.rgba();
    for (int y = 0; y < _mask.height(); ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(_mask.constScanLine(y));
        auto* out = reinterpret_cast<QRgb*>(_clipped.scanLine(y));
        for (int x = 0; x < _mask.width(); ++x) {
            if (static_cast<float>(qAlpha(in[x])) / 255.0F > _alphaThreshold) {
                out[x] = shown;
            }
        }
    }
    if (_target) {
        _target->setPixmap(QPixmap::fromImage(_clipped));
    }
}

}  // namespace qzr::shell
