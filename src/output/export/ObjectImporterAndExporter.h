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
#include "math/types/Matrix4x4.h"
#include "math/types/Vector2.h"
#include "model/ids/MeshIdentifier.h"
#include "model/schema/TextureMessages.h"
#include "model/streaming/MeshIdentifierSet.h"
#include "model/streaming/MeshRequestResult.h"
#include "model/streaming/MeshStorage.h"
#include "output/export/ExportSettings.h"
#include "output/obj/ObjExporter.h"
#include "platform/access/RequestPath.h"
#include "shell/IObjectImporter.h"

namespace qzr::core {
class CancellationToken;
}
namespace qzr::engine {
class Material;
class Mesh;
class SceneObject;
}  // namespace qzr::engine
namespace qzr::math {
class IGeometryTranslationProvider;
}
namespace qzr::model::elements {
class ElementStorage;
}
namespace qzr::platform {
class IFileDownloaderFactory;
class IMessageBoxService;
}  // namespace qzr::platform
namespace qzr::shell {
class ILoadingScreen;
}

namespace qzr::output::exporting {

// The texture a part is drawn with, as far as an export needs it.
struct ExportTexture {
    std::int32_t TextureId = 0;
    model::SerializationModel::TextureInfo Info;
    // How the texture is projected onto the part (a panorama's sphere seen from its position).
    math::types::Matrix4x4 ProjectionMatrix = math::types::Matrix4x4::identity;
};

// One element part's mesh ready for export.
struct MeshObjectWithColor {
    // The element's GUID in its 36-character form.
    std::string ObjectName;
    std::shared_ptr<model::streaming::MeshStorage::Mesh> MeshObject;
    math::types::Color32 Color;
    // None when the part is drawn without a texture.
    std::optional<ExportTexture> Texture;
    model::streaming::MeshIdentifier MeshIdentifier;
};

// Where the importer and exporter find the model's objects and their meshes, where imports are read
// from and placed, and whom they tell.
struct ObjectFileServices {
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
    // The store of imported meshes, the web downloads, the location of a package object's file, and
    // the parent of imported objects (none: the scene's top).
    std::shared_ptr<model::streaming::MeshStorage> MeshStorage;
    std::shared_ptr<platform::IFileDownloaderFactory> Downloaders;
    std::function<platform::RequestPath(const std::string& fileName)> ObjectFilePath;
    std::function<engine::SceneObject*()> ImportParent;
    // The texture a part is drawn with (none: no texture), whether a texture is a panorama's, and the
    // frames of one texture level (`read` tells whether they came; yield the routine). Without them no
    // textures are exported.
    std::function<std::optional<ExportTexture>(const model::streaming::PartIdentifier&)> PartTexture;
    std::function<bool(std::int32_t textureId)> IsPanoramaTexture;
    std::function<core::Routine(model::SerializationModel::TextureLodInfo,
                                model::SerializationModel::TextureFrameCollection& frames, bool& read)>
        ReadTextureLevel;
};

class ObjectImporterAndExporter final : public shell::IObjectImporter {
public:
    // More vertices in one export than this draws a warning instead of the success message.
    static constexpr std::int64_t LargeExportVertices = 65000;
    // A larger OBJ file is refused before it is read: an imported object is held in memory whole.
    static constexpr std::uint64_t MaxImportBytes = std::uint64_t{256} << 20U;

    explicit ObjectImporterAndExporter(ObjectFileServices services);
    ~ObjectImporterAndExporter() override;
    ObjectImporterAndExporter(const ObjectImporterAndExporter&) = delete;
    ObjectImporterAndExporter& operator=(const ObjectImporterAndExporter&) = delete;

    // "Export_" and the first 8 characters of the first element's GUID, then "+<n>" with the number of
    // the other elements when there are any.
    std::string SuggestedFileName(const ElementSet& elements) const;

    // Starts the export of `setting.SelectedElements()` into the OBJ file at `path` (the MTL file beside
    // it) unless an import or export runs; false when it did not start.
    bool ExportObjects(const std::string& path, const ObjExportSetting& setting);
    // The same for a file the user chose: a local file as above; for the browser client holding remote
    // control (`IsWebRtcRequest`), the OBJ and MTL texts are made in memory, after asking whether the
    // height axis is swapped, and sent to the client as two downloads; nothing is written here and
    // texture pictures are left out (the MTL text still names them).
    bool ExportObjects(const platform::RequestPath& path, const ObjExportSetting& setting);
    bool IsBusy() const;
    // Raised when an export ends: the OBJ path and whether it succeeded.
    std::function<void(const std::string& path, bool succeeded)> OnExportEnded;

    // A writable stream for a texture file of the export, by its file name.
    using TextureStreamRequest = std::function<std::unique_ptr<std::ostream>(const std::string& fileName)>;

