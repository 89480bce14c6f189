/*
 * Reads the lines of an OBJ file into one mesh in the mesh storage and delivers it either as an
 * engine mesh or as a list of parts split by colour. Both ImportFile generators run
 * CreateFinalMeshStruct, which cleans the lines, has CreateMeshStruct parse them through the
 * Statements callbacks and leaves the result in `_meshStruct`. Failure travels as a progress of
 * -1, with the text in `_lastError`. Both members belong to the running import, so one importer
 * must not run two imports at a time.
 */
#include "output/obj/ObjImporter.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <string_view>

#include "base/Errors.h"
#include "core/logging/IDebugLogger.h"
#include "engine/render/Mesh.h"
#include "math/algebra/Vector3D.h"
#include "math/mesh/NormalsCalculator.h"
#include "output/obj/MeshSplitter.h"
#include "platform/access/IMessageBoxService.h"
#include "shared/io/ObjReader.h"
#include "shell/Texts.h"

namespace qzr::output::obj {

using math::types::Color32;
using math::types::Vector3;
using CompressedNormal = model::streaming::NumberCompressor::CompressedNormal;
using shared::io::ObjCorner;
using shared::io::ObjReader;

namespace {

bool StartsWith(std::string_view line, std::string_view prefix) {
    return line.substr(0, prefix.size()) == prefix;
}

// An OBJ vector in the scene's axes: (x, y, z) -> (x, z, y), then with the swap (x, y, z) -> (x, z, -y).
Vector3 ToScene(const Vector3& file, bool swapYZ) {
    // Without the swap the file's (1, 2, 3) becomes (1, 3, 2); with it, (1, 2, -3). Positions and
    // normals both go through here, so they stay in the same axes.
    const Vector3 scene(file.x, file.z, file.y);
    return swapYZ ? Vector3(scene.x, scene.z, -scene.y) : scene;
}

// Values outside 0 to 1 are clamped before scaling, so 2.0 gives 255 and cannot wrap round in the
// byte. 0.5019608 comes back as 128, and 0.5, which scales to 127.5, also gives 128.
std::uint8_t Channel(float value) {
    const float clamped = std::clamp(value, 0.0F, 1.0F);
    // The default rounding mode: to nearest, ties to even.
    return static_cast<std::uint8_t>(std::nearbyint(clamped * 255.0F));
}

constexpr Color32 kWhite{255, 255, 255, 255};

}  // namespace

ObjImporter::ObjImporter(std::shared_ptr<model::streaming::MeshStorage> storage,
                         platform::IMessageBoxService* boxes)
    : _storage(std::move(storage)), _boxes(boxes) {}

void ObjImporter::CleanLine(std::string& line) {
    std::string cleaned;
    cleaned.reserve(line.size());
    for (std::size_t i = 0; i < line.size(); ++i) {
        cleaned += line[i];
        // The second space of each pair is skipped in a single pass, so a run is halved, not
        // collapsed: two spaces leave one, three or four leave two.
        if (line[i] == ' ' && i + 1 < line.size() && line[i + 1] == ' ') {
            ++i;
        }
    }
    // Trimming puts the keyword at the start, where CreateMeshStruct looks for it, and removes the
    // carriage return of Windows line ends. A line of nothing but white space becomes empty.
    const auto first = cleaned.find_first_not_of(" \t\r\n\v\f");
    if (first == std::string::npos) {
        line.clear();
        return;
    }
    const auto last = cleaned.find_last_not_of(" \t\r\n\v\f");
    line = cleaned.substr(first, last - first + 1);
}

// The one mesh of the file's statements: every position in the scene's axes, a colour for each once any
// "v" line has exactly three channels, the normals as read, and the faces fanned into triangles; a face
// with a corner that names no position is left out and counted.
struct ObjImporter::Statements final : shared::io::IObjStatements {
    // Must be set before the first line is fed, as the callbacks convert each vector on arrival.
    bool swapYZ = false;
    std::vector<Vector3> positions;
    std::vector<Vector3> normals;
    // Either empty or exactly as long as `positions` after each vertex.
    std::vector<Color32> colors;
    std::vector<std::int32_t> indices;
    MeshStruct result;
    // The one-based number of the line being fed, set before the reader calls back.
    std::int64_t line = 0;

