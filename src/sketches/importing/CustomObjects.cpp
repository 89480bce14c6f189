/*
 * An imported item's path is resolved to a local file, whose text is read within a size limit.
 * Meshes become solids in AddCustomObjMeshes or, when already prepared, in AddPreparedMeshes; both
 * add all solids first and then let CentreSolids shift them together. Centring moves scene objects
 * and leaves the mesh data alone. File meshes have y and z swapped on the way in, and
 * ExportCustomObject swaps them back on the way out.
 */
#include "sketches/importing/CustomObjects.h"

#include <fstream>
#include <map>
#include <memory>
#include <system_error>

#include "base/Errors.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Templates.h"
#include "math/mesh/PseudoMesh.h"
#include "math/shapes/PlyShapeDefinition.h"
#include "sketches/items/RenderInformation.h"
#include "sketches/items/SketchCustomObj.h"
#include "sketches/items/SketchItemKit.h"

namespace qzr::sketches::importing {
namespace {

namespace fs = std::filesystem;
using math::Vector3D;
using math::types::Color;
using math::types::Color32;
using math::types::Vector3;

bool IsWebAddress(const std::string& path) {
    return path.find("://") != std::string::npos;
}

// The error code overload makes a missing or unreadable path answer false instead of throwing.
bool IsRegularFile(const fs::path& path) {
    std::error_code error;
    return fs::is_regular_file(path, error);
}

// Whether `path` lies in `folder` or below it; both canonical.
bool IsInside(const fs::path& path, const fs::path& folder) {
    // Compares whole path elements, not text, so "/a/bc" does not count as lying in "/a/b".
    auto p = path.begin();
    for (auto f = folder.begin(); f != folder.end(); ++f, ++p) {
        if (f->empty()) {
            continue;  // a final separator
        }
        if (p == path.end() || *p != *f) {
            return false;
        }
    }
    return true;
}

Vector3D Engineering(const Vector3& v) {
    return {v.x, v.z, v.y};
}
Vector3 Scene(const Vector3D& v) {
    return {static_cast<float>(v.X), static_cast<float>(v.Z), static_cast<float>(v.Y)};
}

}  // namespace

fs::path ResolveCustomObjPath(const std::string& path, const std::optional<fs::path>& sketchFile,
                              bool fromSketchFile) {
    if (path.empty() || IsWebAddress(path)) {
        return {};
    }
    const fs::path stored(path);
    if (fromSketchFile) {
        // A root name or root directory is refused separately because on Windows "C:x.obj" and
        // "\x.obj" are not absolute, yet joining them to the folder would replace part or all of
        // it.
        if (!sketchFile || stored.is_absolute() || stored.has_root_name() || stored.has_root_directory()) {
            return {};
        }
        std::error_code error;
        // The folder is resolved too, since the candidate is: if the folder were reached through a
        // symbolic link, the two would otherwise start differently and a file inside would be
        // refused.
        const auto folder = fs::weakly_canonical(sketchFile->parent_path(), error);
        if (error) {
            return {};
        }
        // Resolving has to precede the folder check. For a sketch in "/s", "deep/../../x.obj"
        // becomes "/x.obj", which fails it, while the unresolved text would still begin with "/s".
        const auto candidate = fs::weakly_canonical(folder / stored, error);
        if (error || !IsInside(candidate, folder) || !IsRegularFile(candidate)) {
            return {};
        }
        return candidate;
    }
    // A relative path is tried beside the sketch file first. Failing that, the last line tests it
    // as it stands, which means against the process's working directory.
    if (sketchFile && stored.is_relative()) {
        const auto beside = sketchFile->parent_path() / stored;
        if (IsRegularFile(beside)) {
            return beside;
        }
    }
    return IsRegularFile(stored) ? stored : fs::path();
}

std::string ReadObjFile(const fs::path& file, const ObjImportLimits& limits) {
    std::error_code error;
    // The size is checked before any text is allocated, so an oversized file costs no memory.
    const auto size = fs::file_size(file, error);
    if (error) {
        throw base::IOError(file.string() + ": " + error.message());
    }
    if (size > limits.MaxBytes) {
        throw base::FormatError(file.string() + ": the file is larger than " +
                                std::to_string(limits.MaxBytes) + " bytes");
    }
    // Binary mode keeps line ends as they are, so the bytes read match the file size.
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        throw base::IOError(file.string() + ": the file cannot be opened");
    }
    std::string text(static_cast<std::size_t>(size), '\0');
    in.read(text.data(), static_cast<std::streamsize>(size));
    // Cuts the text to what was really read, in case the file shrank after its size was taken;
    // otherwise zero bytes would remain at the end.
    text.resize(static_cast<std::size_t>(in.gcount()));
    return text;
}

namespace {

// Shifts all solids by one common offset, which keeps their places relative to each other. The
// solids must already be attached to the item, because the offset comes from the item's bounds.
void CentreSolids(items::SketchCustomOBJ& item, const std::vector<items::PlyRenderInformation*>& solids,
                      bool fromModelObjects, bool standOnPlace) {
    if (solids.empty()) {
        return;
    }
    // Centre the meshes on the item.
    auto& transform = item.sceneObject().transform();
    // The item's scale is set to one while measuring because the offset is subtracted from local
    // positions, which the scale multiplies again. It is put back before the raise below, so the
    // height used there is that of the scaled item.
    const auto scale = transform.localScale();
    transform.setLocalScale(Vector3::one);
    const auto bounds = item.ItemBounds();
    // For an item at x = 10 whose meshes span 10 to 12, the centre is 11 and the offset 1, so each
    // solid moves by -1.
    auto offset = bounds.center - transform.position();
    if (fromModelObjects) {
        offset.y = 0.0F;
    }
    for (auto* solid : solids) {
        auto& t = solid->sceneObject().transform();
        t.setLocalPosition(t.localPosition() - offset);
    }
    transform.setLocalScale(scale);
    if (!fromModelObjects && standOnPlace) {
        // After centring, the item's position is at mid-height, so raising it by half the height
        // puts the underside where the position was: an item 4 high goes up by 2.
        transform.setPosition(transform.position() + Vector3(0.0F, item.ItemBounds().extents.y, 0.0F));
    }
}

}  // namespace

