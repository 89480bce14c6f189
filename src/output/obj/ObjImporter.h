#pragma once

// Reads Wavefront OBJ text, already split into lines, into one mesh of the model's mesh store: positions
// (with their vertex colours), normals and fan-triangulated faces; texture coordinates, groups and
// materials other than the material file's name are not read. An OBJ vertex (x, y, z) is stored in the
// scene's axes as (x, z, y); with the swap option it is turned once more, (x, y, z) -> (x, z, -y).
//
// The import runs as a step routine that reports its progress after each stage (0 once the lines are
// cleaned, 0.4 once they are parsed, then 0.9 and 1 for the engine mesh; -1 when it failed, after the
// error was shown), so that the caller can show it between frames. One importer runs one import at a
// time.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/Generator.h"
#include "model/streaming/MeshStorage.h"

namespace qzr::engine {
class Mesh;
}
namespace qzr::platform {
class IMessageBoxService;
}

namespace qzr::output::obj {

class ObjImporter {
public:
    using Mesh = model::streaming::MeshStorage::Mesh;

    // The engine-mesh form refuses more vertices than this: its indices have 16 bits.
    static constexpr std::int32_t MaxEngineMeshVertices = 64999;
    // A line is split into at most this many tokens; the last keeps the rest of the line.
    static constexpr std::size_t MaxTokens = 50;

    struct MeshStruct {
        std::shared_ptr<model::streaming::MeshStorage::Mesh> Mesh;
        // The file of the last "mtllib" line.
        std::optional<std::string> MaterialFile;
        // Faces left out because a corner names no position, and the first such line (1-based).
        std::int64_t SkippedFaces = 0;
        std::int64_t FirstSkippedFaceLine = 0;
    };

    // `storage` receives the meshes; `boxes` shows the errors (none: they are only logged).
    ObjImporter(std::shared_ptr<model::streaming::MeshStorage> storage, platform::IMessageBoxService* boxes);

    // The parser. A number that does not parse and a "v" or "vn" line with fewer than three numbers are a
    // base::FormatError naming the line. Relative (negative) face indices count back from the positions
    // read so far; a face with a corner outside the positions is left out and counted. When only some
    // "v" lines carry a colour, the others get white.
    MeshStruct CreateMeshStruct(const std::vector<std::string>& lines, bool swapYZ) const;

    // One engine mesh (at most MaxEngineMeshVertices vertices) handed to `result`.
    base::Generator<float> ImportFile(std::vector<std::string>& lines,
                                      std::function<void(std::shared_ptr<engine::Mesh>)> result, bool swapYZ);
    // Mesh-store meshes split by colour runs and then into parts of at most 65000 vertices; no limit.
    base::Generator<float> ImportFile(std::vector<std::string>& lines, bool swapYZ,
                                      std::function<void(std::vector<std::shared_ptr<Mesh>>)> callback);

    // The text of the last failure ("" when the last import succeeded).
    const std::string& LastError() const { return _lastError; }

    // Replaces each pair of adjacent spaces by one (one pass) and trims the line.
    static void CleanLine(std::string& line);
    static std::shared_ptr<engine::Mesh> CreateEngineMesh(const Mesh& mesh);
    static std::vector<std::shared_ptr<Mesh>> SplitMeshStruct(const MeshStruct& mesh);

private:
    struct Statements;

    base::Generator<float> CreateFinalMeshStruct(std::vector<std::string>& lines, bool swapYZ,
                                                 bool limitVertices);
    void Fail(std::string text);

    std::shared_ptr<model::streaming::MeshStorage> _storage;
    platform::IMessageBoxService* _boxes;
    std::optional<MeshStruct> _meshStruct;
    std::string _lastError;
};

}  // namespace qzr::output::obj
