/*
 * Turns model elements into OBJ and MTL text, written to disk or sent to a browser client, or into
 * centred meshes handed to a callback. An export claims the exporter with a numbered action, and
 * its routine runs over many frames, pulling meshes one at a time from a generator that yields an
 * empty value while streamed data is still on its way. The action number is the shared state that
 * keeps a second export out, and it has to be released however a routine ends. Text generation
 * works on plain streams, so the disk and client routes share it and differ in where the streams
 * lead and when the result counts as delivered.
 */
#include "output/export/ObjectImporterAndExporter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <numbers>
#include <sstream>
#include <streambuf>
#include <system_error>
#include <unordered_map>

#include "base/Errors.h"
#include "core/jobs/CancellationToken.h"
#include "core/logging/IDebugLogger.h"
#include "core/text/Format.h"
#include "engine/render/Material.h"
#include "math/conversions/IGeometryTranslationProvider.h"
#include "model/elements/ElementStorage.h"
#include "output/export/AtEnd.h"
#include "output/obj/ObjImporter.h"
#include "platform/access/HttpRequestOptions.h"
#include "platform/access/IFileDownloader.h"
#include "platform/access/IMessageBoxService.h"
#include "platform/files/FileUtils.h"
#include "platform/files/ReplaceFile.h"
#include "shared/images/TextureConverter.h"
#include "shared/uri/Uri.h"
#include "shell/ILoadingScreen.h"
#include "shell/Texts.h"

