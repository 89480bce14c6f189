#pragma once

// The object importer and exporter of the loaded model: writes the meshes of chosen model objects into an
// OBJ file with its MTL material file beside it, and turns OBJ files into scene objects (also the walk
// mode's custom avatars). One import or export runs at a time, as a routine stepped once per frame;
// imports that arrive meanwhile wait in a queue, an export is dropped.

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "base/Generator.h"
#include "core/jobs/ExecutionController.h"
#include "core/jobs/Routine.h"
#include "math/algebra/Vector3D.h"
#include "math/types/Bounds.h"
#include "math/types/Color32.h"
#include "model/ids/MeshIdentifier.h"
#include "model/streaming/MeshIdentifierSet.h"
#include "model/streaming/MeshRequestResult.h"
#include "model/streaming/MeshStorage.h"
#include "output/export/ExportSettings.h"
#include "output/obj/ObjExporter.h"

namespace qzr::core {
class CancellationToken;
}
namespace qzr::math {
class IGeometryTranslationProvider;
}
namespace qzr::model::elements {
class ElementStorage;
}
namespace qzr::platform {
class IMessageBoxService;
}
namespace qzr::shell {
class ILoadingScreen;
}

namespace qzr::output::exporting {

// One element part's mesh ready for export.
struct MeshObjectWithColor {
    // The element's GUID in its 36-character form.
    std::string ObjectName;
    std::shared_ptr<model::streaming::MeshStorage::Mesh> MeshObject;
    math::types::Color32 Color;
    model::streaming::MeshIdentifier MeshIdentifier;
};

// Where the exporter finds the model's objects and their meshes, and whom it tells.
struct ObjectExportServices {
    using MeshStream = base::Generator<std::optional<model::streaming::MeshRequestResult>>;

    std::shared_ptr<model::elements::ElementStorage> Elements;
    // A part's level that the view holds already, none when it holds none.
    std::function<std::optional<model::streaming::MeshRequestResult>(const model::streaming::MeshIdentifier&)>
        LoadedMesh;
    // The mesh repository's stream of the wanted levels (an empty item: ask again in the next frame).
    std::function<MeshStream(std::shared_ptr<model::streaming::MeshIdentifierSet>,
                             std::shared_ptr<core::CancellationToken>)>
        RequestMeshes;
    std::shared_ptr<const math::IGeometryTranslationProvider> GeometryTranslation;
    // Each may be none: then messages are only logged and no progress is shown.
    std::function<platform::IMessageBoxService*()> Boxes;
    std::function<shell::ILoadingScreen*()> LoadingScreen;
};

class ObjectImporterAndExporter {
public:
    // More vertices in one export than this draws a warning instead of the success message.
    static constexpr std::int64_t LargeExportVertices = 65000;

    explicit ObjectImporterAndExporter(ObjectExportServices services);
    ~ObjectImporterAndExporter();
    ObjectImporterAndExporter(const ObjectImporterAndExporter&) = delete;
    ObjectImporterAndExporter& operator=(const ObjectImporterAndExporter&) = delete;

    // "Export_" and the first 8 characters of the first element's GUID, then "+<n>" with the number of
    // the other elements when there are any.
    std::string SuggestedFileName(const ElementSet& elements) const;

    // Starts the export of `setting.SelectedElements()` into the OBJ file at `path` (the MTL file beside
    // it) unless an import or export runs; false when it did not start.
    bool ExportObjects(const std::string& path, const ObjExportSetting& setting);
    bool IsBusy() const;
    // Raised when an export ends: the OBJ path and whether it succeeded.
    std::function<void(const std::string& path, bool succeeded)> OnExportEnded;

    // The export itself into two text streams; `objectName` names the header, the material file and the
    // groups' file. Sets `succeeded` at its normal end. With `withMessages` the final message is shown.
    core::Routine CreateObjForElement(ElementSet elements, std::string objectName, std::ostream& objStream,
                                      std::ostream& mtlStream, bool withMessages,
                                      std::shared_ptr<bool> succeeded, bool swapYZ, bool includeModelOffset);

    // The meshes of every part with level 0 of `identifiers`: first `boundsCallback` with the scene bounds
    // of all of them and `meshCount` with their number, then the meshes as they arrive (an empty item:
    // nothing is ready yet).
    base::Generator<std::optional<MeshObjectWithColor>> RequestMeshDataForElement(
        ElementSet identifiers, std::function<void(const math::types::Bounds&)> boundsCallback,
        std::function<void(std::size_t)> meshCount);

private:
    core::Routine ExportRoutine(std::string path, ObjExportSetting setting);
    void Finish();

    ObjectExportServices _services;
    core::RoutineHandle _currentAction;
    bool _busy = false;
};

}  // namespace qzr::output::exporting
