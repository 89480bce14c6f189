/*
 * Answers the exporter's service callbacks from plain maps, which a test may change between
 * building the plant and calling Export. The constructor fills the scene and wires the callbacks;
 * Export then starts a job and steps the executor until the exporter reports its end. Meshes come
 * either at once through LoadedMesh or some frames later through Stream, and texture levels come
 * through ReadLevel, which also counts the reads.
 */
#pragma once

// A small plant for the OBJ export's tests: two elements whose parts have meshes at level 0 (and one part
// without levels), served as if the view held them, and a job executor that steps the export.

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "core/ids/Guid.h"
#include "core/jobs/ExecutionController.h"
#include "core/services/InstanceLocator.h"
#include "model/elements/ElementStorage.h"
#include "model/streaming/MeshStorage.h"
#include "output/export/ObjectImporterAndExporter.h"
#include "shared/images/TextureConverter.h"

namespace qzr::output::exporting::test {

using math::types::Color32;
using math::types::Vector3;
using model::streaming::MeshIdentifier;
using model::streaming::PartIdentifier;

// Tests compare these ids with the group names read back from the OBJ file.
inline const core::Guid kFirstUid = core::Guid::Parse("1a2b3c4d-0000-0000-0000-000000000001");
inline const core::Guid kSecondUid = core::Guid::Parse("99887766-0000-0000-0000-000000000002");

// The callbacks capture this, so the plant must stay where it was built. The unique_ptr member
// rules out copying, and the declared destructor keeps an implicit move from being made.
struct ExportPlant {
    std::shared_ptr<model::streaming::MeshStorage> storage =
        std::make_shared<model::streaming::MeshStorage>();
    std::shared_ptr<model::elements::ElementStorage> elements;
    std::unordered_map<MeshIdentifier, std::shared_ptr<model::streaming::MeshStorage::Mesh>> meshes;
    // Levels the view does not hold: the repository's stream delivers them after `streamFrames` empty items.
    std::unordered_set<MeshIdentifier> streamed;
    int streamFrames = 3;
    // The textures parts are drawn with, the frames of each texture level by file id, the textures of
    // panoramas, and how often each level was read.
    std::unordered_map<PartIdentifier, ExportTexture> textures;
    // Keyed by the level's file id, as levelReads is, not by the texture id: a texture 7 whose
    // level is stored as file 70 has its frames under 70.
    std::unordered_map<std::int32_t, model::SerializationModel::TextureFrameCollection> levels;
    // Holds texture ids, unlike the two maps around it.
    std::unordered_set<std::int32_t> panoramas;
    std::unordered_map<std::int32_t, int> levelReads;
    core::ExecutionController executor;
    // Where the export's failures are shown; none: they are only logged.
    platform::IMessageBoxService* boxes = nullptr;
    std::unique_ptr<ObjectImporterAndExporter> exporter;

    // A texture of `type` with one level in `format` stored as file `fileId`.
    static ExportTexture Texture(std::int32_t id, model::SerializationModel::TextureType type,
                                 model::SerializationModel::ImageFileFormat format, std::int32_t fileId) {
        ExportTexture texture;
        texture.TextureId = id;
        // The id is held both in the texture and in its info, and the two are kept equal.
        texture.Info.Id = id;
        texture.Info.TextureType = type;
        auto level = std::make_shared<model::SerializationModel::TextureLodInfo>();
        level->FileId = fileId;
        level->FileFormat = format;
        texture.Info.LodInfos.push_back(level);
        return texture;
    }
    // A picture of one colour, encoded.
    static std::vector<std::uint8_t> Picture(std::int32_t width, std::int32_t height, Color32 color,
                                             shared::Texture::ImageFileFormat format) {
        shared::Texture::Color32Grid grid(width, height);
        for (std::int32_t y = 0; y < height; ++y) {
            for (std::int32_t x = 0; x < width; ++x) {
                grid(x, y) = color;
            }
        }
        return shared::Texture::TextureConverter::GetImage(grid, format);
    }

    static model::elements::ElementIdentifier Element(std::int32_t index) {
        return model::elements::ElementIdentifier(index, model::elements::ElementSource::ThreeD);
    }

