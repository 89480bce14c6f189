/*
 * Decodes a zipped node file into one shape list for each known and requested part. Work hands
 * Decode to DecodeNodeFile together with the file name, and Decode unzips and parses the whole
 * message before it looks at any object. Each uid is then resolved to an element, the resulting
 * part is offered to the filter, and the records of an accepted part are built in place into a
 * single shape list. The mesh cache supplies only scales here.
 */
#include "model/files/ProceduralNodeUnzipAsyncJob.h"

#include <optional>
#include <string>

#include "base/Errors.h"
#include "core/logging/IDebugLogger.h"
#include "math/shapes/ShapeDefinition.h"
#include "model/files/NodeFileErrors.h"
#include "model/files/ZipUtils.h"
#include "model/schema/MeshSerializer.h"
#include "model/schema/ProceduralCollection.h"

namespace qzr::model {

namespace {

// Takes the first element stored under the uid. A null cursor and a cursor without entries both
// count as unknown.
std::optional<elements::ElementIdentifier> FindElement(elements::IElementStorage& storage,
                                                       const core::Guid& uid) {
    auto cursor = storage.GetElementStorageIdentifier(uid);
    if (cursor && cursor->MoveNext()) {
        return cursor->Current();
    }
    return std::nullopt;
}

// The shapes of one part in one block, each mesh scaled as its normalized mesh is.
class PartShapesBuilder final : public streaming::ShapeList::Builder {
public:
    using Records =
        std::vector<std::shared_ptr<SerializationModel::ProceduralGeometryShapes::ProceduralBase>>;

    PartShapesBuilder(const Records& records, IProceduralMeshCache& meshCache)
        : _records(records), _meshCache(meshCache) {}

    // The storage has to fit the size and alignment that the record with the same index reported
    // for its slot.
    math::ShapeDefinition* Build(std::size_t index, void* storage) override {
        return _records[index]->EmplaceShapeDefinition(storage);
    }
    math::types::Vector3 ScaleOf(std::size_t /*index*/, const math::ShapeDefinition& definition) override {
        return _meshCache.GetNormalizedShapeScale(definition);
    }

private:
    // Held by reference, so the records and the cache must outlive the builder; BuildShapes keeps
    // it as a local for that reason.
    const Records& _records;
    IProceduralMeshCache& _meshCache;
};

std::shared_ptr<const streaming::ShapeList> BuildShapes(const PartShapesBuilder::Records& records,
                                                        IProceduralMeshCache& meshCache) {
    // Slots are listed in record order because the builder finds its record by slot index.
    std::vector<streaming::ShapeList::Slot> slots;
    slots.reserve(records.size());
    for (const auto& record : records) {
        slots.push_back({record->DefinitionSize(), record->DefinitionAlignment()});
    }
    PartShapesBuilder builder(records, meshCache);
    return streaming::ShapeList::Build(slots, builder);
}

// The extract of the package files, with the message held to the node file limit: each record of a few
// bytes becomes an object of about a hundred, so an unbounded file could exhaust memory.
SerializationModel::ProceduralCollection ReadNode(const std::shared_ptr<shared::Stream>& zippedData) {
    const auto plain = ZipUtils::Unzip(zippedData);
    std::vector<std::uint8_t> bytes;
    try {
        // The limit is 64 << 20, or 67,108,864 bytes after decompression, and it applies before
        // any record object is created.
        bytes = plain->ReadToEnd(ProceduralNodeUnzipAsyncJob::MaxNodeFileLength);
    } catch (...) {
        // The stream is closed on the failing path too, and the original error travels on
        // unchanged.
        plain->Close();
        throw;
    }
    plain->Close();
    return MeshSerializer::Deserialize<SerializationModel::ProceduralCollection>(
        std::span<const std::uint8_t>(bytes));
}

}  // namespace

ProceduralNodeUnzipAsyncJob::ProceduralNodeUnzipAsyncJob(
    std::shared_ptr<shared::Stream> zippedData, std::shared_ptr<elements::IElementStorage> elementStorage,
    std::shared_ptr<IProceduralMeshCache> meshCache, PartFilter isPartIdRequested)
    : _zippedData(std::move(zippedData)),
      _elementStorage(std::move(elementStorage)),
      _meshCache(std::move(meshCache)),
      _isPartIdRequested(std::move(isPartIdRequested)) {
    // The members are tested, since the parameters have already been moved from.
    if (!_zippedData || !_elementStorage || !_meshCache || !_isPartIdRequested) {
        throw base::ArgumentNullError(
            "A procedural node job needs its data, element storage, mesh cache and filter");
    }
}

void ProceduralNodeUnzipAsyncJob::Work() {
    DecodeNodeFile(FileName, [this] { Decode(); });
}

void ProceduralNodeUnzipAsyncJob::Decode() {
    _result.clear();
    const auto collection = ReadNode(_zippedData);

    for (const auto& object : collection.ProceduralObjects) {
        // The lookup comes before the filter because the filter needs a part identifier, which
        // needs the element. An unknown uid is therefore warned about even if nobody asked for its
        // part, once per object.
        const auto element = FindElement(*_elementStorage, object.Uid);
        if (!element) {
            core::Logger().LogWarning("Unexpected UID for shape:" + object.Uid.ToString());
            continue;
        }
        const streaming::PartIdentifier partIdentifier(*element, object.PartId);
        if (!_isPartIdRequested(partIdentifier)) {
            continue;
        }

        // Any failure here, as in reading the file, ends the work; the parts already added stay.
        _result.emplace_back(partIdentifier, BuildShapes(object.ProceduralCommands, *_meshCache));
    }
}

}  // namespace qzr::model
