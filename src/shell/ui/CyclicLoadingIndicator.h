#pragma once

// A small turning indicator for open-ended work inside one view: a clipping texture updater whose threshold
// grows with time and wraps at 1, so the mask's pixels vanish in the order of their alpha values (a ring
// whose alpha grows with the angle turns like a clock hand) and all come back at the wrap.

#include <QPointer>
#include <QWidget>

#include "shell/ui/ClippingTextureUpdater.h"

namespace qzr::shell {

class CyclicLoadingIndicator : public ClippingTextureUpdater {
public:
    // The indicator is made under `parentWidget`; its object is Parent, shown and hidden by the view.
    explicit CyclicLoadingIndicator(QWidget* parentWidget, int size = 48);

    bool IndicatorActive = false;
    QPointer<QWidget> Parent;
    // Threshold change per second.
    float CycleSpeed = 0.5F;

protected:
    void Update() override;
    // The indicator's widgets go with it.
    void OnDestroy() override;
};

}  // namespace qzr::shell
