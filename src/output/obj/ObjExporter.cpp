/*
 * Builds OBJ and MTL text in a string buffer and hands it to the caller's streams in large pieces.
 * Numbers, face corners and vectors go through small append helpers, so they look the same in both
 * formats. MeshToString writes one group and keeps no state between calls: the caller passes the
 * running counts and raises them by the group's vertices and texture coordinates afterwards.
 * MaterialTable gives out the names that the groups refer to and that MaterialListToString later
 * defines, so the material list is written once all names have been asked for.
 */
#include "output/obj/ObjExporter.h"

#include <charconv>
#include <functional>

#include "base/Errors.h"

namespace qzr::output::obj {

using math::types::Vector3;

namespace {

// Enough for full plant coordinates (10^6 m) to keep well below a millimetre.
constexpr int kLargeCoordinateDigits = 12;

// std::to_chars writes a small 'e' before an exponent; it is changed in the caller's buffer first,
// so "1e-05" is appended as "1E-05".
void AppendChars(std::string& text, char* begin, char* end) {
    for (char* c = begin; c != end; ++c) {
        if (*c == 'e') {
            *c = 'E';
        }
    }
    text.append(begin, end);
}

void AppendDouble(std::string& text, double value) {
    char buffer[40];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general,
                                      kLargeCoordinateDigits);
    AppendChars(text, buffer, result.ptr);
}

void AppendInteger(std::string& text, std::int64_t value) {
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    text.append(buffer, result.ptr);
}

// `local` is already one-based. The position's number also serves for the normal, so as many
// normals as positions must stand before this group. With local 1, 10 positions and 5 texture
// coordinates before, the corner is "11/6/11", or "11//11" without texture coordinates.
void AppendCorner(std::string& text, std::int64_t local, bool includeUv, std::int64_t vertexCount,
                  std::int64_t uvsCount) {
    AppendInteger(text, local + vertexCount);
    text += '/';
    if (includeUv) {
        AppendInteger(text, local + uvsCount);
    }
    text += '/';
    AppendInteger(text, local + vertexCount);
}

// The text is handed to the stream in pieces of about this size.
constexpr std::size_t kFlushSize = 1 << 16;

// Called after whole lines, so the buffer holds less than kFlushSize before a line is added, and
// the 256 spare characters reserved in MeshToString take that line without growing the buffer.
void FlushIfLarge(std::string& text, std::ostream& stream) {
    if (text.size() >= kFlushSize) {
        stream.write(text.data(), static_cast<std::streamsize>(text.size()));
        text.clear();
    }
}

void Flush(std::string& text, std::ostream& stream) {
    stream.write(text.data(), static_cast<std::streamsize>(text.size()));
    text.clear();
}

}  // namespace

std::int32_t ObjExporter::MaterialKey::GetHashCode() const {
    // The products wrap round, as a hash may: unsigned arithmetic wraps where signed would overflow.
    std::uint32_t hash = Color.r;
    hash = (hash * 397U) ^ Color.g;
    hash = (hash * 397U) ^ Color.b;
    hash = (hash * 397U) ^ Color.a;
    // std::hash differs between standard libraries, so the result must not be stored or compared
    // across builds. A missing path counts as 0.
    const auto path = TexturePath ? static_cast<std::uint32_t>(std::hash<std::string>{}(*TexturePath)) : 0U;
    return static_cast<std::int32_t>((hash * 397U) ^ path);
}

// A linear search by equality, so the cost grows with the number of materials. The reference
// points into the vector and may dangle once a later call adds a material; copy the name before
// that, also when a Group is to view it.
const std::string& ObjExporter::MaterialTable::NameOf(const MaterialKey& key) {
    for (const auto& [known, name] : _entries) {
        if (known == key) {
            return name;
        }
    }
    _entries.emplace_back(key, "material" + std::to_string(_entries.size()));
    return _entries.back().second;
}

void ObjExporter::AppendNumber(std::string& text, float value) {
    char buffer[32];
    // General format with seven digits drops trailing zeros and turns to an exponent below 0.0001
    // or from 10^7 on. The decimal point does not depend on the locale.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 7);
    AppendChars(text, buffer, result.ptr);
}

std::string ObjExporter::ConvertToString(float value) {
    std::string text;
    AppendNumber(text, value);
    return text;
}

void ObjExporter::AppendVector(std::string& text, const Vector3& vector) {
    AppendNumber(text, vector.x);
    text += ' ';
    AppendNumber(text, vector.y);
    text += ' ';
    AppendNumber(text, vector.z);
}

void ObjExporter::WriteObjHeader(std::string_view name, std::ostream& objStream) {
    std::string text = "\nmtllib ./";
    text.append(name);
    text += ".mtl\no ";
    text.append(name);
    text += '\n';
    Flush(text, objStream);
}

