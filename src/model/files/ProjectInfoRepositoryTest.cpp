#include "model/files/ProjectInfoRepository.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "base/Errors.h"
#include "shared/io/ChunkedStream.h"
#include "testing/model/PackageWriter.h"

namespace qzr::model {
namespace {

namespace SM = SerializationModel;
using Status = ProjectInfoRepository::ProjectCompatibilityStatus;

std::shared_ptr<shared::Stream> StreamOf(std::vector<std::uint8_t> bytes) {
    return std::make_shared<shared::MemoryStream>(std::move(bytes));
}

ProjectInfoRepository RepositoryOf(const SM::ProjectInfo& info) {
    ProjectInfoRepository repository;
    repository.Init(StreamOf(testing::PackageWriter::Container(info)));
    return repository;
}

TEST(ProjectInfoRepository, OnlyTheMajorVersionDecidesCompatibility) {
    const std::vector<std::pair<std::pair<int, int>, Status>> cases = {
        {{3, 9}, Status::OutdatedModel}, {{4, 0}, Status::Compatible},     {{5, 3}, Status::Compatible},
        {{6, 0}, Status::Compatible},    {{6, 99}, Status::Compatible},    {{7, 0}, Status::OutdatedViewer},
        {{0, 0}, Status::OutdatedModel}, {{-1, 0}, Status::OutdatedModel},
    };
    for (const auto& [version, status] : cases) {
        SM::ProjectInfo info;
        info.DataModelMajorVersion = version.first;
        info.DataModelMinorVersion = version.second;
        EXPECT_EQ(RepositoryOf(info).CompatibilityStatus(), status) << version.first << "." << version.second;
    }
}

TEST(ProjectInfoRepository, ConversionDateComesFromItsBinaryForm) {
    SM::ProjectInfo info;
    const auto date = core::DateTime(2024, 5, 17, 13, 45, 10, core::DateTimeKind::Utc);
    info.ConversionDate = date.ToBinary();
    EXPECT_EQ(RepositoryOf(info).ConversionDate(), date);
    info.ConversionDate = 0;
    EXPECT_EQ(RepositoryOf(info).ConversionDate(), core::DateTime::MinValue);
}

TEST(ProjectInfoRepository, AFailedReadLeavesNoProjectInfoAndClosesTheStream) {
    ProjectInfoRepository repository;
    auto stream = std::make_shared<shared::MemoryStream>(std::vector<std::uint8_t>{0x00, 0x02, 0x40, 0x02});
    EXPECT_THROW(repository.Init(stream), base::FormatError);
    EXPECT_FALSE(repository.ProjectInfo().has_value());
    EXPECT_TRUE(stream->IsClosed());
    EXPECT_THROW(repository.CompatibilityStatus(), base::InvalidOperationError);
}

TEST(ProjectInfoRepository, OctreeDigestIsCheckedFromDataModelSixOn) {
    const auto root = std::filesystem::temp_directory_path() / "qzr-project-info-test";
    std::filesystem::remove_all(root);
    testing::PackageWriter package(root);
    SM::ModelInfo model;
    model.RasterSizePerLod = {1, 2};
    auto octree = package.WriteOctree(model);
    SM::ProjectInfo info;
    info.DataModelMajorVersion = 6;
    package.WriteProjectInfo(info);

    ProjectInfoRepository repository;
    repository.Init(StreamOf(testing::PackageWriter::ReadFile(root / "Data/projectInfo.bytes")));
    const auto& read = *repository.ProjectInfo();
    ASSERT_TRUE(read.DataHash.has_value());

    shared::ChunkedStream downloaded;
    downloaded.AddChunk(octree);
    EXPECT_TRUE(ProjectInfoRepository::IsModelHashValid(read, downloaded.ToStream().get()));
    // One changed byte fails the test even though the file still decompresses.
    octree.back() ^= 0x01;
    shared::MemoryStream changed(octree);
    EXPECT_FALSE(ProjectInfoRepository::IsModelHashValid(read, &changed));
    EXPECT_FALSE(ProjectInfoRepository::IsModelHashValid(read, nullptr));

    SM::ProjectInfo withoutDigest;
    withoutDigest.DataModelMajorVersion = 6;
    shared::MemoryStream any(octree);
    EXPECT_FALSE(ProjectInfoRepository::IsModelHashValid(withoutDigest, &any));
    withoutDigest.DataModelMajorVersion = 5;
    EXPECT_TRUE(ProjectInfoRepository::IsModelHashValid(withoutDigest, nullptr));
    SM::ProjectInfo shortDigest = read;
    shortDigest.DataHash->pop_back();
    shared::MemoryStream again(testing::PackageWriter::ReadFile(root / "Data/octree.bytes"));
    EXPECT_FALSE(ProjectInfoRepository::IsModelHashValid(shortDigest, &again));
    std::filesystem::remove_all(root);
}

TEST(ProjectInfoRepository, ApplicationVersionHasFourNumbers) {
    const auto version = ProjectInfoRepository::GetApplicationVersion();
    EXPECT_EQ(std::count(version.begin(), version.end(), '.'), 3) << version;
}

}  // namespace
}  // namespace qzr::model
