#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/jobs/AsyncJob.h"
#include "model/elements/IElementStorage.h"
#include "model/files/AppMeshObject.h"
#include "model/files/ProjectInfoRepository.h"
#include "model/ids/PartIdentifier.h"
#include "model/streaming/MeshStorage.h"
#include "shared/io/Stream.h"

namespace qzr::model {

// Decompresses and decodes one downloaded mesh node file on a worker, keeping the parts that are still
// requested. The package's data model version, read when the job runs, chooses the vertex width and
// the layout.
class MeshNodeUnzipAsyncJob final : public core::AsyncJob {
public:
    using PartFilter = std::function<bool(const streaming::PartIdentifier&)>;

    // `isPartIdRequested` is called on the worker thread.
    MeshNodeUnzipAsyncJob(std::shared_ptr<shared::Stream> zippedData,
                          std::shared_ptr<streaming::MeshStorage> meshStorage,
                          std::shared_ptr<elements::IElementStorage> elementStorage,
                          std::shared_ptr<const ProjectInfoRepository> projectInfoRepository,
                          PartFilter isPartIdRequested);

    // The decoded parts in file order; read it once IsDone. A node that fails to decode hands over
    // nothing (the failure is logged), not the parts read before the failure.
    const std::vector<AppMeshObject>& Result() const { return _result; }

    // Where the node was read from, named by the message of a failure.
    std::string FileName;

protected:
    void Work() override;

private:
    void Decode();
    std::shared_ptr<shared::Stream> _zippedData;
    std::shared_ptr<streaming::MeshStorage> _meshStorage;
    std::shared_ptr<elements::IElementStorage> _elementStorage;
    std::shared_ptr<const ProjectInfoRepository> _projectInfoRepository;
    PartFilter _isPartIdRequested;
    std::vector<AppMeshObject> _result;
};

}  // namespace qzr::model
