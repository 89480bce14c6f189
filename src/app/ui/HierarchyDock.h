#pragma once

// The model hierarchy's panel docked beside the 3D view, with the package's drawings, P&ID sheets and
// documents as its further top-level folders.

#include <functional>

class QMainWindow;

namespace qzr::engine {
class EngineView;
}
namespace qzr::interaction {
class Selection;
}
namespace qzr::pid {
class PDFController;
}

namespace qzr::app {

class OpenPackage;

// Docks the panel once the start-up has registered the model hierarchy; it follows the view's frames. The
// panel and the tree bar over the view select in and follow `selection`, which outlives the window; the
// drawings, sheets and documents are those of the package that `open` opens, the drawings and documents
// opened by the PDF controller `documents` answers.
using PdfControllerGetter = std::function<pid::PDFController*()>;
void AddHierarchyDock(QMainWindow& window, engine::EngineView& view, interaction::Selection& selection,
                      OpenPackage open, PdfControllerGetter documents);

}  // namespace qzr::app
