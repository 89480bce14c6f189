#include "sketches/importing/ObjImporter.h"

#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <unordered_map>
#include <utility>

#include "base/Errors.h"

namespace qzr::sketches::importing {
namespace {

using math::types::Color32;
using math::types::Vector3;

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v';
}

// The next field of the line, white space around it skipped; empty at the end.
std::string_view NextField(std::string_view& rest) {
    std::size_t start = 0;
    while (start < rest.size() && IsSpace(rest[start])) {
        ++start;
    }
    std::size_t end = start;
    while (end < rest.size() && !IsSpace(rest[end])) {
        ++end;
    }
    const auto field = rest.substr(start, end - start);
    rest.remove_prefix(end);
    return field;
}

std::uint8_t ColorChannel(float value) {
    const float clamped = value < 0.0F ? 0.0F : (value > 1.0F ? 1.0F : value);
    return static_cast<std::uint8_t>(std::lround(clamped * 255.0F));
}

}  // namespace

struct ObjImporter::State {
    std::string fileName;
    ObjImportLimits limits;
    std::uint64_t bytes = 0;
    std::uint64_t line = 0;
    std::uint64_t triangles = 0;
    std::string pending;  // the start of a line cut by the end of a slice

    std::vector<Vector3> positions;
    std::vector<Color32> positionColors;  // one per position once any position has a colour
    bool anyColor = false;
    std::vector<Vector3> normals;

    struct Building {
        ObjMesh mesh;
        std::unordered_map<std::uint64_t, std::int32_t> corners;
        bool allNormals = true;
        std::vector<std::uint32_t> positionOfVertex;  // for colours given after the faces
    };
    Building current;
    std::vector<ObjMesh> done;

    [[noreturn]] void Fail(const std::string& cause) const {
        throw base::FormatError(fileName + ": line " + std::to_string(line) + ": " + cause);
    }

    float Number(std::string_view field, const char* what) const {
        if (field.empty()) {
            Fail(std::string("missing ") + what);
        }
        if (field.front() == '+') {
            field.remove_prefix(1);
        }
        float value = 0.0F;
        const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
        if (error != std::errc() || end != field.data() + field.size() || !std::isfinite(value)) {
            Fail("\"" + std::string(field) + "\" is no number");
        }
        return value;
    }

    Vector3 ThreeNumbers(std::string_view& rest, const char* what) const {
        const float x = Number(NextField(rest), what);
        const float y = Number(NextField(rest), what);
        const float z = Number(NextField(rest), what);
        return {x, y, z};
    }

    // An index of the file (from 1, or negative from the end) into a list of `count` entries.
    std::uint32_t Index(std::string_view field, std::size_t count, const char* what) const {
        std::int64_t value = 0;
        const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
        if (field.empty() || error != std::errc() || end != field.data() + field.size()) {
            Fail(std::string("\"") + std::string(field) + "\" is no " + what + " index");
        }
        const auto size = static_cast<std::int64_t>(count);
        const std::int64_t position = value > 0 ? value - 1 : size + value;
        if (value == 0 || position < 0 || position >= size) {
            Fail(std::string(what) + " index " + std::to_string(value) + " is out of range (" +
                 std::to_string(count) + " defined)");
        }
        return static_cast<std::uint32_t>(position);
    }

    void CountVertices(std::size_t count) const {
        if (count >= limits.MaxVertices) {
            Fail("more than " + std::to_string(limits.MaxVertices) + " vertices");
        }
    }

    void Vertex(std::string_view rest) {
        CountVertices(positions.size());
        positions.push_back(ThreeNumbers(rest, "coordinate"));
        const auto r = NextField(rest);
        if (r.empty()) {
            if (anyColor) {
                positionColors.emplace_back(255, 255, 255, 255);
            }
            return;
        }
        const float red = Number(r, "colour");
        const float green = Number(NextField(rest), "colour");
        const float blue = Number(NextField(rest), "colour");
        const auto a = NextField(rest);
        const float alpha = a.empty() ? 1.0F : Number(a, "colour");
        if (!anyColor) {
            anyColor = true;
            positionColors.assign(positions.size() - 1, Color32(255, 255, 255, 255));
        }
        positionColors.emplace_back(ColorChannel(red), ColorChannel(green), ColorChannel(blue),
                                    ColorChannel(alpha));
    }