    // A triangle of the scene at `at`, flat in the scene's x-z plane.
    std::shared_ptr<model::streaming::MeshStorage::Mesh> Triangle(const Vector3& at) {
        // For `at` = (10, 0, 0) the corners are (10, 0, 0), (11, 0, 0) and (10, 0, 1). The three
        // normals point along the scene's y, which the export turns into the engineering z.
        auto mesh = model::streaming::MeshStorage::Mesh::Create(*storage);
        const std::vector<Vector3> vertices{at, at + Vector3(1, 0, 0), at + Vector3(0, 0, 1)};
        const std::vector<std::int32_t> indices{0, 1, 2};
        const std::vector<model::streaming::NumberCompressor::CompressedNormal> normals(
            3, model::streaming::NumberCompressor::CompressedNormal::Create(Vector3(0, 1, 0)));
        mesh->SetVertices(vertices);
        mesh->SetIndices(indices);
        mesh->SetNormals(normals);
        return mesh;
    }

    // Element 0: parts 0 (red, at the origin) and 1 (no levels); element 1: part 0 (red, at x = 10) and
    // part 1 (blue, at z = 4).
    ExportPlant() {
        // The destructor takes this registration back, so that one test's storage is not left
        // behind for the next.
        core::InstanceLocator::RegisterInstance<model::streaming::MeshStorage>(storage, false);
        const Color32 red(255, 0, 0, 255);
        const Color32 blue(0, 0, 255, 255);
        auto parts = std::make_shared<std::vector<model::streaming::PartInfoData>>();
        const auto part = [&](std::int32_t element, std::int32_t id, const Vector3& at, Color32 color,
                              bool withLevels) {
            model::streaming::PartInfoData row;
            row.PartIdentifier = PartIdentifier(Element(element), id);
            // Centre and full size: a part at x = 10 has its centre at 10.5 and covers x from 10
            // to 11 and z from 0 to 1, just as its triangle does.
            row.Bounds = math::types::Bounds(at + Vector3(0.5F, 0, 0.5F), Vector3(1, 0, 1));
            row.DefaultColor = color;
            // Level 0 is the only level a part can have here; -1 marks a part with none, and such
            // a part gets no entry in `meshes` either.
            row.MaxLod = withLevels ? 0 : -1;
            row.NodeType = model::streaming::NodeType::Mesh;
            parts->push_back(row);
            if (withLevels) {
                meshes[MeshIdentifier(row.PartIdentifier, 0)] = Triangle(at);
            }
        };
        // The order of these calls fixes the row numbers that the element ranges below rely on.
        // Part 0/1 stands at 50, far from the rest, so it would stretch the extent well past 11 if
        // it were exported.
        part(0, 0, Vector3(0, 0, 0), red, true);
        part(0, 1, Vector3(50, 50, 50), red, false);
        part(1, 0, Vector3(10, 0, 0), red, true);
        part(1, 1, Vector3(0, 0, 4), blue, true);
        // The parts form one flat table cut into ranges: element 0 takes rows 0 and 1, element 1
        // takes rows 2 and 3. A part added to element 0 moves the start of element 1.
        std::vector<model::elements::ElementData> rows(2);
        rows[0].Uid = kFirstUid;
        rows[0].PartsStartIndex = 0;
        rows[0].PartsCount = 2;
        rows[1].Uid = kSecondUid;
        rows[1].PartsStartIndex = 2;
        rows[1].PartsCount = 2;
        // One default entry for each of the four part rows.
        auto lods = std::make_shared<std::vector<model::streaming::PartLodInfo>>(4);
        elements = std::make_shared<model::elements::ElementStorage>(std::move(rows), parts, lods,
                                                                     std::nullopt, std::nullopt);
        ObjectFileServices services;
        services.Elements = elements;
        services.MeshStorage = storage;
        services.LoadedMesh =
            [this](const MeshIdentifier& id) -> std::optional<model::streaming::MeshRequestResult> {
            const auto found = meshes.find(id);
            // A mesh named in `streamed` stays in `meshes` but is reported as not loaded, so the
            // exporter has to get it from Stream.
            if (found == meshes.end() || streamed.contains(id)) {
                return std::nullopt;
            }
            return model::streaming::MeshRequestResult(id, found->second);
        };
        services.RequestMeshes = [this](std::shared_ptr<model::streaming::MeshIdentifierSet> wanted,
                                        std::shared_ptr<core::CancellationToken>) {
            return Stream(std::move(wanted));
        };
        services.PartTexture = [this](const PartIdentifier& part) -> std::optional<ExportTexture> {
            const auto found = textures.find(part);
            return found != textures.end() ? std::optional(found->second) : std::nullopt;
        };
        // Reads the pointer at the time of the call, so a test can set `boxes` after the plant is
        // built. The plant does not own the service.
        services.Boxes = [this] { return boxes; };
        services.IsPanoramaTexture = [this](std::int32_t id) { return panoramas.contains(id); };
        // This lambda only passes on the routine that ReadLevel returns. The routine keeps the
        // plant's address and not the lambda's captures, so it does not depend on the lambda's
        // lifetime.
        services.ReadTextureLevel = [this](model::SerializationModel::TextureLodInfo level,
                                           model::SerializationModel::TextureFrameCollection& frames,
                                           bool& read) { return ReadLevel(level, frames, read); };
        exporter = std::make_unique<ObjectImporterAndExporter>(std::move(services));
    }
    // Taking `wanted` by value keeps the set alive in the coroutine's frame while it is suspended.
    // The empty items come once, before the first mesh: with streamFrames = 3 there are three of
    // them and then one mesh an item. Ids without a mesh are passed over in silence.
    ObjectFileServices::MeshStream Stream(std::shared_ptr<model::streaming::MeshIdentifierSet> wanted) {
        for (int frame = 0; frame < streamFrames; ++frame) {
            co_yield std::nullopt;
        }
        for (const auto& id : *wanted) {
            if (const auto found = meshes.find(id); found != meshes.end()) {
                co_yield model::streaming::MeshRequestResult(id, found->second);
            }
        }
    }

