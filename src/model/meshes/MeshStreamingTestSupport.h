#pragma once

// What the streaming tests share: the demo plant written into a folder (or a server's folder), loaded as
// the start-up loads it, with the services the repository resolves registered, and a job executor that
// the tests run frame by frame.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "base/Generator.h"
#include "core/services/InstanceLocator.h"
#include "model/files/ModelFilePathProvider.h"
#include "model/files/OctreeRepository.h"
#include "model/files/ProjectInfoRepository.h"
#include "model/meshes/GetVisibleMeshes.h"
#include "model/meshes/MeshRepository.h"
#include "model/streaming/IMeshChangeTarget.h"
#include "model/streaming/IMeshLoadOrderCalculator.h"
#include "model/streaming/MeshRequestResult.h"
#include "model/streaming/MeshStorage.h"
#include "shared/io/ChunkedStream.h"
#include "testing/model/PackageWriter.h"
#include "testing/platform/RequestTestEnvironment.h"

namespace qzr::model::meshes::test {

// Hands out a fixed list of wanted levels.
class FixedLoadOrder final : public streaming::IMeshLoadOrderCalculator {
public:
    explicit FixedLoadOrder(std::vector<streaming::MeshIdentifier> ids) : Ids(std::move(ids)) {}
    base::Generator<streaming::MeshIdentifier> GetMeshesToLoad(math::types::Vector3,
                                                               streaming::FrustumPlanes) override {
        for (const auto& id : Ids) {
            co_yield id;
        }
    }
    std::vector<streaming::MeshIdentifier> Ids;
};

using streaming::ChangeType;
// One change an update run applied, as the tests read them back.
using AppliedChange = streaming::MeshRequestChanges;

// Records the changes a run applies, in their order.
class RecordingChangeTarget final : public streaming::IMeshChangeTarget {
public:
    void CreateMesh(const streaming::MeshRequestResult& level) override {
        Changes.push_back(AppliedChange::GenerateCreateChange(level));
    }
    void DeleteMesh(const streaming::MeshIdentifier& meshIdentifier) override {
        Changes.push_back(AppliedChange::GenerateDeleteChange(meshIdentifier));
    }
    std::vector<AppliedChange> Changes;
};

inline shared::ChunkedData ReadChunked(const std::filesystem::path& file) {
    auto data = std::make_shared<shared::ChunkedStream::Data>();
    data->Chunks.push_back(testing::PackageWriter::ReadFile(file));
    data->Length = static_cast<std::int64_t>(data->Chunks.back().size());
    return data;
}

// A package on disk (written by the caller into `root`) read by address `prefix`: a folder path or a
// server address.
class StreamingFixture {
public:
    StreamingFixture(const std::filesystem::path& root, const std::string& prefix)
        : Paths(std::make_shared<ModelFilePathProvider>(prefix)),
          Storage(std::make_shared<streaming::MeshStorage>()),
          Project(std::make_shared<ProjectInfoRepository>()),
          Octree(std::make_shared<OctreeRepository>()) {
        core::InstanceLocator::RegisterInstance(Paths, false);
        core::InstanceLocator::RegisterInstance(Storage, false);
        Project->Init(std::make_shared<shared::ChunkedStream>(ReadChunked(root / "Data/projectInfo.bytes")));
        core::InstanceLocator::RegisterInstance(Project, false);
        Elements = Octree->Init(ReadChunked(root / "Data/octree.bytes"), &*Project->ProjectInfo());
    }
    ~StreamingFixture() {
        core::InstanceLocator::UnregisterInstance(Project.get());
        core::InstanceLocator::UnregisterInstance(Storage.get());
        core::InstanceLocator::UnregisterInstance(Paths.get());
    }

    // What a repository of this package reads through: its paths, mesh storage, project info and executor.
    MeshRepositorySources Sources() {
        MeshRepositorySources sources;
        sources.Paths = Paths;
        sources.MeshStorage = Storage;
        sources.ProjectInfo = Project;
        sources.Executor = &Env.Executor;
        return sources;
    }

    // Every part of the model at `lod`, nearest the origin first as the octree holds them.
    std::vector<streaming::MeshIdentifier> AllParts(std::int32_t lod) const {
        std::vector<streaming::MeshIdentifier> ids;
        for (const auto& part : Octree->Octree()->Items()) {
            if (lod <=
                Elements->GetElementProperties(part.ElementIdentifier).GetPartInfo(part.PartId).MaxLod()) {
                ids.emplace_back(part, lod);
            }
        }
        return ids;
    }

    // Runs one update run to its end against nothing loaded, frame by frame, and returns the changes in
    // the order they were applied.
    std::vector<AppliedChange> RunUpdate(const std::shared_ptr<MeshRepository>& repository,
                                         std::vector<streaming::MeshIdentifier> wanted,
                                         std::shared_ptr<const streaming::LoadedMeshParts> loaded = {},
                                         std::shared_ptr<core::CancellationToken> token = {}) {
        RecordingChangeTarget target;
        auto run = std::make_shared<GetVisibleMeshes>(
            std::make_shared<FixedLoadOrder>(std::move(wanted)),
            loaded ? loaded : std::make_shared<streaming::LoadedMeshParts>(), repository, target,
            token ? token : std::make_shared<core::CancellationToken>(), math::types::Vector3(),
            streaming::FrustumPlanes{});
        const auto handle = core::ExecutionController::StartRoutine(run->LoadVisibleMeshes());
        const bool ended = Env.RunUntil([&] { return !Env.Executor.IsRunning(handle); });
        EXPECT_TRUE(ended);
        return std::move(target.Changes);
    }

    testing::RequestTestEnvironment Env;
    std::shared_ptr<ModelFilePathProvider> Paths;
    std::shared_ptr<streaming::MeshStorage> Storage;
    std::shared_ptr<ProjectInfoRepository> Project;
    std::shared_ptr<OctreeRepository> Octree;
    std::shared_ptr<elements::ElementStorage> Elements;
};

}  // namespace qzr::model::meshes::test
