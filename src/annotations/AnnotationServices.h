#pragma once

// What the annotations reach of the rest of the program, handed to each by the annotations installer when
// it makes them: what the P&ID viewer's parts reach (the core services and the user object tree, made
// before the annotations, and the window's boxes), and what comes with the model (its element registry
// and its P&ID viewer), asked for each time it is used and none while it is not there.

#include <functional>

#include "pid/view/ViewerServices.h"

namespace qzr::model::elements {
class MasterElementStorage;
}
namespace qzr::pid {
class ISorviPidTabBar;
class SorviPidController;
class SorviPidRepository;
namespace sketch {
class SorviPidSketchController;
}
}  // namespace qzr::pid

namespace qzr::annotations {

struct AnnotationServices : pid::ViewerServices {
    std::function<model::elements::MasterElementStorage*()> Elements;
    std::function<pid::SorviPidController*()> SheetViewer;
    std::function<pid::SorviPidRepository*()> Sheets;
    std::function<pid::ISorviPidTabBar*()> SheetTabBar;
    std::function<pid::sketch::SorviPidSketchController*()> Sketches;

    model::elements::MasterElementStorage* ElementRegistry() const { return Elements ? Elements() : nullptr; }
    pid::SorviPidController* Viewer() const { return SheetViewer ? SheetViewer() : nullptr; }
    pid::SorviPidRepository* SheetRepository() const { return Sheets ? Sheets() : nullptr; }
    pid::ISorviPidTabBar* TabBar() const { return SheetTabBar ? SheetTabBar() : nullptr; }
    pid::sketch::SorviPidSketchController* SheetSketches() const { return Sketches ? Sketches() : nullptr; }
};

}  // namespace qzr::annotations
