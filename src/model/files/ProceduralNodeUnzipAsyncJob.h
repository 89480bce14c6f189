#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/jobs/AsyncJob.h"
#include "model/elements/IElementStorage.h"
#include "model/files/ProceduralMeshCache.h"
#include "model/ids/PartIdentifier.h"
#include "model/streaming/ShapeDefinitionObject.h"
#include "shared/io/Stream.h"

namespace qzr::model {

// Reads one downloaded procedural node file on a worker and turns the shape records of the requested
// parts into shape definitions placed in the scene. Meshing waits for the per-level conversion.
//
// A record's translation is taken as it stands, in the model's axes of the scene frame: the converter
// writes it with the geometry translation already applied, as it does the octree's part bounds, so a
// shape lands inside its part's bounds with y and z exchanged and nothing added.
class ProceduralNodeUnzipAsyncJob final : public core::AsyncJob {
public:
    using PartFilter = std::function<bool(const streaming::PartIdentifier&)>;

    ProceduralNodeUnzipAsyncJob(std::shared_ptr<shared::Stream> zippedData,
                                std::shared_ptr<elements::IElementStorage> elementStorage,
                                std::shared_ptr<IProceduralMeshCache> meshCache,
                                PartFilter isPartIdRequested);

    // Filled by the work, in file order; read it once IsDone. A file that fails to read leaves what was
    // read before the failure, and the failure is logged.
    const std::vector<streaming::ShapeDefinitionObject>& Result() const { return _result; }

    // The single-precision 180/pi the scene rotations are computed with.
    static constexpr double RadiansToDegrees = streaming::ShapeList::RadiansToDegrees;
    // The longest node message read, decompressed. Nodes hold the parts of one octree cell, far below it.
    static constexpr std::size_t MaxNodeFileLength = 64U << 20;

    // Where the node was read from, named by the message of a failure.
    std::string FileName;

protected:
    void Work() override;

private:
    void Decode();
    std::shared_ptr<shared::Stream> _zippedData;
    std::shared_ptr<elements::IElementStorage> _elementStorage;
    std::shared_ptr<IProceduralMeshCache> _meshCache;
    PartFilter _isPartIdRequested;
    std::vector<streaming::ShapeDefinitionObject> _result;
};

}  // namespace qzr::model
