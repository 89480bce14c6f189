/*
 * Turns the statements of an OBJ text into indexed triangle meshes, and writes such meshes back as
 * text. The reader inside State parses the lines and calls back into State, which gathers
 * positions, normals and colours for the whole file but builds one mesh at a time from the faces.
 * Corner gives a face corner its vertex in the current mesh, Face makes triangles of those
 * vertices, and a group statement or the end of the text moves the mesh to the finished list.
 * ObjWriter shares none of this state: it only keeps running totals, because OBJ indices count
 * through the whole file.
 */
#include "sketches/importing/ObjImporter.h"

#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <span>
#include <unordered_map>
#include <utility>

#include "base/Errors.h"
#include "shared/io/ObjReader.h"

namespace qzr::sketches::importing {
namespace {

using math::types::Color32;
using math::types::Vector3;
using shared::io::ObjCorner;
using shared::io::ObjReader;
using shared::io::ObjStatementError;

// Clamping comes before scaling, so the rounded value fits a byte whatever the file says. The
// value is rounded, not cut: 0.5 becomes 127.5 and then 128.
std::uint8_t ColorChannel(float value) {
    const float clamped = value < 0.0F ? 0.0F : (value > 1.0F ? 1.0F : value);
    return static_cast<std::uint8_t>(std::lround(clamped * 255.0F));
}

// MaxMeshVertices is left out because the reader knows nothing of meshes; Corner checks that one.
shared::io::ObjReadLimits ReadLimits(const ObjImportLimits& limits) {
    return {limits.MaxBytes, limits.MaxVertices, limits.MaxTriangles};
}

}  // namespace

// The meshes built from the reader's statements: one vertex per distinct position and normal a mesh uses.
struct ObjImporter::State final : shared::io::IObjStatements {
    ObjImportLimits limits;
    // Positions and normals stay for the whole file and outlive each mesh, since the faces of a
    // later group may use vertices defined before an earlier one.
    std::vector<Vector3> positions;
    std::vector<Color32> positionColors;  // one per position once any position has a colour
    bool anyColor = false;
    std::vector<Vector3> normals;

    struct Building {
        ObjMesh mesh;
        // From a packed position and normal pair to the index of its vertex in mesh.Vertices; a
        // pair met again reuses that vertex.
        std::unordered_map<std::uint64_t, std::int32_t> corners;
        // Turns false at the first vertex without a normal, and CloseMesh then drops the normals
        // of the whole mesh.
        bool allNormals = true;
        std::vector<std::uint32_t> positionOfVertex;  // for colours given after the faces
    };
    Building current;
    std::vector<ObjMesh> done;
    // Gets *this as the receiver of its statements, so it stands last: the lists its callbacks
    // fill are constructed before it and destroyed after it.
    ObjReader reader;

    State(std::string fileName, ObjImportLimits importLimits)
        : limits(importLimits),
          reader(std::move(fileName), *this, shared::io::ObjSyntax{}, ReadLimits(importLimits)) {}

    void Vertex(const Vector3& position, std::span<const std::string_view> rest) override {
        positions.push_back(position);
        if (rest.empty()) {
            if (anyColor) {
                positionColors.emplace_back(255, 255, 255, 255);
            }
            return;
        }
        // Gives an empty view past the end, so a colour with too few fields is left to Number to
        // judge and the span is not read beyond its end.
        const auto field = [&](std::size_t i) { return i < rest.size() ? rest[i] : std::string_view(); };
        const float red = ObjReader::Number(field(0), "colour");
        const float green = ObjReader::Number(field(1), "colour");
        const float blue = ObjReader::Number(field(2), "colour");
        const float alpha = rest.size() > 3 ? ObjReader::Number(field(3), "colour") : 1.0F;
        if (!anyColor) {
            anyColor = true;
            // The first colour of the file gives white to the positions before it. The new
            // position is already in the list, hence the minus one: if the third vertex is the
            // first with a colour, two whites are filled in and its own colour lands at index 2.
            positionColors.assign(positions.size() - 1, Color32(255, 255, 255, 255));
        }
        positionColors.emplace_back(ColorChannel(red), ColorChannel(green), ColorChannel(blue),
                                    ColorChannel(alpha));
    }

