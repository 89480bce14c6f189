/*
 * Turns shader property names into small ids and vertex layouts into byte offsets. The name table
 * is shared by all callers behind one lock, and an id holds for as long as the process runs.
 * DescribeLayout packs attributes in list order without padding and takes component sizes from
 * FormatSize, so a format unknown there fails the whole layout.
 */
#include "engine/device/GraphicsTypes.h"

#include <mutex>
#include <string>
#include <unordered_map>

#include "base/Errors.h"

namespace qzr::engine {

PropertyId ShaderPropertyId(std::string_view name) {
    // Names are interned from any thread (blocks are filled off the main thread); the table only grows.
    struct Hash {
        using is_transparent = void;
        // Hashing a view lets find take the caller's string_view as it is; a std::string is built
        // only for a name seen for the first time.
        std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
    };
    static std::mutex mutex;
    static std::unordered_map<std::string, PropertyId, Hash, std::equal_to<>> ids;
    const std::lock_guard lock(mutex);
    if (const auto found = ids.find(name); found != ids.end()) {
        return found->second;
    }
    // The size before the insert is the next free id: the first name gets 0, the second 1. This
    // holds only while names are never erased.
    const auto id = static_cast<PropertyId>(ids.size());
    ids.emplace(std::string(name), id);
    return id;
}

std::size_t FormatSize(VertexAttributeFormat format) {
    switch (format) {
        case VertexAttributeFormat::Float32:
        case VertexAttributeFormat::UInt32:
        case VertexAttributeFormat::SInt32:
            return 4;
        case VertexAttributeFormat::UNorm16:
        case VertexAttributeFormat::SNorm16:
        case VertexAttributeFormat::UInt16:
        case VertexAttributeFormat::SInt16:
            return 2;
        case VertexAttributeFormat::UNorm8:
        case VertexAttributeFormat::SNorm8:
        case VertexAttributeFormat::UInt8:
        case VertexAttributeFormat::SInt8:
            return 1;
    }
    throw base::ArgumentOutOfRangeError("format");
}

VertexLayoutInfo DescribeLayout(const std::vector<VertexAttributeDescriptor>& layout) {
    VertexLayoutInfo info;
    unsigned seen = 0;
    for (const auto& attribute : layout) {
        const auto location = static_cast<std::int32_t>(attribute.attribute);
        // Checked before the shifts below, which need a location of 0 to 5.
        if (location < 0 || location > static_cast<std::int32_t>(VertexAttribute::Tangent)) {
            throw base::ArgumentOutOfRangeError("attribute");
        }
        if (attribute.dimension < 1 || attribute.dimension > 4) {
            throw base::ArgumentOutOfRangeError("dimension");
        }
        if (attribute.stream != 0) {
            throw base::NotSupportedError("Only vertex stream 0 is supported.");
        }
        if ((seen & (1U << location)) != 0) {
            throw base::ArgumentError("The vertex layout lists an attribute twice.");
        }
        seen |= 1U << location;
        // An attribute starts where the previous ones end: Float32 x 3, Float32 x 3 and UNorm8 x 4
        // give offsets 0, 12 and 24 and a stride of 28.
        info.offsets.push_back(info.stride);
        info.stride += FormatSize(attribute.format) * static_cast<std::size_t>(attribute.dimension);
    }
    return info;
}

}  // namespace qzr::engine
