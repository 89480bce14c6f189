/*
 * Turns OBJ text into calls on IObjStatements. Feed and FeedLine count the bytes and pass whole
 * lines to Line, which numbers them and has Statement split them and choose the call. A line cut
 * by a slice waits in _pending until a later slice or Finish completes it, so a caller of Feed
 * must end with Finish. The number and index helpers throw ObjStatementError without a place; Line
 * catches it and Fail adds the file name and the line.
 */
#include "shared/io/ObjReader.h"

#include <charconv>
#include <cmath>
#include <utility>

namespace qzr::shared::io {
namespace {

// Bounds what Feed keeps in _pending between two slices.
constexpr std::size_t kMaxLineBytes = std::size_t{1} << 20;

std::string_view Trimmed(std::string_view text, std::string_view separators) {
    const auto first = text.find_first_not_of(separators);
    if (first == std::string_view::npos) {
        return {};
    }
    // The last position exists here, since at least one character is no separator.
    return text.substr(first, text.find_last_not_of(separators) - first + 1);
}

// An index of the file: a whole number, a leading "+" allowed.
std::int64_t Index(std::string_view field, const char* what) {
    std::string_view digits = field;
    // std::from_chars takes a leading "-" but no "+", so the plus is cut off first.
    if (!digits.empty() && digits.front() == '+') {
        digits.remove_prefix(1);
    }
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // The parse must use up the field: "1a" stops after the "1" and is refused, as is a number
    // beyond 64 bits.
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size()) {
        throw ObjStatementError("\"" + std::string(field) + "\" is no " + what + " index");
    }
    return value;
}

// From 1, or counted back from the last of `count` when negative; outside 0..count-1 when it names none.
std::int64_t Resolved(std::int64_t written, std::size_t count) {
    if (written > 0) {
        return written - 1;
    }
    // With 3 read, -1 gives 2 and -3 gives 0, while -4 gives -1 and so names nothing, as 0 does.
    return written == 0 ? -1 : static_cast<std::int64_t>(count) + written;
}

}  // namespace

ObjReader::ObjReader(std::string fileName, IObjStatements& statements, ObjSyntax syntax, ObjReadLimits limits)
    : _fileName(std::move(fileName)), _statements(statements), _syntax(syntax), _limits(limits) {}

float ObjReader::Number(std::string_view field, const char* what) {
    if (field.empty()) {
        throw ObjStatementError(std::string("missing ") + what);
    }
    std::string_view digits = field;
    if (digits.front() == '+') {
        digits.remove_prefix(1);
    }
    float value = 0.0F;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // std::from_chars also accepts "inf" and "nan", which only the finite check turns away; "1e39"
    // is already out of range for a float.
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size() ||
        !std::isfinite(value)) {
        throw ObjStatementError("\"" + std::string(field) + "\" is no number");
    }
    return value;
}

void ObjReader::Fail(const std::string& cause) const {
    const std::string where = "line " + std::to_string(_line) + ": ";
    throw base::FormatError(_fileName.empty() ? where + cause : _fileName + ": " + where + cause);
}

// Runs before the new text is split, so a slice over the limit is refused whole and the message
// names no line.
void ObjReader::CountBytes(std::size_t count) {
    _bytes += count;
    if (_bytes > _limits.MaxBytes) {
        const std::string cause = "the file is larger than " + std::to_string(_limits.MaxBytes) + " bytes";
        throw base::FormatError(_fileName.empty() ? cause : _fileName + ": " + cause);
    }
}

void ObjReader::Feed(std::string_view text) {
    CountBytes(text.size());
    while (!text.empty()) {
        const auto end = text.find('\n');
        if (end == std::string_view::npos) {
            if (_pending.size() + text.size() > kMaxLineBytes) {
                // The unfinished line has not been through Line, so it is counted here for the
                // message to give its number.
                ++_line;
                Fail("a line longer than 1 MiB");
            }
            _pending.append(text);
            return;
        }
        if (_pending.empty()) {
            // With nothing pending, the line is read straight from the slice without a copy.
            Line(text.substr(0, end));
        } else {
            _pending.append(text.substr(0, end));
            Line(_pending);
            // Cleared only after Line returns, because the fields point into this buffer while the
            // line is read.
            _pending.clear();
        }
        text.remove_prefix(end + 1);
    }
}

void ObjReader::FeedLine(std::string_view line) {
    // The extra byte stands for the line break that the caller has cut off.
    CountBytes(line.size() + 1);
    Line(line);
}

void ObjReader::Finish() {
    // Text that ends in a line break leaves nothing pending, so no empty last line is counted.
    if (!_pending.empty()) {
        const std::string last = std::move(_pending);
        _pending.clear();
        Line(last);
    }
}

