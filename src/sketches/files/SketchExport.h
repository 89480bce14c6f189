#pragma once

// Exporting a sketch to the shape exchange file ("qzrc"): the exporter is the model's (per object a
// header line, its colour line and the command lines of its shapes); this part collects a sketch's objects.

#include <functional>
#include <vector>

#include "core/ids/Guid.h"
#include "model/files/QzrcExport.h"
#include "model/ids/ElementIdentifier.h"
#include "shell/IDgnShapeWriter.h"

namespace qzr::sketches::items {
class SketchItem;
}

namespace qzr::sketches::files {

using model::files::AspectName;
using model::files::BuildQzrcMessage;
using model::files::ExternalFrameworkShapeExportHost;
using model::files::IShapeExportHost;
using model::files::QzrcExporter;
using model::files::QzrcExportType;
using model::files::QzrcHeader;
using model::files::QzrcObject;
using model::files::QzrcOutputFile;

// The objects of a sketch's items, in the given order: every item but the containers (their children
// are items of the sketch and come themselves); the colour line of the item's colour (aspect 1), then
// each command line of every active shape of the item and its children in engineering conventions, vessel
// ends left out; and its attribute lines: key and value of each attribute of its property set that is not
// hidden, in the set's order. `uidOf` gives the GUID registered for an item's identifier.
std::vector<QzrcObject> CollectSketchObjects(
    const std::vector<items::SketchItem*>& sketchItems,
    const std::function<core::Guid(const model::elements::ElementIdentifier&)>& uidOf);

// The DGN objects of a sketch's items, in the given order: every item but missing, deactivated ones and
// containers gives one object (also an empty one). A colour shape starts the object of an item whose
// colour differs from the one before (the first compared with cyan); then come the engineering shapes of
// the item's and its active children's render information, when the item is shown (its scene object
// active and its first renderer, inactive children searched too, enabled).
std::vector<shell::IDgnShapeWriter::Object> CollectSketchDgnObjects(
    const std::vector<items::SketchItem*>& sketchItems);
// Whether an item's shapes go into its DGN object.
bool IsEligibleSketchItem(const items::SketchItem& item);

}  // namespace qzr::sketches::files
