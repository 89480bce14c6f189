#pragma once

// How a sketch made outside the object tree joins the project: as an open sketch object at the tree's
// model root, unsaved, so that a project save keeps it and closing the program asks while it is unsaved.

#include <functional>
#include <memory>

namespace qzr::sketches {

class SketchView;
struct SketchObjectServices;

// The joining for the sketch workspace: through the object tree of the open package (nothing while none
// is there), as objects that reach `services`.
std::function<void(const std::shared_ptr<SketchView>&)> SketchProjectJoin(
    const SketchObjectServices& services);

}  // namespace qzr::sketches
