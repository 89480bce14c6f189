/*
 * Decodes a compressed mesh node file into mesh objects on a job's thread. Work passes Decode to
 * DecodeNodeFile along with the file name, and Decode reads the project's version, decompresses
 * the stream and lets the deserializer fill the mesh storage. The project info must be loaded by
 * the time the job runs, not when it is constructed.
 */
#include "model/files/MeshNodeUnzipAsyncJob.h"

#include "base/Errors.h"
#include "model/files/NodeFileErrors.h"
#include "model/files/OctreeNodeDeserializer.h"
#include "model/io/LZ4Stream.h"

namespace qzr::model {

MeshNodeUnzipAsyncJob::MeshNodeUnzipAsyncJob(
    std::shared_ptr<shared::Stream> zippedData, std::shared_ptr<streaming::MeshStorage> meshStorage,
    std::shared_ptr<elements::IElementStorage> elementStorage,
    std::shared_ptr<const ProjectInfoRepository> projectInfoRepository, PartFilter isPartIdRequested)
    : _zippedData(std::move(zippedData)),
      _meshStorage(std::move(meshStorage)),
      _elementStorage(std::move(elementStorage)),
      _projectInfoRepository(std::move(projectInfoRepository)),
      _isPartIdRequested(std::move(isPartIdRequested)) {
    // Tests the members, because the parameters have already been moved from.
    if (!_zippedData || !_meshStorage || !_elementStorage || !_projectInfoRepository || !_isPartIdRequested) {
        throw base::ArgumentNullError(
            "A mesh node job needs its data, mesh storage, element storage, project info and filter");
    }
}

void MeshNodeUnzipAsyncJob::Work() {
    DecodeNodeFile(FileName, [this] { Decode(); });
}

void MeshNodeUnzipAsyncJob::Decode() {
    _result.clear();
    const auto& projectInfo = _projectInfoRepository->ProjectInfo();
    if (!projectInfo) {
        throw base::InvalidOperationError("The project info is not loaded");
    }
    const std::int32_t majorVersion = projectInfo->DataModelMajorVersion;

    // Closed by its destructor on every way out, success or failure.
    LZ4DecoderStream decompressed(_zippedData);
    OctreeNodeDeserializer deserializer;
    // Version 4 passes false and false, 5 passes true and false, 6 passes true and true.
    auto result = deserializer.DeserializeOctreeNode(decompressed, *_meshStorage, *_elementStorage,
                                                     _isPartIdRequested, majorVersion > 4, majorVersion > 5);
    decompressed.Close();
    // Assigned last, so an exception from decoding or closing leaves the result empty.
    _result = std::move(result);
}

}  // namespace qzr::model
