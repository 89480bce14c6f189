#pragma once

// Model objects made into 3D sketch items bring their meshes through the open package's object export:
// as coloured meshes, and for the older converted records as the OBJ text of an object named "Dummy".

#include <functional>
#include <optional>
#include <vector>

#include "core/ids/Guid.h"
#include "core/jobs/Routine.h"
#include "model/ids/ElementIdentifier.h"
#include "sketches/factories/SketchItemFactory.h"
#include "sketches/importing/CustomObjMeshPreparation.h"

namespace qzr::app {

class OpenPackage;

// The meshes of the model objects with these identifiers, handed to the result once exported; none when
// no package is open or none of them is a 3D object.
using ModelMeshSource = std::function<core::Routine(
    std::vector<core::Guid>,
    std::function<void(std::optional<std::vector<sketches::importing::ColoredMesh>>)>)>;
ModelMeshSource ModelMeshesFromExport(OpenPackage open);

// The OBJ and MTL texts of the model objects; none when no package is open or the export fails.
using ModelObjTextSource =
    std::function<core::Routine(std::vector<model::elements::ElementIdentifier>,
                                std::function<void(std::optional<sketches::factories::ModelObjText>)>)>;
ModelObjTextSource ModelObjTextFromExport(OpenPackage open);

}  // namespace qzr::app
