// Zip extraction and packing against the system's unzip.

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "model/files/ZipUtils.h"
#include "testing/base/RunCommand.h"
#include "testing/core/PeerFolderTest.h"
#include "testing/model/PackageWriter.h"

namespace qzr::model {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using testing::RunCommand;

const fs::path kZipFixtures = fs::path(QZR_SOURCE_DIR) / "testing" / "fixtures" / "zip";

// Lists files and folders alike, with forward slashes. Directory iteration has no fixed order, so
// the names are sorted to make two listings comparable.
std::vector<std::string> Listing(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        names.push_back(fs::relative(entry.path(), folder).generic_string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

class ZipArchivesPeer : public testing::PeerFolderTest {
protected:
    ZipArchivesPeer() : PeerFolderTest("qzr-zip-peer-") {}
};

// unzip extracts a packed folder to the same files as we do, and we extract what unzip itself lists.
TEST_F(ZipArchivesPeer, UnzipAndWeExtractAPackedFolderAlike) {
    // The package covers a nested folder, a file of 100000 equal bytes that compresses well, and
    // an empty file, which must still be created.
    testing::PackageWriter package(_dir / "source");
    package.WriteFile("Data/a.txt", Bytes{'a'});
    package.WriteFile("Data/sub/b.bin", Bytes(100000, 7));
    package.WriteFile("empty", Bytes{});
    const auto zip = ZipUtils::ZipFolder((_dir / "source").string());
    const auto path = _dir / "packed.zip";
    // The temporary stream is closed at the end of this statement, so unzip finds the whole
    // archive on disk.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(zip.data()), static_cast<std::streamsize>(zip.size()));
    int status = 0;
    const auto output =
        RunCommand("unzip -q '" + path.string() + "' -d '" + (_dir / "theirs").string() + "'", status);
    ASSERT_EQ(status, 0) << output;
    ZipUtils::UnzipZipContainer(zip, (_dir / "ours").string());
    // The listings compare names and folders only, so an extra or missing file shows here; the
    // loop below compares the contents.
    EXPECT_EQ(Listing(_dir / "ours"), Listing(_dir / "theirs"));
    for (const auto& name : {"Data/a.txt", "Data/sub/b.bin", "empty"}) {
        EXPECT_EQ(testing::PackageWriter::ReadFile(_dir / "ours" / name),
                  testing::PackageWriter::ReadFile(_dir / "theirs" / name))
            << name;
    }
}

// The hostile fixtures hold what the extraction tests say they hold, as another reader sees them.
TEST_F(ZipArchivesPeer, UnzipSeesTheHostileFixturesAsTheTestsDescribeThem) {
    // The names stand in archive order, one per line as unzip -Z1 prints them. The order matters:
    // the first two fixtures hold the same names and differ only in which comes first.
    const std::vector<std::pair<std::string, std::string>> fixtures = {
        {"file_then_folder.zip", "a\na/b.txt\n"},
        {"folder_then_file.zip", "a/b.txt\na\n"},
        {"file_then_folder_entry.zip", "ok.txt\na\na/\n"},
        {"duplicate_name.zip", "ok.txt\nx.txt\nx.txt\n"},
        {"duplicate_place.zip", "ok.txt\nx/y.txt\nx/./y.txt\n"},
        {"declares_4_gib.zip", "ok.txt\nbig.bin\n"},
        {"understates_size.zip", "first.txt\nbig.bin\n"},
    };
    for (const auto& [fixture, names] : fixtures) {
        SCOPED_TRACE(fixture);
        int status = 0;
        EXPECT_EQ(RunCommand("unzip -Z1 '" + (kZipFixtures / fixture).string() + "'", status), names);
        EXPECT_EQ(status, 0);
    }
    int status = 0;
    // The name listing says nothing of sizes, so the long listing is searched for the declared
    // one: 4294967280 bytes, 16 short of 4 GiB.
    const auto sizes =
        RunCommand("unzip -Zl '" + (kZipFixtures / "declares_4_gib.zip").string() + "'", status);
    EXPECT_NE(sizes.find("4294967280"), std::string::npos) << sizes;
}

}  // namespace
}  // namespace qzr::model
