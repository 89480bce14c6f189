#pragma once

// Imported sketch items: where their OBJ file is found, how its meshes become the item's solids, and how
// an item's meshes are written back as OBJ text for a sketch file.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "math/mesh/PseudoMesh.h"
#include "sketches/importing/ObjImporter.h"

namespace qzr::sketches::items {
class SketchCustomOBJ;
class SketchItem;
class SketchItemKit;
}  // namespace qzr::sketches::items

namespace qzr::sketches::importing {

// Where the OBJ file of an imported item is read from; empty when it is nowhere it may be read from.
//
// A path that comes from a sketch file is outside input: it is taken only as a relative path to a file in
// the sketch file's folder or below (after "." and ".." are resolved, and symbolic links followed), never
// as an absolute path, a path leaving that folder, or a web address. A path the user chose in this
// program (the file chooser, the catalogue) is taken as it is when it names a regular local file.
std::filesystem::path ResolveCustomObjPath(const std::string& path,
                                           const std::optional<std::filesystem::path>& sketchFile,
                                           bool fromSketchFile);

// The text of a local OBJ file, at most `limits.MaxBytes` long; a base::IOError naming the file when it
// cannot be read, a base::FormatError when it is too large.
std::string ReadObjFile(const std::filesystem::path& file, const ObjImportLimits& limits = {});

// The render template every mesh of an imported item is an instance of, "Prefabs/Sketch/CustomRenderObject":
// a child object "CustomRenderObject" with a mesh filter and renderer. Registered with the engine's
// templates when first asked for.
const char* CustomObjRenderTemplate();

// Gives the item one solid per mesh, each an instance of the render template: the mesh in engineering axes (the file's axes are the scene's), its
// colour the first vertex colour or cyan. Then the meshes are centred on the item (not in height for an
// item made from model objects), and, when `standOnPlace`, an item from a file is raised to stand on its
// place (an item read back from a sketch file already stands where it was saved).
void AddCustomObjMeshes(const items::SketchItemKit& kit, items::SketchCustomOBJ& item,
                        const std::vector<ObjMesh>& meshes, bool fromModelObjects, bool standOnPlace = true);

// The item's solids made from model objects: one instance of the render template per prepared mesh (engineering axes, its own colour, or
// black without one), centred on the item but not in height.
void AddPreparedMeshes(const items::SketchItemKit& kit, items::SketchCustomOBJ& item,
                       const std::vector<math::PseudoMesh>& prepared);

// The meshes of the item and its children, as the scene draws them (scene axes, no model offset), written
// as one OBJ group "Sketch" without materials.
void ExportCustomObject(const items::SketchItem& item, std::ostream& out);

// The name of an item made of model objects, from their "Name" attributes in the order of the objects
// (none where an object has none): the most frequent value, texts compared exactly; of equally frequent
// values the one met first. None when no object has a name.
std::optional<std::string> MostFrequentName(const std::vector<std::optional<std::string>>& names);

}  // namespace qzr::sketches::importing
