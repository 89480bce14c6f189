/*
 * Passes the export on to the workspace's save, which does the choosing and writing.
 */
#include "sketches/ui/SketchExporter.h"

#include "sketches/ui/SketchViewsController.h"

namespace qzr::sketches {

void SketchExporter::ExportSketch() {
    _views.SaveWithChooser(false);
}

}  // namespace qzr::sketches
