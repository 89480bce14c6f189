// The scaled plant written as it is made, against the same plant built whole in memory and written at once.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "shared/crypto/Digests.h"
#include "testing/sample/SamplePackage.h"
#include "testing/sample/SamplePackageFiles.h"
#include "testing/sample/SamplePlant.h"

namespace qzr::testing {
namespace {

std::string Hex(const shared::Sha256::Digest& digest) {
    std::string text;
    for (const auto byte : digest) {
        char pair[3];
        std::snprintf(pair, sizeof pair, "%02x", byte);
        text += pair;
    }
    return text;
}

class ScaledSamplePackageTest : public ::testing::Test {
protected:
    ~ScaledSamplePackageTest() override {
        std::filesystem::remove_all(_whole);
        std::filesystem::remove_all(_streamed);
    }

    const std::filesystem::path _whole = SamplePackageFiles::TempFolder("whole");
    const std::filesystem::path _streamed = SamplePackageFiles::TempFolder("streamed");
};

// Sizes that end the plant at the edges of an area, half way through one, just after the first component
// of an area's first pipe line (so that its line number is the only one of its kind there, a text of one
// object, and the tank's service too), in a vendor's area after its first vessels, and in the first area of
// a second mesh node before that area's tank, so that the node has no meshes at all.
TEST_F(ScaledSamplePackageTest, WritesTheFilesOfThePlantBuiltWholeForEveryCut) {
    const auto demo = SamplePlant::Build();
    const std::size_t perArea = demo.Objects.size();
    std::size_t firstPipe = 0;
    while (demo.Objects[firstPipe].HierarchyPath.find("/Piping/") == std::string::npos) {
        ++firstPipe;
    }
    for (const std::size_t objects :
         {std::size_t{1}, perArea - 1, perArea, perArea + 1, 2 * perArea + perArea / 2,
          2 * perArea + firstPipe + 1, 3 * perArea + 200, SamplePlant::AreasPerMeshNode * perArea + 5}) {
        SamplePackage::Write(SamplePlant::Build(objects), _whole);
        SamplePackage::WriteScaled(objects, _streamed);
        const auto whole = SamplePackageFiles::ReadTree(_whole);
        const auto streamed = SamplePackageFiles::ReadTree(_streamed);
        ASSERT_FALSE(whole.empty());
        EXPECT_EQ(whole.size(), streamed.size()) << objects << " objects";
        for (const auto& [path, bytes] : whole) {
            ASSERT_TRUE(streamed.contains(path)) << path << " of " << objects << " objects";
            EXPECT_TRUE(streamed.at(path) == bytes) << path << " of " << objects << " objects differs";
        }
        std::filesystem::remove_all(_whole);
        std::filesystem::remove_all(_streamed);
    }
}

// The files of a plant of three areas, the last cut short, pinned: the viewer's large-plant figures are
// measured on packages this program writes, and they compare only while it writes the same bytes. The
// digest is that of the listing `find . -type f | LC_ALL=C sort | xargs sha256sum` prints in the folder;
// change it only with a change to the plant itself.
TEST_F(ScaledSamplePackageTest, WritesTheSameBytesAsBefore) {
    ASSERT_TRUE(SamplePackageFiles::RunWriter(_streamed, "--objects 700"));
    std::string listing;
    for (const auto& [path, bytes] : SamplePackageFiles::ReadTree(_streamed)) {
        listing += Hex(shared::Sha256::Of(bytes)) + "  ./" + path + "\n";
    }
    EXPECT_EQ(Hex(shared::Sha256::Of(listing)),
              "911dd45de6dfeab276fcc0d655fe71e42d293c485f123035e683d571f0e0c8b0");
}

}  // namespace
}  // namespace qzr::testing