    // Comes a frame later, as a level read from the package does.
    core::Routine ReadLevel(model::SerializationModel::TextureLodInfo level,
                            model::SerializationModel::TextureFrameCollection& frames, bool& read) {
        // Suspends before anything is written, so the caller's `frames` and `read` must live until
        // the routine has run to its end.
        co_yield nullptr;
        // Counted before the lookup, so a request for an unknown level counts too; that one sets
        // `read` to false and leaves `frames` alone.
        ++levelReads[level.FileId];
        const auto found = levels.find(level.FileId);
        read = found != levels.end();
        if (read) {
            frames = found->second;
        }
    }

    ~ExportPlant() {
        // The exporter goes first, while the storage is still registered and the maps its
        // callbacks read still exist.
        exporter.reset();
        core::InstanceLocator::UnregisterInstance<model::streaming::MeshStorage>(storage.get());
    }

    // Runs the export to its end (or a generous number of frames).
    bool Export(const std::filesystem::path& path, const ObjExportSetting& setting) {
        bool ended = false;
        bool result = false;
        // Set before the export starts, so an end reported straight away is not missed.
        exporter->OnExportEnded = [&](const std::string&, bool succeeded) {
            ended = true;
            result = succeeded;
        };
        if (!exporter->ExportObjects(path.string(), setting)) {
            return false;
        }
        // The cap turns an export that never ends into a failed result instead of a hanging test.
        // Each turn is one frame: a step of the jobs, then the end of the frame.
        for (int frame = 0; frame < 10000 && !ended; ++frame) {
            executor.Step();
            executor.EndOfFrame();
        }
        exporter->OnExportEnded = {};
        // Running out of frames counts as failure, just as an export that ends without success
        // does.
        return ended && result;
    }
};

inline ObjExportSetting Setting(ElementSet elements, bool swapYZ = false, bool includeModelOffset = false) {
    ObjExportSetting setting;
    setting.SetSelectedElements(std::move(elements));
    setting.SwapYZ = swapYZ;
    setting.SetIncludeModelOffset(includeModelOffset);
    return setting;
}

// Opened as binary so that pictures can be compared byte for byte. A file that cannot be opened
// gives an empty string.
inline std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

}  // namespace qzr::output::exporting::test
