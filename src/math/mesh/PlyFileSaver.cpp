/*
 * Produces the text of a PLY file one line at a time, as an input iterator that holds a position
 * in the mesh instead of a finished string. Advance is a small state machine that goes through the
 * header table, then the vertices, then the faces, and stops at the first line it can deliver. The
 * header and the vertex lines decide with the same tests whether normals, texture coordinates and
 * colours are present, and the two must stay in step or a reader would assign values to the wrong
 * properties.
 */
#include "math/mesh/PlyFileSaver.h"

#include <string_view>

#include "base/Errors.h"
#include "math/mesh/PseudoMesh.h"
#include "math/text/NumberText.h"

namespace qzr::math {

namespace {

// An unscoped enum, because the iterator keeps its section as a plain int. Header has to remain 0,
// the value that member starts with.
enum Section { Header = 0, Vertices = 1, Faces = 2, Done = 3 };

// Says when a header row is written. The two count values mark rows that are always written, with
// a number added at the end.
enum class Presence { Always, Normals, Uvs, Colors, VertexCount, FaceCount };

struct HeaderRow {
    std::string_view text;
    Presence presence;
};

// A property belongs to the element named before it, and values are matched to properties by
// position. The rows from x to alpha must therefore keep the order in which VertexLine writes its
// values. The count rows end in a space because the number is appended directly. The edge element
// is declared with a count of 0, so no edge lines follow the faces.
constexpr HeaderRow kHeader[] = {
    {"ply", Presence::Always},
    {"format ascii 1.0", Presence::Always},
    {"element vertex ", Presence::VertexCount},
    {"property float x", Presence::Always},
    {"property float y", Presence::Always},
    {"property float z", Presence::Always},
    {"property float nx", Presence::Normals},
    {"property float ny", Presence::Normals},
    {"property float nz", Presence::Normals},
    {"property float u", Presence::Uvs},
    {"property float v", Presence::Uvs},
    {"property uchar red", Presence::Colors},
    {"property uchar green", Presence::Colors},
    {"property uchar blue", Presence::Colors},
    {"property uchar alpha", Presence::Colors},
    {"element face ", Presence::FaceCount},
    {"property list uchar int vertex_indices", Presence::Always},
    {"element edge 0", Presence::Always},
    {"property int vertex1", Presence::Always},
    {"property int vertex2", Presence::Always},
    {"end_header", Presence::Always},
};
constexpr std::size_t kHeaderRows = std::size(kHeader);

bool HasNormals(const PseudoMesh& mesh) {
    return mesh.GetNormals(false).Count() > 0;
}

std::size_t VertexCount(const PseudoMesh& mesh) {
    return static_cast<std::size_t>(mesh.GetVertices(false).Count());
}

std::size_t FaceCount(const PseudoMesh& mesh) {
    // Integer division drops an incomplete triangle: 7 indices count as 2 faces.
    return mesh.Triangles.size() / 3;
}

void AppendNumber(std::string& line, double value) {
    // The separator goes in front, so the first value of a line is formatted without this function
    // and no line ends in a space.
    line += ' ';
    line += FormatDouble(value, "0.######");
}

template <class List>
const typename List::value_type& Entry(const List& list, std::size_t index, std::string_view what) {
    // A list that is shorter than the vertex list has already been announced in the header, so a
    // missing entry cannot simply be left out of the line and is reported instead.
    if (index >= list.size()) {
        throw base::ArgumentOutOfRangeError("Vertex " + std::to_string(index) + " has no " +
                                            std::string(what) + ".");
    }
    return list[index];
}

std::string VertexLine(const PseudoMesh& mesh, std::size_t i) {
    const Vector3D p = mesh.GetVertices(false)[static_cast<int>(i)];
    std::string line = FormatDouble(p.X, "0.######");
    AppendNumber(line, p.Y);
    AppendNumber(line, p.Z);
    // Must be the same condition as for the header's normal rows; the two conditions below
    // likewise match their rows.
    if (HasNormals(mesh)) {
        // The view checks the index itself.
        const Vector3D n = mesh.GetNormals(false)[static_cast<int>(i)];
        AppendNumber(line, n.X);
        AppendNumber(line, n.Y);
        AppendNumber(line, n.Z);
    }
    if (!mesh.GetUvs().empty()) {
        const Vector2D& uv = Entry(mesh.GetUvs(), i, "texture coordinate");
        AppendNumber(line, uv.X);
        AppendNumber(line, uv.Y);
    }
    if (!mesh.GetColors().empty()) {
        const types::Color32& c = Entry(mesh.GetColors(), i, "colour");
        for (const std::uint8_t channel : {c.r, c.g, c.b, c.a}) {
            line += ' ';
            // Converted to decimal text, so 200 becomes the three digits; appending the byte
            // itself would write a single character.
            line += std::to_string(channel);
        }
    }
    return line;
}

std::string FaceLine(const PseudoMesh& mesh, std::size_t t) {
    const auto& indices = mesh.Triangles;
    // The leading 3 is the length of the list that the header declares for each face. For the
    // indices 0, 1, 2, 0, 2, 3, face 1 gives "3 0 2 3".
    return "3 " + std::to_string(indices[3 * t]) + ' ' + std::to_string(indices[3 * t + 1]) + ' ' +
           std::to_string(indices[3 * t + 2]);
}

}  // namespace

PlyFileSaver::LineSequence PlyFileSaver::PlyString(const PseudoMesh& pseudoMesh) {
    // Walks nothing yet: the sequence stores only the mesh's address, and lines are built during
    // iteration.
    return LineSequence(pseudoMesh);
}

PlyFileSaver::LineSequence::Iterator::Iterator(const PseudoMesh* mesh)
    : _mesh(mesh), _section(Header), _index(0) {
    // The first line is prepared here, so dereferencing a fresh iterator already yields "ply". A
    // null mesh is the end state and must not be advanced.
    if (_mesh != nullptr) {
        Advance();
    }
}

PlyFileSaver::LineSequence::Iterator& PlyFileSaver::LineSequence::Iterator::operator++() {
    Advance();
    return *this;
}

// Finds the next line from the current position and moves past it; the end once nothing is left.
void PlyFileSaver::LineSequence::Iterator::Advance() {
    // Needs a mesh, so an iterator that has reached the end must not be incremented again.
    const PseudoMesh& mesh = *_mesh;
    // Loops because a row for an absent list yields no line and the next row has to be tried. For
    // a mesh with no optional lists, 12 of the 21 rows come out.
    while (_section == Header) {
        if (_index >= kHeaderRows) {
            _section = Vertices;
            _index = 0;
            break;
        }
        // The index moves on before the row is examined, so a skipped row is not looked at twice.
        const HeaderRow& row = kHeader[_index++];
        switch (row.presence) {
            case Presence::Always:
                _line = row.text;
                return;
            case Presence::VertexCount:
                _line = std::string(row.text) + std::to_string(VertexCount(mesh));
                return;
            case Presence::FaceCount:
                _line = std::string(row.text) + std::to_string(FaceCount(mesh));
                return;
            case Presence::Normals:
                if (HasNormals(mesh)) {
                    _line = row.text;
                    return;
                }
                // Leaves the switch only; the loop then continues with the next row.
                break;
            case Presence::Uvs:
                if (!mesh.GetUvs().empty()) {
                    _line = row.text;
                    return;
                }
                break;
            case Presence::Colors:
                if (!mesh.GetColors().empty()) {
                    _line = row.text;
                    return;
                }
                break;
        }
    }
    // Not an else branch: when the header runs out, the same call must go on to deliver the first
    // vertex. With no vertices left it likewise falls through to the faces.
    if (_section == Vertices) {
        if (_index < VertexCount(mesh)) {
            _line = VertexLine(mesh, _index++);
            return;
        }
        _section = Faces;
        _index = 0;
    }
    // A trailing partial triangle is not written: it has no third index, and the header counts whole
    // triangles only.
    if (_section == Faces && _index < FaceCount(mesh)) {
        _line = FaceLine(mesh, _index++);
        return;
    }
    _section = Done;
    // The null pointer is what the comparison with the end sentinel tests, so this is the step
    // that ends a range-based for loop.
    _mesh = nullptr;
    _line.clear();
}

}  // namespace qzr::math
