/*
 * Builds a ring-shaped alpha mask and a label to show it, then moves the clipping threshold on
 * with time. The constructor hands the mask to the base class and creates the widgets; Update
 * advances the threshold before the base class does its own update.
 */
#include "shell/ui/CyclicLoadingIndicator.h"

#include <QLabel>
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
    // Pixel centres sit on whole coordinates, so a size of 48 has its centre at 23.5, with radii
    // of 24 and 14.4.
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
            // Ring pixels get alpha 1 to 255, so even the first one at the top differs from the
            // transparent surroundings. A quarter turn, pointing right, gives 0.25 * 254 + 1, cut
            // to 64.
            mask.setPixel(x, y,
                          qRgba(255, 255, 255, std::clamp(static_cast<int>(share * 254.0) + 1, 1, 255)));
        }
    }
    return mask;
}

QLabel* MakeTarget(QWidget* parentWidget, int size, QPointer<QWidget>& parent) {
    auto* box = new QWidget(parentWidget);
    box->setObjectName("CyclicLoadingIndicator");
    // The ring's pixels are white: a dark round backing keeps them in sight on light pages.
    box->setStyleSheet(QStringLiteral("#CyclicLoadingIndicator { background: rgba(0, 0, 0, 110); "
                                      "border-radius: %1px; }")
                           .arg(size / 2));
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* target = new QLabel(box);
    target->setFixedSize(size, size);
    layout->addWidget(target);
    parent = box;
    return target;
}

}  // namespace

// The base class starts with a null target because MakeTarget writes to Parent, a member that is
// constructed only after the base.
CyclicLoadingIndicator::CyclicLoadingIndicator(QWidget* parentWidget, int size)
    : ClippingTextureUpdater(nullptr, RingMask(size)) {
    TargetImage = MakeTarget(parentWidget, size, Parent);
}

void CyclicLoadingIndicator::Update() {
    if (IndicatorActive) {
        AlphaThresthold += static_cast<float>(core::Time::DeltaTime()) * CycleSpeed;
        if (AlphaThresthold > 1.0F) {
            // Subtracting 1 instead of resetting to 0 keeps the overshoot, so 1.02 goes on from
            // 0.02 and the speed stays even.
            AlphaThresthold -= 1.0F;
        }
    }
    ClippingTextureUpdater::Update();
}

void CyclicLoadingIndicator::OnDestroy() {
    ClippingTextureUpdater::OnDestroy();
    // Deleting the box takes the label with it. Parent is null if the widget above has already
    // deleted the box, and the delete then does nothing.
    delete Parent.data();
}

}  // namespace qzr::shell
