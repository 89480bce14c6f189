#pragma once

// Exporting a sketch to the shape exchange file ("qzrc"): the exporter is the model's (per object a
// header line, its colour line and the command lines of its shapes); this part collects a sketch's objects.

#include <functional>
#include <vector>

#include "core/ids/Guid.h"
#include "model/files/QzrcExport.h"
#include "model/ids/ElementIdentifier.h"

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
// ends left out. `uidOf` gives the GUID registered for an item's identifier.
std::vector<QzrcObject> CollectSketchObjects(
    const std::vector<items::SketchItem*>& sketchItems,
    const std::function<core::Guid(const model::elements::ElementIdentifier&)>& uidOf);

}  // namespace qzr::sketches::files