void ObjExporter::MeshToString(const Group& group, std::int64_t vertexCount, std::int64_t uvsCount,
                               std::ostream& objStream, const Options& options) {
    // Colours are read by the vertex's index and faces reuse the vertex's number for its normal,
    // so a shorter list would read past the end or name normals that do not exist. Both checks
    // come before any output: a refused group leaves the stream untouched.
    if (group.Colors.size() < group.Vertices.size() || group.Normals.size() < group.Vertices.size()) {
        throw base::ArgumentError("The group " + std::string(group.Name) +
                                  " needs a colour and a normal for each of its vertices");
    }
    if (group.Indices.size() % 3 != 0) {
        throw base::ArgumentError("The group " + std::string(group.Name) + " has an incomplete triangle");
    }
    std::string text;
    text.reserve(kFlushSize + 256);
    text += "\ng ";
    text.append(group.Name);
    text += '\n';
    for (std::size_t i = 0; i < group.Vertices.size(); ++i) {
        const Vector3& vertex = group.Vertices[i];
        text += "v ";
        if (options.ModelOffset) {
            // The offset is taken off before the axes are swapped, because it is given in the
            // unswapped axes. For (1, 2, 3) and offset (-654321.125, -1000, 0.5) this gives
            // (654322.125, 1002, 2.5), and after the swap (654322.125, 2.5, -1002).
            double x = vertex.x - options.ModelOffset->X;
            double y = vertex.y - options.ModelOffset->Y;
            double z = vertex.z - options.ModelOffset->Z;
            if (options.SwapYZ) {
                const double up = y;
                y = z;
                z = -up;
            }
            AppendDouble(text, x);
            text += ' ';
            AppendDouble(text, y);
            text += ' ';
            AppendDouble(text, z);
        } else {
            AppendVector(text, options.SwapYZ ? SwapYZ(vertex) : vertex);
        }
        const math::types::Color32& color = group.Colors[i];
        // The colour follows the position on the same line as fractions of 255, so 128 becomes
        // 0.5019608. Alpha is not written here; it reaches only the material list.
        for (const std::uint8_t channel : {color.r, color.g, color.b}) {
            text += ' ';
            AppendNumber(text, static_cast<float>(channel) / 255.0F);
        }
        text += '\n';
        FlushIfLarge(text, objStream);
    }
    text += '\n';
    for (const Vector3& normal : group.Normals) {
        text += "vn ";
        AppendVector(text, options.SwapYZ ? SwapYZ(normal) : normal);
        text += '\n';
        FlushIfLarge(text, objStream);
    }
    text += '\n';
    for (const math::types::Vector2& uv : group.Uvs) {
        text += "vt ";
        AppendNumber(text, uv.x);
        text += ' ';
        AppendNumber(text, uv.y);
        text += '\n';
        FlushIfLarge(text, objStream);
    }
    text += "\nusemtl ";
    // Without a material name the statement is still written, with nothing after "usemtl ".
    if (group.MaterialName) {
        text.append(*group.MaterialName);
    }
    text += '\n';
    const bool includeUv = !group.Uvs.empty();
    for (std::size_t k = 0; k + 2 < group.Indices.size(); k += 3) {
        text += "f ";
        // Indices are zero-based and OBJ counts from one. The 64-bit one makes the sum 64-bit, so
        // the largest index cannot overflow.
        AppendCorner(text, group.Indices[k] + std::int64_t{1}, includeUv, vertexCount, uvsCount);
        text += ' ';
        AppendCorner(text, group.Indices[k + 1] + std::int64_t{1}, includeUv, vertexCount, uvsCount);
        text += ' ';
        AppendCorner(text, group.Indices[k + 2] + std::int64_t{1}, includeUv, vertexCount, uvsCount);
        text += '\n';
        FlushIfLarge(text, objStream);
    }
    Flush(text, objStream);
}

void ObjExporter::MaterialListToString(const MaterialTable& materials, std::ostream& mtlStream) {
    std::string text = "\n";
    for (const auto& [key, name] : materials.Entries()) {
        text += "newmtl " + name + "\n";
        text += "Ka 0.3 0.3 0.3\n";
        text += "Kd ";
        AppendNumber(text, static_cast<float>(key.Color.r) / 255.0F);
        text += ' ';
        AppendNumber(text, static_cast<float>(key.Color.g) / 255.0F);
        text += ' ';
        AppendNumber(text, static_cast<float>(key.Color.b) / 255.0F);
        text += "\nKs 1 1 1\n";
        // Opacity is written twice, as "d" and as its complement "Tr", since readers differ in
        // which they use: alpha 51 gives d 0.2 and Tr 0.8.
        const float alpha = static_cast<float>(key.Color.a) / 255.0F;
        text += "d ";
        AppendNumber(text, alpha);
        text += "\nTr ";
        AppendNumber(text, 1.0F - alpha);
        text += "\nNs 128.0\nillum 2\n";
        if (key.TexturePath) {
            text += "map_Kd " + *key.TexturePath + "\n";
            text += "map_Ka " + *key.TexturePath + "\n";
        }
        text += "\n\n";
    }
    Flush(text, mtlStream);
}

}  // namespace qzr::output::obj
