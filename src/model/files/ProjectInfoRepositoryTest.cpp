/*
 * Exercises the repository with containers built in memory and with packages written to a
 * temporary directory. The first tests cover reading: which versions are compatible, how the date
 * is restored and what a failed Init leaves behind. The others compute the octree digest over
 * intact and altered bytes, once through the yes-or-no check and once through the variant that
 * throws with a cause. Streams are used up by a check, so the tests make a new one for each
 * further check that reads.
 */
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

// Takes the info by value, so setting the converter version does not touch the caller's object.
ProjectInfoRepository RepositoryOf(SM::ProjectInfo info) {
    // A converter always names itself; without any field the file would be empty, which is refused.
    info.ConverterVersion = "1.0";
    ProjectInfoRepository repository;
    repository.Init(StreamOf(testing::PackageWriter::Container(info)));
    return repository;
}

TEST(ProjectInfoRepository, OnlyTheMajorVersionDecidesCompatibility) {
    // The minor numbers are chosen to mislead: 3.9 stays too old and 6.99 stays compatible. The
    // supported majors are 4 to 6, with 3 and 7 as the nearest values outside.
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
    // A binary value of 0 must read as the smallest date rather than fail.
    info.ConversionDate = 0;
    EXPECT_EQ(RepositoryOf(info).ConversionDate(), core::DateTime::MinValue);
}

TEST(ProjectInfoRepository, AFailedReadLeavesNoProjectInfoAndClosesTheStream) {
    ProjectInfoRepository repository;
    // The test keeps its own pointer to the stream, so it can still ask after the failed Init
    // whether the stream was closed.
    auto stream = std::make_shared<shared::MemoryStream>(std::vector<std::uint8_t>{0x00, 0x02, 0x40, 0x02});
    EXPECT_THROW(repository.Init(stream), base::FormatError);
    EXPECT_FALSE(repository.ProjectInfo().has_value());
    EXPECT_TRUE(stream->IsClosed());
    EXPECT_THROW(repository.CompatibilityStatus(), base::InvalidOperationError);
}

TEST(ProjectInfoRepository, OctreeDigestIsCheckedFromDataModelSixOn) {
    const auto root = std::filesystem::temp_directory_path() / "qzr-project-info-test";
    // Clears what an interrupted earlier run may have left, as the directory name is fixed.
    std::filesystem::remove_all(root);
    testing::PackageWriter package(root);
    SM::ModelInfo model;
    model.RasterSizePerLod = {1, 2};
    auto octree = package.WriteOctree(model);
    // No DataHash is set here; the package writer supplies it, as the assertion after reading
    // shows. The octree is therefore written before the project info.
    SM::ProjectInfo info;
    info.DataModelMajorVersion = 6;
    package.WriteProjectInfo(info);

    ProjectInfoRepository repository;
    repository.Init(StreamOf(testing::PackageWriter::ReadFile(root / "Data/projectInfo.bytes")));
    // Refers into the repository's optional, so another Init on this repository would invalidate
    // it.
    const auto& read = *repository.ProjectInfo();
    ASSERT_TRUE(read.DataHash.has_value());

    shared::ChunkedStream downloaded;
    downloaded.AddChunk(octree);
    // The stream returned by ToStream lives until the end of this full expression, long enough for
    // the check.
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
    // From here the same missing digest is accepted, even with a null stream, because the version
    // test comes first.
    withoutDigest.DataModelMajorVersion = 5;
    EXPECT_TRUE(ProjectInfoRepository::IsModelHashValid(withoutDigest, nullptr));
    // A copy, so that shortening the digest to 31 bytes leaves `read` intact. The stream below
    // holds the unaltered file from disk, so the length is the one thing wrong.
    SM::ProjectInfo shortDigest = read;
    shortDigest.DataHash->pop_back();
    shared::MemoryStream again(testing::PackageWriter::ReadFile(root / "Data/octree.bytes"));
    EXPECT_FALSE(ProjectInfoRepository::IsModelHashValid(shortDigest, &again));
    std::filesystem::remove_all(root);
}