void ObjReader::Line(std::string_view text) {
    // Counted before reading, so that errors number lines from 1; blank lines and skipped
    // statements count too.
    ++_line;
    try {
        Statement(text);
    } catch (const ObjStatementError& error) {
        Fail(error.what());
    }
}

math::types::Vector3 ObjReader::ThreeNumbers(std::span<const std::string_view> fields) const {
    // A field that is not there becomes an empty one, which Number reports as missing.
    const auto field = [&](std::size_t i) { return i < fields.size() ? fields[i] : std::string_view(); };
    const float x = Number(field(0), "coordinate");
    const float y = Number(field(1), "coordinate");
    const float z = Number(field(2), "coordinate");
    return {x, y, z};
}

ObjCorner ObjReader::Corner(std::string_view field) const {
    const auto firstSlash = field.find('/');
    ObjCorner corner;
    // Without a slash the length is npos, and the whole field is the vertex index.
    corner.WrittenPosition = Index(field.substr(0, firstSlash), "vertex");
    corner.Position = Resolved(corner.WrittenPosition, _positions);
    if (_syntax.CornerNormals && firstSlash != std::string_view::npos) {
        const auto secondSlash = field.find('/', firstSlash + 1);
        // "1//2" and "1/7/2" both give normal 2, and the middle part is never parsed. "1/7" and
        // "1/7/" leave the normal unset.
        if (secondSlash != std::string_view::npos && secondSlash + 1 < field.size()) {
            corner.WrittenNormal = Index(field.substr(secondSlash + 1), "normal");
            corner.Normal = Resolved(*corner.WrittenNormal, _normals);
        }
    }
    return corner;
}

void ObjReader::Statement(std::string_view text) {
    if (_syntax.Comments) {
        // Without a "#" find gives npos and the line stays whole.
        text = text.substr(0, text.find('#'));
    }
    _fields.clear();
    std::size_t at = 0;
    while (at < text.size()) {
        at = text.find_first_not_of(_syntax.Separators, at);
        if (at == std::string_view::npos) {
            break;
        }
        // With a limit of 5 and four fields taken, the fifth is the rest of the line, separators
        // included: "f 1 1 1 1 1" ends in the field "1 1".
        if (_syntax.MaxFields != 0 && _fields.size() + 1 == _syntax.MaxFields) {
            _fields.push_back(text.substr(at));
            break;
        }
        const auto end = std::min(text.find_first_of(_syntax.Separators, at), text.size());
        _fields.push_back(text.substr(at, end - at));
        at = end;
    }
    if (_fields.empty()) {
        return;
    }
    const std::string_view keyword = _fields.front();
    const auto rest = std::span<const std::string_view>(_fields).subspan(1);
    const auto countVertices = [&](std::size_t count) {
        // Checked before the new one is counted, so a limit of 2 takes two and refuses the third.
        if (count >= _limits.MaxVertices) {
            throw ObjStatementError("more than " + std::to_string(_limits.MaxVertices) + " vertices");
        }
    };
    if (keyword == "v") {
        countVertices(_positions);
        const auto position = ThreeNumbers(rest);
        // Counted before the caller hears of it, so inside Vertex the reader's count already
        // includes this position.
        ++_positions;
        _statements.Vertex(position, rest.subspan(std::min<std::size_t>(3, rest.size())));
    } else if (keyword == "vn") {
        countVertices(_normals);
        const auto normal = ThreeNumbers(rest);
        ++_normals;
        _statements.Normal(normal);
    } else if (keyword == "f") {
        _corners.clear();
        for (const std::string_view field : rest) {
            _corners.push_back(Corner(field));
        }
        // A fan over n corners has n - 2 triangles: 4 corners make 2. Shorter faces are kept out
        // because the unsigned subtraction would wrap, yet they are still handed on.
        if (_corners.size() >= 3) {
            _triangles += _corners.size() - 2;
            if (_triangles > _limits.MaxTriangles) {
                throw ObjStatementError("more than " + std::to_string(_limits.MaxTriangles) + " triangles");
            }
        }
        _statements.Face(_corners);
    } else if (keyword == "o" || keyword == "g") {
        // The name is cut from the line and not from the fields, since it may hold separators
        // itself: "o  Pump 1 " gives "Pump 1". The keyword is a view into the same text, so the
        // pointer difference is its end.
        const auto after =
            text.substr(static_cast<std::size_t>(keyword.data() + keyword.size() - text.data()));
        _statements.Group(Trimmed(after, " \t\r\n\f\v"));
    } else if (keyword == "mtllib" && !rest.empty()) {
        _statements.MaterialLibrary(rest.front());
    }
}

}  // namespace qzr::shared::io
