#include "model/files/ProceduralNodeUnzipAsyncJob.h"

#include <optional>
#include <string>

#include "base/Errors.h"
#include "core/logging/IDebugLogger.h"
#include "math/conversions/CoordinateConversions.h"
#include "math/shapes/ShapeDefinition.h"
#include "math/types/Quaternion.h"
#include "model/files/NodeFileErrors.h"
#include "model/files/ZipUtils.h"
#include "model/schema/MeshSerializer.h"
#include "model/schema/ProceduralCollection.h"

namespace qzr::model {

namespace {

std::optional<elements::ElementIdentifier> FindElement(elements::IElementStorage& storage,
                                                       const core::Guid& uid) {
    auto cursor = storage.GetElementStorageIdentifier(uid);
    if (cursor && cursor->MoveNext()) {
        return cursor->Current();
    }
    return std::nullopt;
}

streaming::MeshTransform SceneTransform(const math::ShapeDefinition& definition,
                                        const math::types::Vector3& scale) {
    const auto position = math::Extensions::ToSceneCoordinates(definition.Translation());
    const auto radians = definition.Rotation();
    const auto degrees =
        math::Extensions::ToSceneRotation(radians.X * ProceduralNodeUnzipAsyncJob::RadiansToDegrees,
                                          radians.Y * ProceduralNodeUnzipAsyncJob::RadiansToDegrees,
                                          radians.Z * ProceduralNodeUnzipAsyncJob::RadiansToDegrees);
    return {position, math::types::Quaternion::Euler(degrees), scale};
}

// The extract of the package files, with the message held to the node file limit: each record of a few
// bytes becomes an object of about a hundred, so an unbounded file could exhaust memory.
SerializationModel::ProceduralCollection ReadNode(const std::shared_ptr<shared::Stream>& zippedData) {
    const auto plain = ZipUtils::Unzip(zippedData);
    std::vector<std::uint8_t> bytes;
    try {
        bytes = plain->ReadToEnd(ProceduralNodeUnzipAsyncJob::MaxNodeFileLength);
    } catch (...) {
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
        std::vector<streaming::ShapeWithTransform> shapes;
        shapes.reserve(object.ProceduralCommands.size());
        for (const auto& record : object.ProceduralCommands) {
            std::shared_ptr<const math::ShapeDefinition> definition = record->GetShapeDefinition();
            const auto scale = _meshCache->GetNormalizedShapeScale(*definition);
            shapes.emplace_back(definition, SceneTransform(*definition, scale));
        }
        _result.emplace_back(partIdentifier, std::move(shapes));
    }
}

}  // namespace qzr::model
