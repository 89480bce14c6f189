/*
 * Fetches model objects from the open package for the sketches, as coloured meshes or as OBJ and
 * MTL text, through the package's object exporter. Each factory returns a callable that keeps the
 * OpenPackage and asks for the current setup anew at every call, so it follows a change of
 * package. A call returns a routine that the caller has to run, while the answer comes through the
 * callback: at once with nullopt when there is nothing to export, otherwise from the export.
 */
#include "app/ui/SketchModelMeshes.h"

#include <memory>
#include <sstream>
#include <string>
#include <utility>

#include "app/OpenPackage.h"
#include "app/Setup.h"
#include "core/logging/IDebugLogger.h"
#include "model/elements/MasterElementStorage.h"
#include "output/export/ObjectImporterAndExporter.h"

namespace qzr::app {

namespace {

// The OBJ and MTL texts of the model objects as the object export writes them for an object named
// "Dummy" (the older converted sketch records keep them); none when the export fails.
core::Routine DummyObjText(output::exporting::ObjectImporterAndExporter& exporter,
                           output::exporting::ElementSet elements,
                           std::function<void(std::optional<sketches::factories::ModelObjText>)> result) {
    // The streams and the flag live in the coroutine's frame or on the heap, so they last while
    // the routine is suspended in the export. The exporter is held by reference and has to outlive
    // the routine.
    std::ostringstream obj;
    std::ostringstream mtl;
    // Starts as false, so an export that ends without reporting success counts as failed.
    auto succeeded = std::make_shared<bool>(false);
    std::string failure;
    try {
        co_yield exporter.CreateObjForElement(std::move(elements), "Dummy", obj, mtl, {}, true, succeeded,
                                              false, false);
    } catch (const std::exception& error) {
        failure = error.what();
    }
    // An exception and a missing success flag end in the same way: one log entry and nullopt. The
    // caller gets one answer on either path and need not wait for a second.
    if (!failure.empty() || !*succeeded) {
        core::Logger().LogError("The model objects cannot be converted: " +
                                (failure.empty() ? std::string("the export did not end") : failure));
        result(std::nullopt);
        co_return;
    }
    result(sketches::factories::ModelObjText{obj.str(), mtl.str()});
}

// A routine that ends at once. The sources return it after answering directly, so their callers
// can run what they get without a special case.
core::Routine Nothing() {
    co_return;
}

// The export's meshes as the sketches take them: vertices, triangles and, where each vertex has one,
// normals, with the object's colour and name.
std::vector<sketches::importing::ColoredMesh> ColoredMeshes(
    const std::vector<output::exporting::MeshObjectWithColor>& meshes) {
    std::vector<sketches::importing::ColoredMesh> colored;
    for (const output::exporting::MeshObjectWithColor& part : meshes) {
        // Parts without a mesh are dropped, so the result can be shorter than the input and
        // positions in the two lists need not match.
        if (!part.MeshObject) {
            continue;
        }
        sketches::importing::ColoredMesh mesh;
        mesh.Color = part.Color;
        mesh.Mesh.Name = part.ObjectName;
        {
            // Each buffer is copied in a block of its own, so one synchronised view is gone before
            // the next is opened and the sketch mesh does not depend on the export's buffers.
            const auto vertices = part.MeshObject->Vertices()->Synchronized();
            mesh.Mesh.Vertices.assign(vertices.begin(), vertices.end());
        }
        {
            const auto indices = part.MeshObject->Indices()->Synchronized();
            mesh.Mesh.Triangles.assign(indices.begin(), indices.end());
        }
        {
            const auto normals = part.MeshObject->Normals()->Synchronized();
            for (const auto& normal : normals) {
                mesh.Mesh.Normals.push_back(normal.ToVector());
            }
        }
        // Normals are matched to vertices by position, so a partial set is useless: 24 vertices
        // with 8 normals keep none.
        if (mesh.Mesh.Normals.size() != mesh.Mesh.Vertices.size()) {
            mesh.Mesh.Normals.clear();
        }
        colored.push_back(std::move(mesh));
    }
    return colored;
}

}  // namespace

ModelMeshSource ModelMeshesFromExport(OpenPackage open) {
    return [open = std::move(open)](
               std::vector<core::Guid> uids,
               std::function<void(std::optional<std::vector<sketches::importing::ColoredMesh>>)> result)
               -> core::Routine {
        const Setup* setup = open.Current();
        output::exporting::ObjectImporterAndExporter* exporter =
            setup != nullptr ? setup->Output().Objects.get() : nullptr;
        const model::elements::MasterElementStorage* master =
            setup != nullptr ? setup->Pid().MasterElements.get() : nullptr;
        output::exporting::ElementSet ids;
        // Identifiers that the 3D storage does not know are skipped without a message, and the set
        // merges duplicates. Without a storage the set stays empty, which ends in the same answer
        // as no match.
        if (master != nullptr) {
            for (const core::Guid& uid : uids) {
                model::elements::ElementIdentifier id;
                if (master->GetThreeDElementStorage().TryGetElementStorageIdentifier(uid, id)) {
                    ids.insert(id);
                }
            }
        }
        // Here nullopt means that no export was started. An export that runs but yields no meshes
        // gives an empty vector instead.
        if (exporter == nullptr || ids.empty()) {
            result(std::nullopt);
            return Nothing();
        }
        return exporter->ExtractMesh(std::move(ids),
                                     [result](std::vector<output::exporting::MeshObjectWithColor> meshes) {
                                         result(ColoredMeshes(meshes));
                                     });
    };
}

ModelObjTextSource ModelObjTextFromExport(OpenPackage open) {
    return
        [open = std::move(open)](
            std::vector<model::elements::ElementIdentifier> ids,
            std::function<void(std::optional<sketches::factories::ModelObjText>)> result) -> core::Routine {
            const Setup* setup = open.Current();
            output::exporting::ObjectImporterAndExporter* exporter =
                setup != nullptr ? setup->Output().Objects.get() : nullptr;
            // The identifiers arrive resolved, so unlike the mesh source this one does no lookup
            // and does not drop objects that are not 3D.
            if (exporter == nullptr || ids.empty()) {
                result(std::nullopt);
                return Nothing();
            }
            return DummyObjText(*exporter, output::exporting::ElementSet(ids.begin(), ids.end()),
                                std::move(result));
        };
}

}  // namespace qzr::app
