#pragma once

// The sketch menu's Export: the user chooses a destination ("dgn" or "qzrc"; no name suggested) and the
// sketch in front goes to the DGN writer (a ".dgn" path, in any case) or to the shape exchange export
// (any other). Both are written by the sketch save, which picks the writer by the path's extension.

namespace qzr::sketches {

class SketchViewsController;

class SketchExporter {
public:
    explicit SketchExporter(SketchViewsController& views) : _views(views) {}

    // Without a file chooser nothing happens; without a sketch in front "No sketch selected" is logged.
    void ExportSketch();

private:
    SketchViewsController& _views;
};

}  // namespace qzr::sketches
