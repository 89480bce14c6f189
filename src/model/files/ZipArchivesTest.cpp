/*
 * Exercises ZipUtils on archives that must extract whole and on archives that must be refused with
 * the project's own IOError. Archives come from a packed folder, from libzip directly where odd
 * names or link entries are needed, from the project's writer, or from fixture files. Each refusal
 * is checked twice over: by its error, and by what is on disk afterwards, since a failed
 * extraction may leave nothing of its own behind. Every test works below its own temporary folder,
 * which is emptied before and removed after it.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>

#include "base/Errors.h"
#include "model/files/ZipUtils.h"
#include "shared/containers/ZipArchiveWriter.h"
#include "testing/model/PackageWriter.h"

namespace qzr::model {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

class ZipArchives : public ::testing::Test {
protected:
    void SetUp() override {
        // Both the process id and the test name are in the path, so neither parallel processes nor
        // tests of one process meet in a folder.
        _dir = fs::temp_directory_path() / ("qzr-zip-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(_dir);
        fs::create_directories(_dir);
    }
    void TearDown() override { fs::remove_all(_dir); }

    // An archive with the given entry names, each holding its own name; symlink entries marked as links.
    static Bytes ArchiveOf(const std::vector<std::string>& names, bool asLinks = false) {
        zip_error_t error;
        zip_error_init(&error);
        zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
        // The archive takes over one reference to the buffer and drops it on closing. This second
        // reference keeps the buffer alive, so that the finished bytes can be read back.
        zip_source_keep(buffer);
        zip_t* archive = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
        // The contents must live until the archive is closed.
        const std::vector<std::string> texts(names.begin(), names.end());
        for (const auto& name : texts) {
            zip_source_t* source = zip_source_buffer(archive, name.data(), name.size(), 0);
            // The name goes in as given, which is how entries such as "../evil.txt" get into an
            // archive. On success the archive owns the source, so it is not freed here.
            const auto index = zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8);
            if (asLinks) {
                // Unix archives keep the file mode in the upper 16 bits of the external
                // attributes: S_IFLNK | 0777 is 0xA1FF, stored as 0xA1FF0000.
                zip_file_set_external_attributes(archive, static_cast<zip_uint64_t>(index), 0, ZIP_OPSYS_UNIX,
                                                 static_cast<zip_uint32_t>(S_IFLNK | 0777) << 16);
            }
        }
        // libzip writes the entries only now, and the buffer holds no archive before this call.
        zip_close(archive);
        zip_source_open(buffer);
        // The size is found by seeking to the end, then the source is rewound for the read.
        zip_source_seek(buffer, 0, SEEK_END);
        Bytes bytes(static_cast<std::size_t>(zip_source_tell(buffer)));
        zip_source_seek(buffer, 0, SEEK_SET);
        zip_source_read(buffer, bytes.data(), bytes.size());
        zip_source_close(buffer);
        // Gives back the reference taken by zip_source_keep, the last one left.
        zip_source_free(buffer);
        return bytes;
    }

    static void WriteFile(const fs::path& path, std::string_view text) {
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }

    // Everything below the folder, relative to it.
    static std::vector<std::string> Listing(const fs::path& folder) {
        std::vector<std::string> names;
        for (const auto& entry : fs::recursive_directory_iterator(folder)) {
            names.push_back(fs::relative(entry.path(), folder).generic_string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    // Turns the outcome of an action into text, so that one comparison checks both the type and
    // the message of an error. An exception of another type gets a prefix and cannot match an
    // expected message, and an action that succeeds gives "no error". The IOError handler has to
    // stand first, or the general one could take its errors.
    static std::string ErrorOf(const std::function<void()>& action) {
        try {
            action();
        } catch (const base::IOError& error) {
            return error.what();
        } catch (const std::exception& error) {
            return std::string("not our error: ") + error.what();
        }
        return "no error";
    }

    fs::path _dir;
};

const fs::path kZipFixtures = fs::path(QZR_SOURCE_DIR) / "testing" / "fixtures" / "zip";

TEST_F(ZipArchives, AFolderZipsAndExtractsWithItsSubfolders) {
    testing::PackageWriter package(_dir / "source");
    package.WriteFile("Data/a.txt", Bytes{'a'});
    package.WriteFile("Data/sub/deeper/b.bin", Bytes(10000, 7));
    package.WriteFile("c", Bytes{});
    const auto zip = ZipUtils::ZipFolder((_dir / "source").string());
    ZipUtils::UnzipZipContainer(zip, (_dir / "target").string());
    EXPECT_EQ(testing::PackageWriter::ReadFile(_dir / "target/Data/a.txt"), Bytes{'a'});
    EXPECT_EQ(testing::PackageWriter::ReadFile(_dir / "target/Data/sub/deeper/b.bin"), Bytes(10000, 7));
    EXPECT_TRUE(fs::exists(_dir / "target/c"));
}

TEST_F(ZipArchives, EntriesThatWouldLeaveTheTargetFailBeforeAnythingIsWritten) {
    // The harmless ok.txt comes first in each archive, so an extraction that checked names only as
    // it reached them would already have written it. Backslashes and drive letters count as
    // escapes too, although this test runs on a Unix system.
    const std::vector<std::vector<std::string>> hostile = {
        {"ok.txt", "../evil.txt"},  {"ok.txt", "a/../../evil.txt"}, {"ok.txt", "/tmp/evil.txt"},
        {"ok.txt", "..\\evil.txt"}, {"ok.txt", "C:/evil.txt"},
    };
    for (const auto& names : hostile) {
        SCOPED_TRACE(names.back());
        const auto target = _dir / "t";
        fs::remove_all(target);
        EXPECT_THROW(ZipUtils::UnzipZipContainer(ArchiveOf(names), target.string()), base::IOError);
        EXPECT_FALSE(fs::exists(target / "ok.txt"));
        EXPECT_FALSE(fs::exists(_dir / "evil.txt"));
    }
    EXPECT_THROW(ZipUtils::UnzipZipContainer(ArchiveOf({"link"}, true), (_dir / "t").string()),
                 base::IOError);
    // Names that only look odd stay inside.
    ZipUtils::UnzipZipContainer(ArchiveOf({"./x/./y.txt", "dir/"}), (_dir / "t").string());
    // The "." segments drop out, so ./x/./y.txt lands at x/y.txt.
    EXPECT_TRUE(fs::exists(_dir / "t/x/y.txt"));
    EXPECT_THROW(ZipUtils::UnzipZipContainer(Bytes{'n', 'o', 't'}, (_dir / "t").string()), base::IOError);
}

// Archives written by Python's zipfile (testing/fixtures/write_hostile_zips.py). Each is refused with our
// own error, and leaves the target as it was: a target that did not exist is not created, and one that
// held a file holds just that file.
TEST_F(ZipArchives, ArchivesThatCannotBeExtractedFaithfullyAreRefusedAndLeaveNothingBehind) {
    struct Case {
        const char* fixture;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"file_then_folder.zip", "Zip entry is both a file and a folder: a and a/b.txt"},
        {"folder_then_file.zip", "Zip entry is both a file and a folder: a and a/b.txt"},
        {"file_then_folder_entry.zip", "Zip entry is both a file and a folder: a and a/"},
        // libzip itself refuses to open an archive with a name twice.
        {"duplicate_name.zip", "Cannot extract the zip archive: Not a zip archive"},
        {"duplicate_place.zip", "Duplicate zip entry: x/./y.txt"},
        {"declares_4_gib.zip", "Zip archive expands beyond the allowed size"},
        // The honest first entry is written before the second turns out to hold more than it says.
        {"understates_size.zip", "Cannot extract the zip archive: Zip entry is damaged: big.bin"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fixture);
        const auto archive = testing::PackageWriter::ReadFile(kZipFixtures / c.fixture);
        // An empty archive would be refused for another reason than the one under test.
        ASSERT_FALSE(archive.empty());
        // Neither the target nor its parent exists yet, and the check is on the parent: folders
        // made on the way to the target must go as well.
        const auto fresh = _dir / "fresh" / "target";
        EXPECT_EQ(ErrorOf([&] { ZipUtils::UnzipZipContainer(archive, fresh.string()); }), c.message);
        EXPECT_FALSE(fs::exists(_dir / "fresh"));

        const auto used = _dir / "used";
        fs::remove_all(used);
        WriteFile(used / "keep.txt", "k");
        EXPECT_EQ(ErrorOf([&] { ZipUtils::UnzipZipContainer(archive, used.string()); }), c.message);
        // For understates_size.zip this also shows that first.txt, already written when big.bin
        // fails, is taken away again without touching keep.txt.
        EXPECT_EQ(Listing(used), std::vector<std::string>{"keep.txt"});
    }
}

TEST_F(ZipArchives, ExtractionKeepsToTheLimitsOfEntriesAndInflatedBytes) {
    shared::ZipArchiveWriter writer;
    writer.Add("a.txt", std::string_view("a"));
    writer.Add("zeros.bin", Bytes(4u << 20, 0));
    writer.Add("c/d.txt", std::string_view("d"));
    const auto archive = writer.Finish();
    ASSERT_LT(archive.size(), 20'000u);  // a few KiB that inflate to 4 MiB

    shared::ZipReadLimits small;
    // The limit of 1 MiB is far above the archive's packed size but below the 4 MiB it inflates
    // to, so it is the inflated size that counts.
    small.MaxTotalUncompressedBytes = 1u << 20;
    EXPECT_EQ(ErrorOf([&] { ZipUtils::UnzipZipContainer(archive, (_dir / "t").string(), small); }),
              "Zip archive expands beyond the allowed size");
    EXPECT_FALSE(fs::exists(_dir / "t"));
    shared::ZipReadLimits few;
    few.MaxEntries = 2;
    EXPECT_EQ(ErrorOf([&] { ZipUtils::UnzipZipContainer(archive, (_dir / "t").string(), few); }),
              "Cannot extract the zip archive: Zip archive has too many entries");
    EXPECT_FALSE(fs::exists(_dir / "t"));

    shared::ZipReadLimits enough;
    // Both limits are met exactly and still allowed: 1 + 4194304 + 1 bytes make 4194306, in three
    // entries. The folder c appears in the listing but is no entry of its own, so it does not
    // count.
    enough.MaxTotalUncompressedBytes = (4u << 20) + 2;
    enough.MaxEntries = 3;
    ZipUtils::UnzipZipContainer(archive, (_dir / "t").string(), enough);
    EXPECT_EQ(Listing(_dir / "t"), (std::vector<std::string>{"a.txt", "c", "c/d.txt", "zeros.bin"}));
    EXPECT_EQ(fs::file_size(_dir / "t/zeros.bin"), 4u << 20);
}

TEST_F(ZipArchives, AFileInTheWayOfAFolderOrAFolderInTheWayOfAFileIsOurError) {
    const auto archive = ArchiveOf({"x/y.txt", "z.txt"});
    // A file x stands where the entry x/y.txt needs a folder. The listing then shows that z.txt,
    // which nothing blocks, was not left behind either.
    WriteFile(_dir / "t/x", "x");
    EXPECT_EQ(ErrorOf([&] { ZipUtils::UnzipZipContainer(archive, (_dir / "t").string()); }),
              "Cannot extract the zip entry x/y.txt: a file of the name x is in the way");
    EXPECT_EQ(Listing(_dir / "t"), std::vector<std::string>{"x"});

    fs::remove_all(_dir / "t");
    // The reverse case: a folder has the name of the file z.txt. The entry x/y.txt comes earlier
    // in the archive, yet no x may remain.
    fs::create_directories(_dir / "t/z.txt");
    EXPECT_EQ(ErrorOf([&] { ZipUtils::UnzipZipContainer(archive, (_dir / "t").string()); }),
              "Cannot extract the zip entry z.txt: a folder or link of that name is in the way");
    EXPECT_EQ(Listing(_dir / "t"), std::vector<std::string>{"z.txt"});
}

}  // namespace
}  // namespace qzr::model
