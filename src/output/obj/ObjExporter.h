#pragma once

// Meshes as Wavefront OBJ text and their materials as MTL text: a header naming the material file, one
// group per mesh (positions with their vertex colours, normals, texture coordinates, the material and
// the faces, whose indices run on across groups through the caller's counts), and the material list.
// The caller owns both text streams, the running counts and the material table.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "math/algebra/Vector3D.h"
#include "math/types/Color32.h"
#include "math/types/Vector2.h"
#include "math/types/Vector3.h"

namespace qzr::output::obj {

class ObjExporter {
public:
    // A material: a colour and, when textured, the texture file's name.
    struct MaterialKey {
        math::types::Color32 Color;
        std::optional<std::string> TexturePath;

        friend bool operator==(const MaterialKey& a, const MaterialKey& b) {
            return a.Color.r == b.Color.r && a.Color.g == b.Color.g && a.Color.b == b.Color.b &&
                   a.Color.a == b.Color.a && a.TexturePath == b.TexturePath;
        }
        std::int32_t GetHashCode() const;
    };

    // The materials of one export with their names, in the order of first use.
    class MaterialTable {
    public:
        // The name of `key`, a new "material<n>" (n the number of materials before it) when it is new.
        const std::string& NameOf(const MaterialKey& key);
        const std::vector<std::pair<MaterialKey, std::string>>& Entries() const { return _entries; }

    private:
        std::vector<std::pair<MaterialKey, std::string>> _entries;
    };

    // What one group holds; the lists are parallel to `Vertices` except the indices (three per
    // triangle) and the texture coordinates (none, or one per vertex).
    struct Group {
        std::string_view Name;
        std::optional<std::string_view> MaterialName;
        std::span<const math::types::Vector3> Vertices;
        std::span<const std::int32_t> Indices;
        std::span<const math::types::Vector3> Normals;
        std::span<const math::types::Color32> Colors;
        std::span<const math::types::Vector2> Uvs;
    };

    // How the positions are written. With `ModelOffset` a position becomes its full plant coordinate,
    // the position minus that offset (given in the axes of the positions), in double precision and
    // written with enough digits to keep millimetres; normals are not offset. `SwapYZ` then writes
    // (x, y, z) as (x, z, -y), positions and normals alike.
    struct Options {
        bool SwapYZ = false;
        std::optional<math::Vector3D> ModelOffset;
    };

    ObjExporter() = delete;

    static void WriteObjHeader(std::string_view name, std::ostream& objStream);
    // `vertexCount` and `uvsCount` are the numbers of positions and texture coordinates written to the
    // file before this group. A colour or normal list shorter than the positions is an ArgumentError.
    static void MeshToString(const Group& group, std::int64_t vertexCount, std::int64_t uvsCount,
                             std::ostream& objStream, const Options& options);
    static void MaterialListToString(const MaterialTable& materials, std::ostream& mtlStream);

    // A single-precision value as seven significant digits at most: "0.5019608", "1E-05", "1.234568E+07".
    static std::string ConvertToString(float value);
    static void AppendNumber(std::string& text, float value);
    // The three numbers separated by single spaces.
    static void AppendVector(std::string& text, const math::types::Vector3& vector);
    // (x, y, z) becomes (x, z, -y).
    static math::types::Vector3 SwapYZ(const math::types::Vector3& vector) {
        return {vector.x, vector.z, -vector.y};
    }
};

}  // namespace qzr::output::obj