namespace qzr::output::exporting {

using math::types::Color32;
using math::types::Vector3;
using model::streaming::MeshRequestResult;

namespace {

constexpr const char* kTerms = "ControllerScripts/ObjectImporterAndExporter/";

std::string Term(const char* name) {
    return shell::Localize(std::string(kTerms) + name);
}

// A scene vector in engineering axes: y and z exchanged.
Vector3 ToEngineering(const Vector3& scene) {
    // The scene's height, y, becomes the third coordinate: (1, 2, 3) turns into (1, 3, 2). The
    // exchange is its own inverse and serves positions, normals and centres alike; model offsets
    // must be exchanged the same way.
    return {scene.x, scene.z, scene.y};
}

// A stream that takes everything and keeps nothing.
class DiscardingStream final : public std::ostream {
public:
    // The base is constructed before _buffer and merely stores its address at that point.
    DiscardingStream() : std::ostream(&_buffer) {}

private:
    class Buffer final : public std::streambuf {
    protected:
        // Returns something other than end-of-file even when c is that value, because end-of-file
        // would mark the stream as failed.
        int_type overflow(int_type c) override { return traits_type::not_eof(c); }
        // Reports the whole block as taken, so write() sees no short count and sets no error
        // state.
        std::streamsize xsputn(const char*, std::streamsize count) override { return count; }
    };
    Buffer _buffer;
};

// The file a chosen path names here (the local path of its address).
std::string LocalPathOf(const platform::RequestPath& path) {
    // The parsed address wins when there is one; otherwise Url is used as it stands, without
    // conversion.
    if (path.HttpRequestOptions && path.HttpRequestOptions->Uri) {
        return path.HttpRequestOptions->Uri->LocalPath();
    }
    return path.Url;
}

// The log entry is made whether or not a message box service exists, so a failure leaves a trace
// without a user interface too.
void ReportFailure(const std::string& failure, platform::IMessageBoxService* boxes) {
    core::Logger().LogError(failure);
    if (boxes != nullptr) {
        boxes->ShowError(Term("TXT_CantSaveFile") + ": " + failure);
    }
}

}  // namespace

ObjectImporterAndExporter::ObjectImporterAndExporter(ObjectFileServices services)
    : _services(std::move(services)) {}

// A running routine uses this object's members, so it has to be stopped before they go away.
ObjectImporterAndExporter::~ObjectImporterAndExporter() {
    if (_currentAction) {
        core::ExecutionController::StopRoutine(_currentAction);
    }
}

bool ObjectImporterAndExporter::IsBusy() const {
    // Zero means idle; Begin hands out numbers that count upwards.
    return _action != 0;
}

// Does not check for a running action, so callers must ask IsBusy first. The new number is what
// lets Finish tell this action from an earlier one.
std::uint64_t ObjectImporterAndExporter::Begin() {
    _action = ++_lastAction;
    return _action;
}

// Can be called more than once for the same action, and a late call does no harm to a newer one:
// if action 3 has ended and 4 is running, Finish(3) changes nothing.
void ObjectImporterAndExporter::Finish(std::uint64_t action) {
    if (_action == action) {
        _action = 0;
        _currentAction = {};
    }
}

// The service is looked up on each call and may be absent, so each caller checks for null.
platform::IMessageBoxService* ObjectImporterAndExporter::Boxes() const {
    return _services.Boxes ? _services.Boxes() : nullptr;
}

// Uses the first eight characters of the first element's uid and the number of further elements:
// three elements give a name ending in "+2". An empty set, or no element storage, leaves the uid
// out.
std::string ObjectImporterAndExporter::SuggestedFileName(const ElementSet& elements) const {
    std::string name = "Export_";
    if (!elements.empty() && _services.Elements) {
        name += _services.Elements->GetElementProperties(*elements.begin()).Uid().ToString().substr(0, 8);
    }
    if (elements.size() >= 2) {
        name += "+" + std::to_string(elements.size() - 1);
    }
    return name;
}

// True means that the export was started, not that it worked; the outcome is reported through
// OnExportEnded. False means another action is running, and nothing has been changed. An exception
// while starting is passed on to the caller.
bool ObjectImporterAndExporter::ExportObjects(const std::string& path, const ObjExportSetting& setting) {
    if (IsBusy()) {
        return false;
    }
    const std::uint64_t action = Begin();
    Launch(ExportRoutine(path, setting, action), action);
    return true;
}

bool ObjectImporterAndExporter::ExportObjects(const platform::RequestPath& path,
                                              const ObjExportSetting& setting) {
    if (!path.IsWebRtcRequest) {
        // The other overload makes its own busy check, so none is needed on this branch.
        return ExportObjects(LocalPathOf(path), setting);
    }
    if (IsBusy()) {
        return false;
    }
    const std::uint64_t action = Begin();
    Launch(ClientExportRoutine(path, setting, action), action);
    return true;
}

// Starts a routine for an action that Begin has already claimed. If starting throws, the claim is
// released first, so the exporter does not stay busy, then the user is told and the exception goes
// on to the caller.
void ObjectImporterAndExporter::Launch(core::Routine routine, std::uint64_t action) {
    try {
        const core::RoutineHandle handle = core::ExecutionController::StartRoutine(std::move(routine));
        // The routine may already have ended inside StartRoutine, and Finish has then cleared the
        // action. Storing the handle in that case would leave a finished routine recorded as the
        // current one.
        if (_action == action) {
            _currentAction = handle;
        }
    } catch (const std::exception& error) {
        Finish(action);
        if (platform::IMessageBoxService* boxes = Boxes()) {
            boxes->ShowError(Term("TXT_CantSaveFile") + ": " + error.what());
        }
        throw;
    }
}

// Path and setting are taken by value because the routine outlives the call that made it. The
// local path supplies names here; no file is opened.
core::Routine ObjectImporterAndExporter::ClientExportRoutine(platform::RequestPath path,
                                                             ObjExportSetting setting, std::uint64_t action) {
    const std::filesystem::path objPath(LocalPathOf(path));
    std::filesystem::path mtlPath = objPath;
    mtlPath.replace_extension("mtl");
    const std::string objectName = objPath.stem().string();
    auto succeeded = std::make_shared<bool>(false);
    // Declared after the flag, so the flag still exists when this runs as the locals go away. The
    // action is released before the callback, which therefore finds the exporter free.
    const AtEnd finish([&, this] {
        Finish(action);
        if (OnExportEnded) {
            OnExportEnded(path.Url, *succeeded);
        }
    });
    // Both texts stay in memory: the client receives them, this instance keeps nothing.
    std::ostringstream obj;
    std::ostringstream mtl;
    obj << "\xEF\xBB\xBF";
    mtl << "\xEF\xBB\xBF";
    // A real stream is returned instead of passing no request at all: without a request
    // CreateObjText would skip textures entirely and the materials would lose their picture names.
    TextureStreamRequest textures = [](const std::string& fileName) -> std::unique_ptr<std::ostream> {
        core::Logger().LogWarning("Texture element export not supported for WebRTC clients. " + fileName +
                                  " ignored");
        return std::make_unique<DiscardingStream>();
    };
    bool swapYZ = setting.SwapYZ;
    std::string failure;
    try {
        co_yield ShowMessageBoxSwapYZ(swapYZ);
        // Messages are switched off here: the success message is for exports saved on this
        // machine, and the texts have not yet left it.
        co_yield CreateObjForElement(setting.SelectedElements(), objectName, obj, mtl, std::move(textures),
                                     false, succeeded, swapYZ, setting.IncludeModelOffset());
    } catch (const std::exception& error) {
        *succeeded = false;
        failure = "The export to " + objPath.filename().string() + " failed: " + error.what();
    }
    // Success so far means that the texts are complete. The routine does not wait for the client's
    // answer, so OnExportEnded can report true before the files arrive; a later sending error goes
    // to the log and the message box.
    if (*succeeded) {
        // The MTL file follows once the client has the OBJ file.
        auto objRequest = std::make_shared<platform::RequestPath>(path);
        // The MTL request gets options of its own, because a file's bytes travel in its request's
        // options and the OBJ request shares those of the chosen path.
        auto mtlRequest = std::make_shared<platform::RequestPath>(
            mtlPath.string(), std::make_shared<platform::HttpRequestOptions>());
        mtlRequest->Url = mtlPath.string();
        mtlRequest->IsWebRtcRequest = path.IsWebRtcRequest;
        mtlRequest->SuggestedFileName = path.SuggestedFileName;
        // Copied so that the callback below needs no access to this exporter, which may be gone
        // when the client answers.
        const std::function<platform::IMessageBoxService*()> boxes = _services.Boxes;
        const std::string objName = objPath.filename().string();
        try {
            platform::FileUtils::SaveAsync(
                objRequest, obj.str(),
                [mtlRequest, mtlText = mtl.str(), boxes,
                 objName](std::shared_ptr<platform::IFileDownloader> done) {
                    // No downloader at all counts as an error, while a missing or empty message
                    // counts as success.
                    const auto error = done ? done->ErrorMessage() : std::optional<std::string>("no answer");
                    if (error && !error->empty()) {
                        ReportFailure(
                            "The file " + objName + " cannot be sent to the browser client: " + *error,
                            boxes ? boxes() : nullptr);
                        // The MTL file is of no use without its OBJ file, so it is not sent.
                        return;
                    }
                    // This runs in the answer to the first save, outside the routine's own try
                    // block, so errors have to be handled on the spot.
                    try {
                        platform::FileUtils::SaveAsync(mtlRequest, mtlText);
                    } catch (const std::exception& e) {
                        ReportFailure("The file " + mtlRequest->FileName() +
                                          " cannot be sent to the browser client: " + e.what(),
                                      boxes ? boxes() : nullptr);
                    }
                });
        } catch (const std::exception& error) {
            *succeeded = false;
            failure = "The file " + objName + " cannot be sent to the browser client: " + error.what();
        }
    }
    if (!failure.empty()) {
        ReportFailure(failure, Boxes());
    }
}

// Writes to disk in three stages: the texts go to replacement files, these are committed once
// complete, and the action is then released so that waiting requests can run. Exceptions from each
// stage end in a message here and do not leave the routine.
core::Routine ObjectImporterAndExporter::ExportRoutine(std::string path, ObjExportSetting setting,
                                                       std::uint64_t action) {
    const std::filesystem::path objPath(path);
    std::filesystem::path mtlPath = objPath;
    mtlPath.replace_extension("mtl");
    const std::string objectName = objPath.stem().string();
    auto succeeded = std::make_shared<bool>(false);
    const AtEnd finish([&, this] {
        Finish(action);
        if (OnExportEnded) {
            OnExportEnded(path, *succeeded);
        }
    });
    // Empty for a bare file name, in which case the texture files land in the working directory
    // just as the OBJ file does.
    const std::filesystem::path directory = objPath.parent_path();
    // Texture files go beside the OBJ file under the names the export gives them.
    TextureStreamRequest textureFiles =
        [directory](const std::string& fileName) -> std::unique_ptr<std::ostream> {
        const std::filesystem::path file = directory / fileName;
        auto stream = std::make_unique<std::ofstream>(file, std::ios::binary | std::ios::trunc);
        // Checked before exceptions are switched on, so that a failed open can be reported with
        // the file's name and the system's reason.
        if (!*stream) {
            throw base::IOError("The texture file " + file.string() +
                                " cannot be written: " + std::strerror(errno));
        }
        // From here on a failed write or flush, for instance on a full disk, throws and fails the
        // export instead of leaving a cut-off picture unnoticed.
        stream->exceptions(std::ios::badbit | std::ios::failbit);
        return stream;
    };
    std::string failure;
    try {
        // Both texts go to new files beside the old ones as they are made and take the old ones' places only
        // once the export is whole, so that an export that fails (a full disk, a limit on file sizes, a
        // cancel) leaves the files of an earlier export as they were, and a large export never waits in
        // memory.
        platform::FileReplacement obj(objPath);
        // Both replacements live inside the try block, so uncommitted ones are gone before a
        // failure is reported and the exporter is released.
        platform::FileReplacement mtl(mtlPath);
        // UTF-8 with its byte order mark.
        obj.Stream() << "\xEF\xBB\xBF";
        mtl.Stream() << "\xEF\xBB\xBF";
        auto vertexCount = std::make_shared<std::int64_t>(0);
        co_yield CreateObjText(setting.SelectedElements(), objectName, obj.Stream(), mtl.Stream(),
                               std::move(textureFiles), true, succeeded, setting.SwapYZ,
                               setting.IncludeModelOffset(), vertexCount);
        // CreateObjText sets the flag once the text is complete, which is not yet a finished
        // export. It goes back to false while the files are put in place, so a commit that throws
        // cannot be reported as a success.
        if (*succeeded) {
            *succeeded = false;
            // The large OBJ file first: when it cannot be completed, neither file has changed.
            obj.Commit();
            mtl.Commit();
            *succeeded = true;
            ShowExported(*vertexCount, objPath.string());
        }
    } catch (const std::ios::failure&) {
        *succeeded = false;
        // This handler has to stand before the general one, because the stream failure derives
        // from std::exception and would be caught there without the system's reason.
        failure = "The export to " + objPath.string() + " failed: a texture file cannot be written (" +
                  std::strerror(errno) + ")";
    } catch (const std::exception& error) {
        *succeeded = false;
        failure = "The export to " + objPath.string() + " failed: " + error.what();
    }
    if (!failure.empty()) {
        core::Logger().LogError(failure);
        if (platform::IMessageBoxService* boxes = Boxes()) {
            boxes->ShowError(Term("TXT_CantSaveFile") + ": " + failure);
        }
    }
    // Released here and not left to the guard, which runs later: ServeQueue would otherwise find
    // this export still active. The guard's second Finish then matches no action, even if
    // ServeQueue has started a new one.
    Finish(action);
    ServeQueue(false, false);
}

// Writes to streams the caller owns, which must outlive the routine. It adds the closing message
// to CreateObjText, and ExportRoutine calls that one directly because its message must wait for
// the commits.
core::Routine ObjectImporterAndExporter::CreateObjForElement(ElementSet elements, std::string objectName,
                                                             std::ostream& objStream, std::ostream& mtlStream,
                                                             TextureStreamRequest textureStreamRequest,
                                                             bool withMessages,
                                                             std::shared_ptr<bool> succeeded, bool swapYZ,
                                                             bool includeModelOffset) {
    auto vertexCount = std::make_shared<std::int64_t>(0);
    co_yield CreateObjText(std::move(elements), std::move(objectName), objStream, mtlStream,
                           std::move(textureStreamRequest), withMessages, succeeded, swapYZ,
                           includeModelOffset, vertexCount);
    if (withMessages && *succeeded) {
        ShowExported(*vertexCount);
    }
}

// A count of exactly LargeExportVertices still gets the ordinary text; the size warning starts one
// above it. Without a savedAs path the line naming the file is left out.
void ObjectImporterAndExporter::ShowExported(std::int64_t vertexCount, const std::string& savedAs) const {
    if (platform::IMessageBoxService* boxes = Boxes()) {
        std::string text = Term(vertexCount > LargeExportVertices ? "TXT_ObjectsAreBiggerThanAllowedInputSize"
                                                                  : "TXT_ObjectWasSuccessfullyExported");
        if (!savedAs.empty()) {
            text += "\n" + core::Format(Term("TXT_SavedAs"), savedAs);
        }
        boxes->ShowMessage(text, "", {});
    }
}

// Writes one group for each mesh and, at the end, the material list. The success flag is cleared
// first and set as the very last step, so an exception or a stopped routine leaves it false.
core::Routine ObjectImporterAndExporter::CreateObjText(ElementSet elements, std::string objectName,
                                                       std::ostream& objStream, std::ostream& mtlStream,
                                                       TextureStreamRequest textureStreamRequest,
                                                       bool withMessages, std::shared_ptr<bool> succeeded,
                                                       bool swapYZ, bool includeModelOffset,
                                                       std::shared_ptr<std::int64_t> vertexCountOut) {
    *succeeded = false;
    shell::ILoadingScreen* screen = _services.LoadingScreen ? _services.LoadingScreen() : nullptr;
    // Set up before the screen is switched on, so that it is switched off again even if the export
    // fails halfway.
    const AtEnd hide([screen] {
        if (screen != nullptr) {
            screen->SetEnabled(false);
        }
    });
    if (screen != nullptr) {
        screen->SetText(Term(withMessages ? "TXT_SelectedObjectsAreBeingExported"
                                          : "TXT_SelectedObjectsAreBeingConverted"));
        screen->SetEnabled(true);
        screen->InitialiseSteps(100, 0);
    }
    // These buffers are kept across meshes to reuse their memory, which is why the loop has to
    // clear them for each one.
    std::vector<Vector3> vertices;
    std::vector<std::int32_t> indices;
    std::vector<Vector3> normals;
    std::vector<math::types::Vector2> uvs;
    std::vector<Color32> colors;
    obj::ObjExporter::MaterialTable materials;
    // Remembers by id which pictures are written, so a texture used by several parts is read and
    // saved once.
    std::unordered_map<std::int32_t, std::string> textureFiles;
    // OBJ indices run through the whole file and start at 1: with 6 vertices already written, the
    // next group begins at 7. Texture coordinates need their own total, since a mesh can have
    // fewer of them than vertices, or none.
    std::int64_t vertexCount = 0;
    std::int64_t uvsCount = 0;
    Vector3 offset;
    std::size_t expected = 0;
    obj::ObjExporter::Options options;
    options.SwapYZ = swapYZ;
    if (includeModelOffset) {
        // Full plant coordinates: the scene position minus the model's translation, not centred.
        const auto translation = _services.GeometryTranslation
                                     ? _services.GeometryTranslation->GeometryTranslation()
                                     : std::nullopt;
        const math::Vector3D scene = translation.value_or(math::Vector3D(0.0, 0.0, 0.0));
        // Y and Z change places to match ToEngineering: a translation of (10, 20, 30) becomes (10,
        // 30, 20). With no translation the offset is zero, and the positions are the plain
        // engineering coordinates.
        options.ModelOffset = math::Vector3D(scene.X, scene.Z, scene.Y);
    }
    // Both callbacks run before the generator yields its first value, so offset and expected are
    // set by the time the loop body uses them. They refer to locals of this routine, which must
    // therefore outlive the generator.
    auto meshData = RequestMeshDataForElement(
        std::move(elements),
        [&](const math::types::Bounds& bounds) {
            if (!includeModelOffset) {
                // A scene centre of (5.5, 0, 2.5) gives an offset of (-5.5, -2.5, 0), to be added
                // after the axes are exchanged. Without centring, offset keeps its initial value
                // and ModelOffset does the shifting.
                offset = -ToEngineering(bounds.center);
            }
        },
        [&](std::size_t count) { expected = count; });
    obj::ObjExporter::WriteObjHeader(objectName, objStream);
    std::size_t written = 0;
    for (auto it = meshData.begin(); it != meshData.end(); ++it) {
        // An empty value means that the stream has nothing ready yet, so a frame is let pass
        // before asking again.
        if (!*it) {
            co_yield nullptr;
            continue;
        }
        const MeshObjectWithColor& item = **it;
        const auto& mesh = *item.MeshObject;
        vertices.clear();
        indices.clear();
        normals.clear();
        uvs.clear();
        colors.clear();
        {
            // The braces end each view of the mesh's data right after copying, so none is still
            // held when the routine pauses for a texture further down.
            const auto sourceIndices = mesh.Indices()->Synchronized();
            indices.assign(sourceIndices.begin(), sourceIndices.end());
        }
        {
            const auto sourceVertices = mesh.Vertices()->Synchronized();
            vertices.reserve(static_cast<std::size_t>(sourceVertices.Count()));
            for (const Vector3& vertex : sourceVertices) {
                // With a centre of (0.5, 0, 0.5), the scene vertex (1, 0, 1) becomes (1, 1, 0) and
                // then (0.5, 0.5, 0).
                vertices.push_back(ToEngineering(vertex) + offset);
            }
        }
        {
            const auto sourceNormals = mesh.Normals()->Synchronized();
            normals.reserve(vertices.size());
            for (const auto& normal : sourceNormals) {
                normals.push_back(ToEngineering(normal.ToVector()));
            }
            // A mesh stored without normals still gets one line per vertex.
            normals.resize(vertices.size(), Vector3(0.0F, 0.0F, 0.0F));
        }
        {
            const auto sourceUvs = mesh.Uvs()->Synchronized();
            uvs.assign(sourceUvs.begin(), sourceUvs.end());
        }
        // The part has a single colour, but the format carries colour on the vertex lines, so it
        // is repeated for each vertex.
        colors.assign(vertices.size(), item.Color);
        std::optional<std::string> textureFile;
        if (item.Texture && textureStreamRequest) {
            const ExportTexture& texture = *item.Texture;
            // The first level decides the file's extension, and TextureImage reads and encodes
            // that same level, so name and content agree. Without a usable level the name ends in
            // .png.
            const auto& levels = texture.Info.LodInfos;
            const bool jpeg = !levels.empty() && levels.front() &&
                              levels.front()->FileFormat == model::SerializationModel::ImageFileFormat::Jpeg;
            textureFile =
                objectName + "_Texture_" + std::to_string(texture.TextureId) + (jpeg ? ".jpg" : ".png");
            if (_services.IsPanoramaTexture && _services.IsPanoramaTexture(texture.TextureId)) {
                // Panorama coordinates are computed from the untouched scene positions, because
                // the projection matrix knows nothing of the exchanged axes or the centring.
                std::vector<Vector3> sceneVertices;
                {
                    const auto sourceVertices = mesh.Vertices()->Synchronized();
                    sceneVertices.assign(sourceVertices.begin(), sourceVertices.end());
                }
                // A copy, because CreateUVs changes the matrix it is given and the texture's own
                // must stay as it is.
                math::types::Matrix4x4 matrix = texture.ProjectionMatrix;
                const auto panoramaUvs = CreateUVs(sceneVertices, matrix);
                uvs.insert(uvs.end(), panoramaUvs.begin(), panoramaUvs.end());
            }
            if (!textureFiles.contains(texture.TextureId)) {
                std::vector<std::uint8_t> image;
                // The picture is complete before a stream is requested, so a texture that cannot
                // be converted fails the export without creating a file for it.
                co_yield TextureImage(texture, image);
                const std::unique_ptr<std::ostream> stream = textureStreamRequest(*textureFile);
                stream->write(reinterpret_cast<const char*>(image.data()),
                              static_cast<std::streamsize>(image.size()));
                stream->flush();
                textureFiles[texture.TextureId] = *textureFile;
            }
        }
        // Colour and texture file together make up the key: two plain red parts share a material,
        // while the same red with a picture gets another.
        const std::string& material = materials.NameOf({item.Color, textureFile});
        const obj::ObjExporter::Group group{item.ObjectName, material, vertices, indices,
                                            normals,         colors,   uvs};
        // Takes the totals of the groups before this one, so they may be raised only after the
        // call.
        obj::ObjExporter::MeshToString(group, vertexCount, uvsCount, objStream, options);
        vertexCount += static_cast<std::int64_t>(vertices.size());
        uvsCount += static_cast<std::int64_t>(uvs.size());
        ++written;
        // Parts that come back without a mesh are counted in expected but never written, so the
        // bar can end below full.
        if (screen != nullptr && expected > 0) {
            screen->SetProgress(static_cast<float>(written) / static_cast<float>(expected));
        }
    }
    // Has to wait for the loop, since materials are collected as the groups are written.
    obj::ObjExporter::MaterialListToString(materials, mtlStream);
    objStream.flush();
    mtlStream.flush();
    *vertexCountOut = vertexCount;
    *succeeded = true;
}

// Gathers all meshes and then calls back once, with an empty list if there were none. Unlike the
// text export it keeps the scene's axes, so the centre is subtracted without an exchange.
core::Routine ObjectImporterAndExporter::ExtractMesh(
    ElementSet elements, std::function<void(std::vector<MeshObjectWithColor>)> callback) {
    Vector3 offset;
    auto meshData = RequestMeshDataForElement(
        std::move(elements), [&](const math::types::Bounds& bounds) { offset = -bounds.center; },
        [](std::size_t) {});
    std::vector<MeshObjectWithColor> items;
    for (auto it = meshData.begin(); it != meshData.end(); ++it) {
        if (!*it) {
            co_yield nullptr;
            continue;
        }
        MeshObjectWithColor item = std::move(**it);
        std::vector<Vector3> vertices;
        {
            const auto sourceVertices = item.MeshObject->Vertices()->Synchronized();
            vertices.assign(sourceVertices.begin(), sourceVertices.end());
        }
        for (Vector3& vertex : vertices) {
            vertex = vertex + offset;
        }
        // Changes the combined mesh that was created for this item, which is then handed over with
        // it.
        item.MeshObject->SetVertices(vertices);
        items.push_back(std::move(item));
    }
    if (callback) {
        callback(std::move(items));
    }
}

// Fills bytes with an encoded picture. Both references point to data of the calling routine, which
// stays paused until this one ends. A missing level, reader or frame leaves bytes empty with a
// warning, whereas an unknown kind of texture throws and so fails the export.
core::Routine ObjectImporterAndExporter::TextureImage(const ExportTexture& texture,
                                                      std::vector<std::uint8_t>& bytes) {
    namespace sm = model::SerializationModel;
    bytes.clear();
    const auto& levels = texture.Info.LodInfos;
    if (levels.empty() || !levels.front() || !_services.ReadTextureLevel) {
        core::Logger().LogWarning("The texture " + std::to_string(texture.TextureId) +
                                  " has no level to export");
        co_return;
    }
    const sm::TextureLodInfo level = *levels.front();
    sm::TextureFrameCollection frames;
    bool read = false;
    co_yield _services.ReadTextureLevel(level, frames, read);
    // Checked before the kind of texture, so an unknown kind whose level cannot be read gives just
    // this warning.
    if (!read || frames.Frames.empty()) {
        core::Logger().LogWarning("The texture " + std::to_string(texture.TextureId) +
                                  " cannot be read for the export");
        co_return;
    }
    switch (texture.Info.TextureType) {
        case sm::TextureType::Cube: {
            std::vector<shared::Texture::CubemapFaceImage> faces;
            for (const auto& frame : frames.Frames) {
                const std::vector<std::uint8_t> empty;
                // A face without data is still passed on, as empty bytes, so the list keeps one
                // entry for each frame.
                const auto& data = frame.ImageData ? *frame.ImageData : empty;
                // The stored faces number as the converter's do.
                faces.push_back({static_cast<shared::Texture::CubemapFace>(frame.CubemapFace),
                                 shared::Texture::TextureConverter::GetImageContent(data)});
            }
            const auto sphere = shared::Texture::TextureConverter::ConvertCubemapToSphericalImage(faces);
            // The joined picture is encoded in the level's own format, which matches the .jpg or
            // .png ending chosen by CreateObjText.
            bytes = shared::Texture::TextureConverter::GetImage(sphere,
                                                                level.FileFormat == sm::ImageFileFormat::Jpeg
                                                                    ? shared::Texture::ImageFileFormat::Jpeg
                                                                    : shared::Texture::ImageFileFormat::Png);
            break;
        }
        case sm::TextureType::TwoD:
            // A flat texture needs no conversion: the stored bytes of the first frame are already
            // an encoded file and are copied as they are.
            if (frames.Frames.front().ImageData) {
                bytes = *frames.Frames.front().ImageData;
            }
            break;
        default:
            throw base::InvalidOperationError("Unexpected TextureType " +
                                              std::to_string(static_cast<int>(texture.Info.TextureType)));
    }
}

std::vector<math::types::Vector2> ObjectImporterAndExporter::CreateUVs(
    const std::vector<Vector3>& vertices, math::types::Matrix4x4& panoramaMatrix) {
    // The mirror is multiplied from the left, so it acts after the projection: with a translation
    // by -5 in x, (6, 0, 0) becomes (1, 0, 0) and then (-1, 0, 0). The caller's matrix is
    // overwritten, and a second call with it would cancel the mirror.
    panoramaMatrix = math::types::Matrix4x4::Scale(Vector3(-1.0F, -1.0F, -1.0F)) * panoramaMatrix;
    std::vector<math::types::Vector2> uvs;
    uvs.reserve(vertices.size());
    for (const Vector3& vertex : vertices) {
        uvs.push_back(GetUVMapping(vertex, panoramaMatrix));
    }
    return uvs;
}

math::types::Vector2 ObjectImporterAndExporter::GetUVMapping(const Vector3& point,
                                                             const math::types::Matrix4x4& panoramaMatrix) {
    const Vector3 n = panoramaMatrix.MultiplyPoint(point).normalized();
    constexpr float pi = std::numbers::pi_v<float>;
    // The angle lies between -pi and pi, so u runs from -0.25 to 0.75 and can be negative. The
    // direction (0, 0, 1) has the angle pi/2 and gives -0.25 + 0.25 = 0.
    const float u = std::atan2(n.z, n.x) / (-2.0F * pi) + 0.25F;
    // Rounding can leave a normalised y slightly above 1, for which asin has no value, hence the
    // clamp. Straight down gives 0 and straight up gives 1.
    const float w = std::asin(std::clamp(n.y, -1.0F, 1.0F)) / pi + 0.5F;
    return {u, w};
}

// Yields meshes the view holds first and streamed ones after them, with an empty value for each
// pause in the stream. The bounds and the count are reported once each, before the first mesh,
// since callers need them to place vertices and show progress.
base::Generator<std::optional<MeshObjectWithColor>> ObjectImporterAndExporter::RequestMeshDataForElement(
    ElementSet identifiers, std::function<void(const math::types::Bounds&)> boundsCallback,
    std::function<void(std::size_t)> meshCount) {
    auto requests = std::make_shared<model::streaming::MeshIdentifierSet>();
    // Keeps the order in which parts were found and stays unchanged, while the request set loses
    // entries as held meshes are served.
    std::vector<model::streaming::MeshIdentifier> order;
    std::unordered_map<model::streaming::PartIdentifier, Color32> partColors;
    std::map<model::elements::ElementIdentifier, std::string> names;
    std::optional<math::types::Bounds> bounds;
    if (_services.Elements) {
        for (const auto& identifier : identifiers) {
            const auto properties = _services.Elements->GetElementProperties(identifier);
            const std::int32_t parts = properties.PartsCount();
            for (std::int32_t part = 0; part < parts; ++part) {
                const auto info = properties.GetPartInfo(part);
                // A part without its finest level is skipped entirely, so it affects neither the
                // bounds nor the count.
                if (!info.HasLod(0)) {
                    continue;
                }
                const model::streaming::MeshIdentifier mesh(info.PartIdentifier(), 0);
                if (requests->Add(mesh)) {
                    order.push_back(mesh);
                }
                partColors[info.PartIdentifier()] = properties.GetCurrentPartColor(part);
                if (bounds) {
                    bounds->Encapsulate(info.Bounds());
                } else {
                    bounds = info.Bounds();
                }
            }
            names[identifier] = properties.Uid().ToString();
        }
    }
    if (boundsCallback) {
        // With no parts at all the callback still runs, with default bounds.
        boundsCallback(bounds.value_or(math::types::Bounds()));
    }
    if (meshCount) {
        // Counted before held meshes are taken out of the set, so the figure covers both sources.
        meshCount(requests->Count());
    }
    // An answer without a mesh group gives no item. Names and colours are looked up in the tables
    // filled above, since the answer itself carries just the identifier.
    const auto toItem = [&](const MeshRequestResult& result) -> std::optional<MeshObjectWithColor> {
        if (!result.MeshGroup) {
            return std::nullopt;
        }
        std::optional<std::vector<model::streaming::ShapeWithTransform>> shapes;
        if (result.ShapeDefinitions) {
            shapes = model::streaming::ShapeList::Shapes(result.ShapeDefinitions);
        }
        MeshObjectWithColor item;
        item.MeshIdentifier = result.MeshIdentifier;
        item.ObjectName = names[result.MeshIdentifier.PartIdentifier.ElementIdentifier];
        item.MeshObject = result.MeshGroup->CreateCombinedMesh(shapes, _services.MeshStorage.get());
        item.Color = partColors[result.MeshIdentifier.PartIdentifier];
        if (_services.PartTexture) {
            item.Texture = _services.PartTexture(result.MeshIdentifier.PartIdentifier);
        }
        return item;
    };
    // Levels the view holds already need no request.
    if (_services.LoadedMesh) {
        // Walks the separate list because the loop removes entries from the request set.
        for (const auto& mesh : order) {
            // A held entry without a mesh group is not enough: the mesh stays in the set and is
            // requested like the others.
            if (auto loaded = _services.LoadedMesh(mesh); loaded && loaded->MeshGroup) {
                requests->Remove(mesh);
                if (auto item = toItem(*loaded)) {
                    co_yield std::move(item);
                }
            }
        }
    }
    // When the view held everything, or there is no service to ask, the meshes already yielded are
    // the whole result.
    if (requests->Empty() || !_services.RequestMeshes) {
        co_return;
    }
    auto answers = _services.RequestMeshes(requests, std::make_shared<core::CancellationToken>());
    for (auto it = answers.begin(); it != answers.end(); ++it) {
        // Pauses are passed on as empty values so that the consumer can let a frame go by.
        if (!*it) {
            co_yield std::nullopt;
            continue;
        }
        // An answer without a mesh is dropped here and not yielded as empty, because the consumer
        // would take that for a pause.
        if (auto item = toItem(**it)) {
            co_yield std::move(item);
        }
    }
}

}  // namespace qzr::output::exporting