const char* CustomObjRenderTemplate() {
    static constexpr const char* path = "Prefabs/Sketch/CustomRenderObject";
    // Registers the template on the first call only; later calls find it and just return the path.
    if (!engine::Templates::Contains(path)) {
        engine::Templates::Register(path, [](engine::SceneObject* parent) {
            auto* object = engine::SceneObject::Create("CustomRenderObject", parent);
            object->AddComponent<engine::MeshFilter>();
            object->AddComponent<engine::MeshRenderer>();
            return object;
        });
    }
    return path;
}

void AddCustomObjMeshes(const items::SketchItemKit& kit, items::SketchCustomOBJ& item,
                        const std::vector<ObjMesh>& meshes, bool fromModelObjects, bool standOnPlace) {
    const Color cyan(0.0F, 1.0F, 1.0F, 1.0F);
    std::vector<items::PlyRenderInformation*> solids;
    for (const auto& mesh : meshes) {
        std::vector<Vector3D> vertices;
        vertices.reserve(mesh.Vertices.size());
        for (const auto& v : mesh.Vertices) {
            vertices.push_back(Engineering(v));
        }
        std::vector<Vector3D> normals;
        // Normals are passed on only when there is one per vertex; otherwise the list stays empty.
        if (mesh.Normals.size() == mesh.Vertices.size()) {
            normals.reserve(mesh.Normals.size());
            for (const auto& n : mesh.Normals) {
                normals.push_back(Engineering(n));
            }
        }
        // The first vertex colour stands for the whole mesh; differing colours on later vertices
        // are not used.
        const Color32 first = mesh.Colors.empty() ? Color32(0, 255, 255, 255) : mesh.Colors.front();
        const Color color = mesh.Colors.empty() ? cyan : Color(first);
        auto pseudo = std::make_shared<const math::PseudoMesh>(std::move(vertices), mesh.Triangles,
                                                               std::move(normals), first);
        solids.push_back(kit.AddSolid<items::PlyRenderInformation>(
            item, CustomObjRenderTemplate(), std::make_shared<math::PlyShapeDefinition>(1, pseudo), color));
    }
    // Runs after the loop because the bounds have to cover all the meshes.
    CentreSolids(item, solids, fromModelObjects, standOnPlace);
}

void AddPreparedMeshes(const items::SketchItemKit& kit, items::SketchCustomOBJ& item,
                       const std::vector<math::PseudoMesh>& prepared) {
    std::vector<items::PlyRenderInformation*> solids;
    for (const auto& mesh : prepared) {
        // No axis swap here: prepared meshes are already in engineering axes.
        const Color32 colour = mesh.Color().value_or(Color32(0, 0, 0, 255));
        solids.push_back(kit.AddSolid<items::PlyRenderInformation>(
            item, CustomObjRenderTemplate(),
            std::make_shared<math::PlyShapeDefinition>(1, std::make_shared<const math::PseudoMesh>(mesh)),
            Color(colour)));
    }
    CentreSolids(item, solids, true, false);
}


void ExportCustomObject(const items::SketchItem& item, std::ostream& out) {
    ObjWriter writer(out, "Sketch");
    for (auto* information : item.sceneObject().GetComponentsInChildren<items::PlyRenderInformation>(true)) {
        const auto* shape =
            dynamic_cast<const math::PlyShapeDefinition*>(information->shapeDefinition().get());
        if (shape == nullptr) {
            continue;
        }
        const auto pseudo = shape->GetMesh(16);
        ObjMesh mesh;
        // The vertices come from the shape, not from the solid's transform, so the centring offset
        // and the item's position are not written.
        for (const auto& v : pseudo.GetVertices(false)) {
            mesh.Vertices.push_back(Scene(v));
        }
        for (const auto& n : pseudo.GetNormals(false)) {
            mesh.Normals.push_back(Scene(n));
        }
        mesh.Colors = pseudo.GetColors();
        mesh.Triangles = pseudo.Triangles;
        writer.Write(mesh);
    }
}

// Counting is finished before the second pass picks a winner, so a name's total is known when it
// is first met. For P-1, P-1, P-2, P-2 the first P-1 sets the best count to 2, and P-2 with 2 does
// not exceed it. An empty text counts as a name.
std::optional<std::string> MostFrequentName(const std::vector<std::optional<std::string>>& names) {
    std::map<std::string, std::size_t> counts;
    std::optional<std::string> best;
    std::size_t bestCount = 0;
    for (const auto& name : names) {
        if (name) {
            ++counts[*name];
        }
    }
    // The first value reaching the highest count wins ties.
    for (const auto& name : names) {
        if (name && counts[*name] > bestCount) {
            best = *name;
            bestCount = counts[*name];
        }
    }
    return best;
}

}  // namespace qzr::sketches::importing