    // The export itself into two text streams; `objectName` names the header and the texture files.
    // Textures are written through `textureStreamRequest` (none: no textures), each once. Sets
    // `succeeded` at its normal end. With `withMessages` the final message is shown.
    core::Routine CreateObjForElement(ElementSet elements, std::string objectName, std::ostream& objStream,
                                      std::ostream& mtlStream, TextureStreamRequest textureStreamRequest,
                                      bool withMessages, std::shared_ptr<bool> succeeded, bool swapYZ,
                                      bool includeModelOffset);

    // Texture coordinates of a panorama seen from inside its sphere, one for each scene vertex;
    // `panoramaMatrix` becomes the mirrored matrix the coordinates are taken with.
    static std::vector<math::types::Vector2> CreateUVs(const std::vector<math::types::Vector3>& vertices,
                                                       math::types::Matrix4x4& panoramaMatrix);
    static math::types::Vector2 GetUVMapping(const math::types::Vector3& point,
                                             const math::types::Matrix4x4& panoramaMatrix);

    // The meshes of every part with level 0 of `identifiers`: first `boundsCallback` with the scene bounds
    // of all of them and `meshCount` with their number, then the meshes as they arrive (an empty item:
    // nothing is ready yet).
    base::Generator<std::optional<MeshObjectWithColor>> RequestMeshDataForElement(
        ElementSet identifiers, std::function<void(const math::types::Bounds&)> boundsCallback,
        std::function<void(std::size_t)> meshCount);

    // The meshes of every part with level 0 of `elements`, in scene axes, moved so that the centre of their
    // bounds is the origin; `callback` gets them once, in the order they arrived.
    core::Routine ExtractMesh(ElementSet elements,
                              std::function<void(std::vector<MeshObjectWithColor>)> callback);

    // Imports start at once when nothing runs, else they wait in the queue.
    void ImportFile(const std::string& path, bool askSwap, ResultCallback resultCallback,
                    bool suppressLoadscreen) override;
    void ImportByName(const std::string& name, bool askSwap, ResultCallback resultCallback) override;
    std::size_t QueuedImports() const { return _importQueue.size(); }

    // A root named `name` ("Avatar" when none) under `parent`, with the child "Obj Model" that shows the
    // mesh with the opaque material.
    engine::SceneObject* CreateObj(std::shared_ptr<engine::Mesh> mesh, const std::optional<std::string>& name,
                                   engine::SceneObject* parent);

private:
    struct ImportData {
        std::optional<std::string> CustomName;
        std::optional<std::string> CustomPath;
        ResultCallback Callback;
        bool AskSwap = false;
        bool SuppressLoadscreen = false;
    };

    core::Routine ExportRoutine(std::string path, ObjExportSetting setting, std::uint64_t action);
    // CreateObjForElement without its final message; `vertexCount` gets the number of vertices written.
    core::Routine CreateObjText(ElementSet elements, std::string objectName, std::ostream& objStream,
                                std::ostream& mtlStream, TextureStreamRequest textureStreamRequest,
                                bool withMessages, std::shared_ptr<bool> succeeded, bool swapYZ,
                                bool includeModelOffset, std::shared_ptr<std::int64_t> vertexCount);
    // The message of an export that ended well: a hint when it is large for other programs.
    // The export's end in a box; `savedAs` (when the export went to a file here) says where it is.
    void ShowExported(std::int64_t vertexCount, const std::string& savedAs = {}) const;
    core::Routine ClientExportRoutine(platform::RequestPath path, ObjExportSetting setting,
                                      std::uint64_t action);
    // Starts `routine` in the action slot `action` holds.
    void Launch(core::Routine routine, std::uint64_t action);
    core::Routine ImportRoutine(ImportData request, std::uint64_t action);
    // Reads the file or downloads the address; none (after logging why) when there is nothing to import.
    core::Routine ReadSource(const ImportData& request, std::optional<std::string>& text);
    // Asks whether the height axis is to be swapped and waits for the answer (`swap`); no box, no change.
    core::Routine ShowMessageBoxSwapYZ(bool& swap);
    // The picture of a texture at level 0 in its own file format (a cube joined into one spherical
    // picture); empty when its level cannot be read.
    core::Routine TextureImage(const ExportTexture& texture, std::vector<std::uint8_t>& bytes);
    std::uint64_t Begin();
    // Frees the slot when `action` still holds it.
    void Finish(std::uint64_t action);
    // Starts the next queued import, with the swap and loading-screen choices of the one that ended.
    void ServeQueue(bool askSwap, bool suppressLoadscreen);
    void Start(ImportData request);
    platform::IMessageBoxService* Boxes() const;

    ObjectFileServices _services;
    core::RoutineHandle _currentAction;
    std::uint64_t _action = 0;
    std::uint64_t _lastAction = 0;
    std::deque<ImportData> _importQueue;
    std::shared_ptr<engine::Material> _opaqueMaterial;
};

}  // namespace qzr::output::exporting
