#pragma once

// A small turning indicator for open-ended work inside one view: the target image is shown where its
// mask's alpha lies above a threshold that grows with time and wraps at 1, so the mask's pixels vanish in
// the order of their alpha values and all come back at the wrap.

#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QWidget>

#include "engine/scene/Component.h"

namespace qzr::shell {

class CyclicLoadingIndicator : public engine::Component {
public:
    // The indicator is made under `parentWidget`; its object is Parent, shown and hidden by the view.
    explicit CyclicLoadingIndicator(QWidget* parentWidget, int size = 48);

    bool IndicatorActive = false;
    QPointer<QWidget> Parent;
    // Threshold change per second.
    float CycleSpeed = 0.5F;

    float AlphaThresthold() const { return _alphaThreshold; }
    // The mask (its alpha decides the order) and the colour of the shown pixels.
    void SetMask(QImage mask);
    void SetColor(QColor color);
    // The picture shown now.
    const QImage& ClippedImage() const { return _clipped; }

protected:
    void Update() override;

private:
    void Recompute();

    QPointer<QLabel> _target;
    QImage _mask;
    QColor _color{0x4a, 0x90, 0xd9};
    QImage _clipped;
    float _alphaThreshold = 0.0F;
    float _shownThreshold = -1.0F;
};

}  // namespace qzr::shell
