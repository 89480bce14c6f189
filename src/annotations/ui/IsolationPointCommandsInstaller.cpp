#include "annotations/sheets/SheetSketchObjects.h"
#include "annotations/ui/IsolationPointCommands.h"
#include "core/services/InstanceLocator.h"

namespace qzr::annotations {

SheetServices IsolationPointServices() {
    const auto* sketches = core::InstanceLocator::Resolve<SheetSketchObjects>();
    return sketches != nullptr ? sketches->Services() : nullptr;
}

}  // namespace qzr::annotations