    void Normal(const Vector3& normal) override { normals.push_back(normal); }

    // Takes the zero-based index for the test and the number as written for the message. The count
    // is what has been defined so far, so a face can't refer to a vertex further down the file.
    static std::uint32_t Checked(std::int64_t index, std::int64_t written, std::size_t count,
                                 const char* what) {
        if (index < 0 || index >= static_cast<std::int64_t>(count)) {
            throw ObjStatementError(std::string(what) + " index " + std::to_string(written) +
                                    " is out of range (" + std::to_string(count) + " defined)");
        }
        return static_cast<std::uint32_t>(index);
    }

    std::int32_t Corner(const ObjCorner& corner) {
        const auto position = Checked(corner.Position, corner.WrittenPosition, positions.size(), "vertex");
        std::optional<std::uint32_t> normal;
        if (corner.Normal) {
            normal = Checked(*corner.Normal, *corner.WrittenNormal, normals.size(), "normal");
        }
        // The position fills the upper 32 bits and the normal plus one the lower, which leaves 0
        // for "no normal". Position 2 with normal 0 gives (2 << 32) | 1, and without a normal 2 <<
        // 32, so the two stay separate vertices.
        const std::uint64_t key =
            (std::uint64_t{position} << 32) | (normal ? std::uint64_t{*normal} + 1 : std::uint64_t{0});
        auto [it, added] = current.corners.try_emplace(key, 0);
        if (added) {
            auto& mesh = current.mesh;
            // Tested before the vertex is added; the second bound keeps the index within the
            // signed 32 bits that Triangles holds, even under a higher configured limit.
            if (mesh.Vertices.size() >= limits.MaxMeshVertices ||
                mesh.Vertices.size() >= static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
                throw ObjStatementError("more than " + std::to_string(mesh.Vertices.size()) +
                                        " vertices in one object");
            }
            it->second = static_cast<std::int32_t>(mesh.Vertices.size());
            mesh.Vertices.push_back(positions[position]);
            current.positionOfVertex.push_back(position);
            if (normal) {
                mesh.Normals.push_back(normals[*normal]);
            } else {
                // The empty normal keeps Normals as long as Vertices, so that one index fits both
                // lists until the mesh is closed.
                current.allNormals = false;
                mesh.Normals.emplace_back();
            }
        }
        return it->second;
    }

    void Face(std::span<const ObjCorner> corners) override {
        // Holds the first corner and the latest one; each corner from the third on closes a
        // triangle with them. Corners 0 1 2 3 give 0 1 2 and 0 2 3.
        std::array<std::int32_t, 2> fan{};
        for (std::size_t i = 0; i < corners.size(); ++i) {
            const auto vertex = Corner(corners[i]);
            if (i >= 2) {
                auto& t = current.mesh.Triangles;
                t.push_back(fan[0]);
                t.push_back(fan[1]);
                t.push_back(vertex);
                fan[1] = vertex;
            } else {
                fan[i] = vertex;
            }
        }
        // Checked after the loop, so in a short face a bad index is reported first. Fewer than
        // three corners have added no triangle by then.
        if (corners.size() < 3) {
            throw ObjStatementError("a face needs at least three vertices");
        }
    }

    // A mesh without triangles is dropped here, together with its name.
    void CloseMesh() {
        auto& mesh = current.mesh;
        if (!mesh.Triangles.empty()) {
            if (!current.allNormals) {
                mesh.Normals.clear();
            }
            // Colours are looked up at closing and not in Corner, because a vertex line after the
            // faces can be the first to bring a colour.
            if (anyColor) {
                mesh.Colors.reserve(mesh.Vertices.size());
                for (const auto position : current.positionOfVertex) {
                    mesh.Colors.push_back(positionColors[position]);
                }
            }
            done.push_back(std::move(mesh));
        }
        current = Building{};
    }

