#pragma once

// The one reader of Wavefront OBJ text: it splits the text into lines and fields, reads the statements'
// numbers and indices, holds the file to its limits and hands each statement to the caller's
// IObjStatements, which builds its meshes from them. Positions ("v"), normals ("vn"), faces ("f"), objects
// and groups ("o", "g") and material libraries ("mtllib") are handed on; every other statement is passed
// over. Axes are as the file has them.
//
// The file is outside input: memory grows only with what has been read, a line is held to 1 MiB, the
// bytes, positions, normals and triangles to the limits, and anything the reader or the caller cannot
// take is a base::FormatError naming the file (when it has a name) and the line.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/Errors.h"
#include "math/types/Vector3.h"

namespace qzr::shared::io {

// How the lines are split into fields.
struct ObjSyntax {
    // The characters that separate fields.
    std::string_view Separators = " \t\r\f\v";
    // At most this many fields a line, the last keeping the rest of the line; 0: no limit.
    std::size_t MaxFields = 0;
    // "#" starts a comment that runs to the end of the line.
    bool Comments = true;
    // A face's corners give their normals ("v//n", "v/t/n"); otherwise only the part before the first "/"
    // is read.
    bool CornerNormals = true;
};

struct ObjReadLimits {
    std::uint64_t MaxBytes = std::uint64_t{1} << 30;
    // Positions and normals of the file, each counted alone.
    std::uint64_t MaxVertices = std::uint64_t{1} << 25;
    // Triangles of the faces split into fans.
    std::uint64_t MaxTriangles = std::uint64_t{1} << 26;
};

// A face's corner: the indices of its position and normal among those read so far, from 0, a relative
// (negative) index of the file counted back from the last one read. An index that names nothing read
// (0 in the file, or beyond either end) lies outside 0 to count - 1; `Written...` keep the file's numbers.
struct ObjCorner {
    std::int64_t Position = 0;
    std::int64_t WrittenPosition = 0;
    std::optional<std::int64_t> Normal;
    std::optional<std::int64_t> WrittenNormal;
};

// Why a statement cannot be taken, without the place: the reader adds the file and the line.
class ObjStatementError : public base::FormatError {
public:
    using base::FormatError::FormatError;
};

// What the reader hands on, statement by statement. A statement the caller refuses throws
// ObjStatementError with the cause.
class IObjStatements {
public:
    virtual ~IObjStatements() = default;
    // "v x y z ...": the position and the fields after it (the colour's channels), not yet read.
    virtual void Vertex(const math::types::Vector3& position, std::span<const std::string_view> rest) = 0;
    virtual void Normal(const math::types::Vector3& normal) = 0;
    // "f": its corners in order, however few.
    virtual void Face(std::span<const ObjCorner> corners) = 0;
    // "o" or "g": the rest of the line, trimmed.
    virtual void Group(std::string_view name) {}
    // "mtllib": its first field.
    virtual void MaterialLibrary(std::string_view file) {}
};

class ObjReader {
public:
    ObjReader(std::string fileName, IObjStatements& statements, ObjSyntax syntax = {},
              ObjReadLimits limits = {});

    // Any slice of the text: lines may be cut anywhere.
    void Feed(std::string_view text);
    // One line of a text already split, without its line break.
    void FeedLine(std::string_view line);
    // Reads the rest of the text fed in slices.
    void Finish();

    std::uint64_t LinesRead() const { return _line; }
    std::size_t Positions() const { return _positions; }
    std::size_t Normals() const { return _normals; }

    // A field as a finite 32-bit number (a leading "+" allowed): an ObjStatementError naming `what` when it
    // is missing or is no such number.
    static float Number(std::string_view field, const char* what);

private:
    [[noreturn]] void Fail(const std::string& cause) const;
    void Line(std::string_view text);
    void Statement(std::string_view text);
    void CountBytes(std::size_t count);
    math::types::Vector3 ThreeNumbers(std::span<const std::string_view> fields) const;
    ObjCorner Corner(std::string_view field) const;

    std::string _fileName;
    IObjStatements& _statements;
    ObjSyntax _syntax;
    ObjReadLimits _limits;
    std::uint64_t _bytes = 0;
    std::uint64_t _line = 0;
    std::uint64_t _triangles = 0;
    std::size_t _positions = 0;
    std::size_t _normals = 0;
    // The start of a line cut by the end of a slice.
    std::string _pending;
    std::vector<std::string_view> _fields;
    std::vector<ObjCorner> _corners;
};

}  // namespace qzr::shared::io
