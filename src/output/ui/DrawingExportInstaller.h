#pragma once

// The windows of new drawings and the view of drawings, installed in the main window.

#include <memory>

#include "output/ui/DrawingExportWindow.h"

class QWidget;

namespace qzr::output {

// As InstallDrawingExport(parent, services), with the window's and the open model's services found when
// a window or view asks.
std::shared_ptr<void> InstallDrawingExport(QWidget& parent);

}  // namespace qzr::output