    void Vertex(const Vector3& position, std::span<const std::string_view> rest) override {
        positions.push_back(ToScene(position, swapYZ));
        // The position is already in the list here, so filling up to size - 1 leaves room for this
        // vertex's own colour: when the third vertex is the first coloured one, two whites are
        // added and then its colour. Any other number of extra fields leaves the vertex
        // uncoloured, or white once colours exist.
        if (rest.size() == 3) {
            const Color32 color(Channel(ObjReader::Number(rest[0], "colour")),
                                Channel(ObjReader::Number(rest[1], "colour")),
                                Channel(ObjReader::Number(rest[2], "colour")), 255);
            // Vertices before the first coloured one become white.
            colors.resize(positions.size() - 1, kWhite);
            colors.push_back(color);
        } else if (!colors.empty()) {
            colors.push_back(kWhite);
        }
    }

    void Normal(const Vector3& normal) override { normals.push_back(ToScene(normal, swapYZ)); }

    void Face(std::span<const ObjCorner> corners) override {
        // Points and lines make no triangle; they are dropped without being counted as skipped.
        if (corners.size() < 3) {
            return;
        }
        // Only the positions read so far count, so a face that names a vertex defined further down
        // is left out.
        const auto count = static_cast<std::int64_t>(positions.size());
        // All corners are checked before an index is added, so a bad face leaves no partial
        // triangles behind.
        for (const ObjCorner& corner : corners) {
            if (corner.Position < 0 || corner.Position >= count) {
                // The old count is tested, so the line is recorded for the first skipped face
                // only.
                if (result.SkippedFaces++ == 0) {
                    result.FirstSkippedFaceLine = line;
                }
                return;
            }
        }
        // Each triangle starts at corner 0: corners a, b, c, d give a-b-c and a-c-d, and n corners
        // give n - 2 triangles. This covers the face correctly when it is convex.
        for (std::size_t c = 1; c + 1 < corners.size(); ++c) {
            indices.push_back(static_cast<std::int32_t>(corners[0].Position));
            indices.push_back(static_cast<std::int32_t>(corners[c].Position));
            indices.push_back(static_cast<std::int32_t>(corners[c + 1].Position));
        }
    }