    // Names the mesh being read, or closes it and starts the next once it has faces.
    void Group(std::string_view name) override {
        if (!current.mesh.Triangles.empty()) {
            CloseMesh();
        }
        // Before the first face the last name wins: "o A" followed directly by "g B" gives one
        // mesh named B.
        current.mesh.Name = std::string(name);
    }
};

ObjImporter::ObjImporter(std::string fileName, ObjImportLimits limits)
    : _state(std::make_unique<State>(std::move(fileName), limits)) {}

// Defined here because the unique_ptr needs the complete State to destroy it.
ObjImporter::~ObjImporter() = default;

void ObjImporter::Feed(std::string_view text) {
    _state->reader.Feed(text);
}

void ObjImporter::FeedLine(std::string_view line) {
    _state->reader.FeedLine(line);
}

// The reader finishes first, since a last line without a line break may still hold a face of the
// open mesh. The list is moved out, so call this once, after all the text.
std::vector<ObjMesh> ObjImporter::Finish() {
    _state->reader.Finish();
    _state->CloseMesh();
    return std::move(_state->done);
}

std::uint64_t ObjImporter::LinesRead() const {
    return _state->reader.LinesRead();
}

std::vector<ObjMesh> ObjImporter::Import(std::string_view text, std::string fileName,
                                         const ObjImportLimits& limits) {
    ObjImporter importer(std::move(fileName), limits);
    importer.Feed(text);
    return importer.Finish();
}

namespace {

// Goes round the stream's own number formatting, so its precision and locale can't alter the
// digits.
void WriteNumber(std::ostream& out, float value) {
    std::array<char, 32> buffer{};
    const auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    out.write(buffer.data(), error == std::errc() ? end - buffer.data() : 0);
}

// Leaves the line open, so that Write can append a colour to a vertex.
void WriteTriple(std::ostream& out, const char* keyword, const Vector3& v) {
    out << keyword;
    for (const float c : {v.x, v.y, v.z}) {
        out << ' ';
        WriteNumber(out, c);
    }
}

}  // namespace

// The stream is held by reference and must outlive the writer.
ObjWriter::ObjWriter(std::ostream& out, std::string_view groupName) : _out(out) {
    _out << "g " << groupName << '\n';
}

void ObjWriter::Write(const ObjMesh& mesh) {
    // Colours and normals count only when there is exactly one per vertex; a list of another
    // length is passed over.
    const bool colors = mesh.Colors.size() == mesh.Vertices.size() && !mesh.Colors.empty();
    const bool normals = mesh.Normals.size() == mesh.Vertices.size() && !mesh.Normals.empty();
    for (std::size_t i = 0; i < mesh.Vertices.size(); ++i) {
        WriteTriple(_out, "v", mesh.Vertices[i]);
        if (colors) {
            const auto& c = mesh.Colors[i];
            // Alpha is not written, so a colour reads back opaque.
            for (const auto channel : {c.r, c.g, c.b}) {
                _out << ' ';
                WriteNumber(_out, static_cast<float>(channel) / 255.0F);
            }
        }
        _out << '\n';
    }
    if (normals) {
        for (const auto& n : mesh.Normals) {
            WriteTriple(_out, "vn", n);
            _out << '\n';
        }
    }
    const auto count = static_cast<std::int64_t>(mesh.Vertices.size());
    // One or two indices left over at the end make no triangle and are passed over.
    for (std::size_t t = 0; t + 2 < mesh.Triangles.size(); t += 3) {
        _out << 'f';
        for (std::size_t k = 0; k < 3; ++k) {
            const auto index = mesh.Triangles[t + k];
            if (index < 0 || index >= count) {
                throw base::ArgumentOutOfRangeError("triangle index " + std::to_string(index) +
                                                    " beyond the mesh's " + std::to_string(count) +
                                                    " vertices");
            }
            // Turns the mesh's own index into one that counts from 1 through the file: after a
            // mesh of three vertices, index 0 becomes 4. Normals have their own total, because an
            // earlier mesh may have written none.
            _out << ' ' << _verticesWritten + static_cast<std::uint64_t>(index) + 1;
            if (normals) {
                _out << "//" << _normalsWritten + static_cast<std::uint64_t>(index) + 1;
            }
        }
        _out << '\n';
    }
    // Raised only after the faces, which need the totals as they stood before this mesh.
    _verticesWritten += mesh.Vertices.size();
    if (normals) {
        _normalsWritten += mesh.Normals.size();
    }
}

}  // namespace qzr::sketches::importing
