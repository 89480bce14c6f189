#pragma once

// The markup part of the annotations: the target handler on its scene object "MarkupTargetHandler", the
// screen canvas of 3D markups with its overlay camera, the markup tree kind and its container reader, and
// what the targets need of the program (cameras, sheets, tabs, the status bar).

#include "engine/scene/Ref.h"

namespace qzr::annotations {

class MarkupTargetHandler;

struct MarkupInstallation {
    engine::Ref<MarkupTargetHandler> Handler;
    void Uninstall();
};

MarkupInstallation InstallMarkup();

}  // namespace qzr::annotations