    // A later "mtllib" line replaces an earlier one.
    void MaterialLibrary(std::string_view file) override { result.MaterialFile = std::string(file); }
};

ObjImporter::MeshStruct ObjImporter::CreateMeshStruct(const std::vector<std::string>& lines,
                                                      bool swapYZ) const {
    Statements statements;
    statements.swapYZ = swapYZ;
    // Fields are split at spaces only, at most 50 a line, and a corner's texture and normal are not read.
    ObjReader reader("", statements, shared::io::ObjSyntax{" ", MaxTokens, false, false});
    for (const std::string& text : lines) {
        const std::string_view line = text;
        statements.line = static_cast<std::int64_t>(reader.LinesRead()) + 1;
        // Only these statements are read; "g", "usemtl", "vc" and "usemap" are known and not used, and the
        // rest (a line whose keyword ends in a tab, too) is not read.
        const bool read = StartsWith(line, "f ") || StartsWith(line, "v ") || StartsWith(line, "vn ") ||
                          StartsWith(line, "mtllib ");
        // Lines that are not read are fed as empty ones instead of being left out, so that the
        // reader's line count stays in step with the file.
        reader.FeedLine(read ? line : std::string_view());
    }
    std::vector<Vector3>& positions = statements.positions;
    std::vector<Vector3>& normals = statements.normals;
    std::vector<std::int32_t>& indices = statements.indices;
    MeshStruct& result = statements.result;
    // Only a warning: the empty mesh is still built, and CreateFinalMeshStruct turns it into a
    // failure.
    if (positions.empty()) {
        core::Logger().LogWarning("Imported .obj has no vertices");
    }
    if (result.SkippedFaces > 0) {
        core::Logger().LogWarning(
            "Imported .obj: " + std::to_string(result.SkippedFaces) +
            " faces name vertices the file does not have and were left out (the first on "
            "line " +
            std::to_string(result.FirstSkippedFaceLine) + ")");
    }
    // A corner's own normal number is not read, so the file's normals are usable only when there
    // is one per position, the nth belonging to the nth. Four positions with six normals, for
    // example, have all normals calculated from the triangles instead.
    if (normals.size() != positions.size()) {
        std::vector<math::Vector3D> points(positions.size());
        std::transform(positions.begin(), positions.end(), points.begin(),
                       [](const Vector3& p) { return math::Vector3D(p.x, p.y, p.z); });
        std::vector<math::Vector3D> computed(positions.size());
        // The indices passed Face's range check, so they all lie within `points`.
        math::NormalsCalculator::CalculateNormals(points, indices, computed);
        normals.resize(positions.size());
        std::transform(computed.begin(), computed.end(), normals.begin(), [](const math::Vector3D& n) {
            return Vector3(static_cast<float>(n.X), static_cast<float>(n.Y), static_cast<float>(n.Z));
        });
    }
    std::vector<CompressedNormal> compressed(normals.size());
    std::transform(normals.begin(), normals.end(), compressed.begin(),
                   [](const Vector3& n) { return CompressedNormal::Create(n); });
    result.Mesh = Mesh::Create(*_storage);
    result.Mesh->SetVertices(positions);
    // May be empty, when no vertex had a colour; CreateEngineMesh then sets none.
    result.Mesh->SetColors(statements.colors);
    result.Mesh->SetIndices(indices);
    result.Mesh->SetNormals(compressed);
    return result;
}

void ObjImporter::Fail(std::string text) {
    _lastError = std::move(text);
    core::Logger().LogError(_lastError);
    // The message box service may be null; the error is then only stored and logged.
    if (_boxes != nullptr) {
        _boxes->ShowError(_lastError);
    }
}

// `lines` is held by reference across the suspensions and is changed in place, so the caller must
// keep the vector alive and leave it alone until the generator is finished.
base::Generator<float> ObjImporter::CreateFinalMeshStruct(std::vector<std::string>& lines, bool swapYZ,
                                                          bool limitVertices) {
    // Cleared first, so that a failed run cannot leave an earlier import's mesh or error to be
    // taken for its own.
    _meshStruct.reset();
    _lastError.clear();
    for (std::string& line : lines) {
        CleanLine(line);
    }
    co_yield 0.0F;
    MeshStruct parsed;
    // The message is carried out of the handler because co_yield is not allowed inside a catch
    // block. Exceptions of other types pass on to the caller.
    std::string parseError;
    try {
        parsed = CreateMeshStruct(lines, swapYZ);
    } catch (const base::FormatError& error) {
        parseError = error.what();
    }
    if (!parseError.empty()) {
        Fail(parseError);
        co_yield -1.0F;
        co_return;
    }
    co_yield 0.4F;
    const std::int32_t count = parsed.Mesh->Vertices()->Count();
    // A mesh of exactly MaxEngineMeshVertices is still accepted. Only the engine mesh import asks
    // for this limit.
    if (limitVertices && count > MaxEngineMeshVertices) {
        std::string text = shell::Localize("Utils/ObjImporter/TXT_ErrorFileIsTooBig");
        const std::string placeholder = "{NUM_VERTICES}";
        // A translation without the placeholder is shown as it stands.
        if (const auto at = text.find(placeholder); at != std::string::npos) {
            text.replace(at, placeholder.size(), std::to_string(count));
        }
        Fail(text);
        co_yield -1.0F;
        co_return;
    }
    if (count == 0) {
        Fail(shell::Localize("Utils/ObjImporter/TXT_ErrorNoVertices"));
        co_yield -1.0F;
        co_return;
    }
    // Reached only on success, so a set `_meshStruct` means a parsed mesh with at least one
    // vertex.
    _meshStruct = std::move(parsed);
}

base::Generator<float> ObjImporter::ImportFile(std::vector<std::string>& lines,
                                               std::function<void(std::shared_ptr<engine::Mesh>)> result,
                                               bool swapYZ) {
    bool failed = false;
    for (const float progress : CreateFinalMeshStruct(lines, swapYZ, true)) {
        // Progress is passed on unchanged, the -1 included, and the failure is remembered because
        // the loop runs on to the generator's end. After a failure the callback is not called.
        failed = failed || progress < 0.0F;
        co_yield progress;
    }
    if (failed || !_meshStruct) {
        co_return;
    }
    co_yield 0.9F;
    std::shared_ptr<engine::Mesh> mesh = CreateEngineMesh(*_meshStruct->Mesh);
    // The engine mesh has its own copies, so the parsed mesh can be let go before the callback
    // runs.
    _meshStruct.reset();
    // The callback comes after this value: a caller that stops resuming at 1.0 never receives the
    // mesh.
    co_yield 1.0F;
    if (result) {
        result(std::move(mesh));
    }
}

base::Generator<float> ObjImporter::ImportFile(
    std::vector<std::string>& lines, bool swapYZ,
    std::function<void(std::vector<std::shared_ptr<Mesh>>)> callback) {
    bool failed = false;
    // No vertex limit here, as the result does not become a single engine mesh. The last progress
    // reported on success is 0.4; completion is seen from the generator's end and the callback.
    for (const float progress : CreateFinalMeshStruct(lines, swapYZ, false)) {
        failed = failed || progress < 0.0F;
        co_yield progress;
    }
    if (failed || !_meshStruct) {
        co_return;
    }
    std::vector<std::shared_ptr<Mesh>> parts = SplitMeshStruct(*_meshStruct);
    _meshStruct.reset();
    if (callback) {
        callback(std::move(parts));
    }
}

// Splits by colour first and then splits each of those meshes further, so the parts of one colour
// stay together in the result: two colours with three parts each give six, the first colour's
// three in front.
std::vector<std::shared_ptr<ObjImporter::Mesh>> ObjImporter::SplitMeshStruct(const MeshStruct& mesh) {
    std::vector<std::shared_ptr<Mesh>> byColor;
    for (std::shared_ptr<Mesh>& part : MeshSplitter::SplitMeshStructByColor(mesh.Mesh)) {
        byColor.push_back(std::move(part));
    }
    std::vector<std::shared_ptr<Mesh>> parts;
    for (const std::shared_ptr<Mesh>& colored : byColor) {
        for (std::shared_ptr<Mesh>& part : MeshSplitter::SplitMeshObject(colored)) {
            parts.push_back(std::move(part));
        }
    }
    return parts;
}

std::shared_ptr<engine::Mesh> ObjImporter::CreateEngineMesh(const Mesh& mesh) {
    auto engineMesh = std::make_shared<engine::Mesh>();
    const auto vertices = mesh.Vertices()->Synchronized();
    const auto normals = mesh.Normals()->Synchronized();
    const auto indices = mesh.Indices()->Synchronized();
    const auto colors = mesh.Colors()->Synchronized();
    engineMesh->SetVertices(std::vector<Vector3>(vertices.begin(), vertices.end()));
    std::vector<Vector3> decompressed;
    decompressed.reserve(static_cast<std::size_t>(normals.Count()));
    // The engine mesh takes plain vectors, so the normals are unpacked one by one, in vertex
    // order.
    for (const CompressedNormal& normal : normals) {
        decompressed.push_back(normal.ToVector());
    }
    engineMesh->SetNormals(std::move(decompressed));
    if (colors.Count() > 0) {
        engineMesh->SetColors32(std::vector<Color32>(colors.begin(), colors.end()));
    }
    // 16-bit indices reach vertices 0 to 65535 only. The vertex limit was applied in
    // CreateFinalMeshStruct before this call; another caller must see to it itself.
    engineMesh->setIndexFormat(engine::IndexFormat::UInt16);
    engineMesh->SetTriangles(indices.Span());
    // Needs the vertices to be set already.
    engineMesh->RecalculateBounds();
    return engineMesh;
}

}  // namespace qzr::output::obj