    void Normal(std::string_view rest) {
        CountVertices(normals.size());
        normals.push_back(ThreeNumbers(rest, "coordinate"));
    }

    std::int32_t Corner(std::string_view field) {
        const auto firstSlash = field.find('/');
        const auto positionText = field.substr(0, firstSlash);
        const auto position = Index(positionText, positions.size(), "vertex");
        std::optional<std::uint32_t> normal;
        if (firstSlash != std::string_view::npos) {
            const auto secondSlash = field.find('/', firstSlash + 1);
            if (secondSlash != std::string_view::npos) {
                const auto normalText = field.substr(secondSlash + 1);
                if (!normalText.empty()) {
                    normal = Index(normalText, normals.size(), "normal");
                }
            }
        }
        const std::uint64_t key =
            (std::uint64_t{position} << 32) | (normal ? std::uint64_t{*normal} + 1 : std::uint64_t{0});
        auto [it, added] = current.corners.try_emplace(key, 0);
        if (added) {
            auto& mesh = current.mesh;
            if (mesh.Vertices.size() >= limits.MaxMeshVertices ||
                mesh.Vertices.size() >= static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
                Fail("more than " + std::to_string(mesh.Vertices.size()) + " vertices in one object");
            }
            it->second = static_cast<std::int32_t>(mesh.Vertices.size());
            mesh.Vertices.push_back(positions[position]);
            current.positionOfVertex.push_back(position);
            if (normal) {
                mesh.Normals.push_back(normals[*normal]);
            } else {
                current.allNormals = false;
                mesh.Normals.emplace_back();
            }
        }
        return it->second;
    }

    void Face(std::string_view rest) {
        std::array<std::int32_t, 2> fan{};
        int corners = 0;
        for (auto field = NextField(rest); !field.empty(); field = NextField(rest)) {
            const auto vertex = Corner(field);
            if (corners >= 2) {
                if (triangles >= limits.MaxTriangles) {
                    Fail("more than " + std::to_string(limits.MaxTriangles) + " triangles");
                }
                ++triangles;
                auto& t = current.mesh.Triangles;
                t.push_back(fan[0]);
                t.push_back(fan[1]);
                t.push_back(vertex);
                fan[1] = vertex;
            } else {
                fan[static_cast<std::size_t>(corners)] = vertex;
            }
            ++corners;
        }
        if (corners < 3) {
            Fail("a face needs at least three vertices");
        }
    }