TEST(ProjectInfoRepository, DamagedFilesAreReportedWithTheirNameAndCause) {
    // An empty project info once read as data model 0.0 and was reported as too old.
    ProjectInfoRepository repository;
    // Returns the error text, or "read" when Init unexpectedly succeeds, so that the comparisons
    // below fail with a readable value.
    const auto failure = [&](std::vector<std::uint8_t> bytes) {
        try {
            repository.Init(StreamOf(std::move(bytes)), "The project info file Data/projectInfo.bytes");
        } catch (const base::FormatError& e) {
            return std::string(e.what());
        }
        return std::string("read");
    };
    EXPECT_EQ(failure({}), "The project info file Data/projectInfo.bytes is empty");
    // rfind with position 0 finds the text at the very start or not at all, which makes it a
    // prefix test. What follows the prefix is the underlying error's own wording and is not fixed
    // here.
    EXPECT_EQ(failure({0x00, 0x02, 0x40, 0x02})
                  .rfind("The project info file Data/projectInfo.bytes is damaged: ", 0),
              0u);
    EXPECT_FALSE(repository.ProjectInfo().has_value());

    // The octree file: truncated, garbled, empty, oversized and unchecked, each with its cause.
    const auto root = std::filesystem::temp_directory_path() / "qzr-project-info-damage-test";
    std::filesystem::remove_all(root);
    testing::PackageWriter package(root);
    SM::ModelInfo model;
    model.RasterSizePerLod = {1, 2, 3};
    const auto octree = package.WriteOctree(model);
    SM::ProjectInfo info;
    info.DataModelMajorVersion = 6;
    package.WriteProjectInfo(info);
    repository.Init(StreamOf(testing::PackageWriter::ReadFile(root / "Data/projectInfo.bytes")));
    // Stays valid as long as the repository is not initialised again, so `failure` must not be
    // called after this point.
    const auto& read = *repository.ProjectInfo();
    // The files can go already: the octree bytes and the parsed project info are both held in
    // memory.
    std::filesystem::remove_all(root);

    auto truncated = octree;
    truncated.resize(octree.size() / 2);
    auto garbled = octree;
    // XOR with a nonzero mask is certain to change the byte, while the length stays the same.
    garbled[garbled.size() / 2] ^= 0x5A;
    auto oversized = octree;
    // The original bytes remain as an intact beginning, so this case fails only if the digest
    // covers the stream to its end.
    oversized.insert(oversized.end(), 4096, 0x00);
    SM::ProjectInfo withoutDigest;
    withoutDigest.DataModelMajorVersion = 6;
    struct Case {
        // Points to `read` or `withoutDigest`, which both outlive the table.
        const SM::ProjectInfo* info;
        std::vector<std::uint8_t> bytes;
        std::string cause;
    };
    const std::string failed = "Model validation failed: the octree file Data/octree.bytes ";
    const Case cases[] = {
        {&read, truncated, "(" + std::to_string(truncated.size()) + " bytes) does not match the digest"},
        {&read, garbled, "(" + std::to_string(garbled.size()) + " bytes) does not match the digest"},
        {&read, {}, "is empty"},
        {&read, oversized, "(" + std::to_string(oversized.size()) + " bytes) does not match the digest"},
        {&withoutDigest, octree, "cannot be checked, the project info holds no digest of it"},
    };
    for (const auto& c : cases) {
        shared::MemoryStream stream(c.bytes);
        try {
            ProjectInfoRepository::ValidateModelHash(*c.info, stream, "Data/octree.bytes");
            // Reached when nothing was thrown; without it a check that accepts damaged bytes would
            // pass this test.
            ADD_FAILURE() << c.cause;
        } catch (const base::FormatError& e) {
            EXPECT_EQ(std::string(e.what()).rfind(failed + c.cause, 0), 0u) << e.what();
        }
    }
    // The counterpart to the cases above: the unaltered bytes must pass with the same project
    // info.
    shared::MemoryStream good(octree);
    EXPECT_NO_THROW(ProjectInfoRepository::ValidateModelHash(read, good, "Data/octree.bytes"));
}

TEST(ProjectInfoRepository, ApplicationVersionHasFourNumbers) {
    const auto version = ProjectInfoRepository::GetApplicationVersion();
    EXPECT_EQ(std::count(version.begin(), version.end(), '.'), 3) << version;
}

}  // namespace
}  // namespace qzr::model
