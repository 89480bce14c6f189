#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/collections/OrderedMap.h"
#include "math/types/Bounds.h"
#include "model/schema/ModelInfo.h"
#include "shared/io/Stream.h"

namespace qzr::model {

// The streaming reader of the octree file's message: the whole plant is one message, so it is never
// built. Top-level fields are read from the stream one at a time; each object goes to the callback in
// a pooled record that is reused as soon as the callback returns.
class ModelInfoDeserializer {
public:
    using ObjectCallback = std::function<void(const SerializationModel::ObjectInfo&)>;
    using AspectTable = core::OrderedMap<std::int32_t, std::string>;
    // Told once, when the first SizingObjects objects have been read and the content's length is known,
    // which share of the content they took: a reader sizes its tables from it.
    using ShareCallback = std::function<void(double shareRead)>;
    static constexpr std::size_t SizingObjects = 4096;

    // One top-level field (an object, say) longer than this is a corrupt file.
    static constexpr std::size_t MaxFieldLength = 64u << 20;

    static void Deserialize(shared::Stream& stream, const ObjectCallback& objectCallback,
                            SerializationModel::Vector3D& geometryTranslation,
                            math::types::Bounds& viewBounds, std::optional<AspectTable>& aspects,
                            std::optional<std::vector<float>>& rasterSizePerLod,
                            const ShareCallback& firstObjectsShare = nullptr);

    // The same walk, handing over each object's bytes unread (valid during the call only) and the
    // position in the content where they end, for a reader that reads them elsewhere (ModelObjectReader).
    using RecordCallback = std::function<void(std::string_view objectBytes, std::uint64_t endPosition)>;
    static void DeserializeRecords(shared::Stream& stream, const RecordCallback& recordCallback,
                                   SerializationModel::Vector3D& geometryTranslation,
                                   math::types::Bounds& viewBounds, std::optional<AspectTable>& aspects,
                                   std::optional<std::vector<float>>& rasterSizePerLod,
                                   const ShareCallback& firstObjectsShare = nullptr);

    // Within a catch block: throws the error being handled again as a base::FormatError that says where
    // in the content it arose, as the walk reports its own errors; any other error passes unchanged.
    [[noreturn]] static void RethrowLocated(std::uint64_t position);
};

}  // namespace qzr::model