    void CloseMesh() {
        auto& mesh = current.mesh;
        if (!mesh.Triangles.empty()) {
            if (!current.allNormals) {
                mesh.Normals.clear();
            }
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
    void StartMesh(std::string_view rest) {
        if (!current.mesh.Triangles.empty()) {
            CloseMesh();
        }
        while (!rest.empty() && IsSpace(rest.front())) {
            rest.remove_prefix(1);
        }
        while (!rest.empty() && IsSpace(rest.back())) {
            rest.remove_suffix(1);
        }
        current.mesh.Name = std::string(rest);
    }

    void Line(std::string_view text) {
        ++line;
        if (const auto comment = text.find('#'); comment != std::string_view::npos) {
            text = text.substr(0, comment);
        }
        auto rest = text;
        const auto keyword = NextField(rest);
        if (keyword == "v") {
            Vertex(rest);
        } else if (keyword == "vn") {
            Normal(rest);
        } else if (keyword == "f") {
            Face(rest);
        } else if (keyword == "o" || keyword == "g") {
            StartMesh(rest);
        }
    }

    void CountBytes(std::size_t count) {
        bytes += count;
        if (bytes > limits.MaxBytes) {
            throw base::FormatError(fileName + ": the file is larger than " +
                                    std::to_string(limits.MaxBytes) + " bytes");
        }
    }
};

ObjImporter::ObjImporter(std::string fileName, ObjImportLimits limits) : _state(std::make_unique<State>()) {
    _state->fileName = std::move(fileName);
    _state->limits = limits;
}

ObjImporter::~ObjImporter() = default;

void ObjImporter::Feed(std::string_view text) {
    auto& s = *_state;
    s.CountBytes(text.size());
    while (!text.empty()) {
        const auto end = text.find('\n');
        if (end == std::string_view::npos) {
            if (s.pending.size() + text.size() > (std::size_t{1} << 20)) {
                s.line += 1;
                s.Fail("a line longer than 1 MiB");
            }
            s.pending.append(text);
            return;
        }
        if (s.pending.empty()) {
            s.Line(text.substr(0, end));
        } else {
            s.pending.append(text.substr(0, end));
            s.Line(s.pending);
            s.pending.clear();
        }
        text.remove_prefix(end + 1);
    }
}

void ObjImporter::FeedLine(std::string_view line) {
    _state->CountBytes(line.size() + 1);
    _state->Line(line);
}

std::vector<ObjMesh> ObjImporter::Finish() {
    auto& s = *_state;
    if (!s.pending.empty()) {
        s.Line(s.pending);
        s.pending.clear();
    }
    s.CloseMesh();
    return std::move(s.done);
}

std::uint64_t ObjImporter::LinesRead() const {
    return _state->line;
}

std::vector<ObjMesh> ObjImporter::Import(std::string_view text, std::string fileName,
                                         const ObjImportLimits& limits) {
    ObjImporter importer(std::move(fileName), limits);
    importer.Feed(text);
    return importer.Finish();
}

namespace {

void WriteNumber(std::ostream& out, float value) {
    std::array<char, 32> buffer{};
    const auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    out.write(buffer.data(), error == std::errc() ? end - buffer.data() : 0);
}

void WriteTriple(std::ostream& out, const char* keyword, const Vector3& v) {
    out << keyword;
    for (const float c : {v.x, v.y, v.z}) {
        out << ' ';
        WriteNumber(out, c);
    }
}

}  // namespace

ObjWriter::ObjWriter(std::ostream& out, std::string_view groupName) : _out(out) {
    _out << "g " << groupName << '\n';
}

void ObjWriter::Write(const ObjMesh& mesh) {
    const bool colors = mesh.Colors.size() == mesh.Vertices.size() && !mesh.Colors.empty();
    const bool normals = mesh.Normals.size() == mesh.Vertices.size() && !mesh.Normals.empty();
    for (std::size_t i = 0; i < mesh.Vertices.size(); ++i) {
        WriteTriple(_out, "v", mesh.Vertices[i]);
        if (colors) {
            const auto& c = mesh.Colors[i];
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
    for (std::size_t t = 0; t + 2 < mesh.Triangles.size(); t += 3) {
        _out << 'f';
        for (std::size_t k = 0; k < 3; ++k) {
            const auto index = mesh.Triangles[t + k];
            if (index < 0 || index >= count) {
                throw base::ArgumentOutOfRangeError("triangle index " + std::to_string(index) +
                                                    " beyond the mesh's " + std::to_string(count) +
                                                    " vertices");
            }
            _out << ' ' << _verticesWritten + static_cast<std::uint64_t>(index) + 1;
            if (normals) {
                _out << "//" << _normalsWritten + static_cast<std::uint64_t>(index) + 1;
            }
        }
        _out << '\n';
    }
    _verticesWritten += mesh.Vertices.size();
    if (normals) {
        _normalsWritten += mesh.Normals.size();
    }
}

}  // namespace qzr::sketches::importing
