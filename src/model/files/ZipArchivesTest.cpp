#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <filesystem>
#include <fstream>

#include "base/Errors.h"
#include "model/files/ZipUtils.h"
#include "testing/model/PackageWriter.h"

namespace qzr::model {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

class ZipArchives : public ::testing::Test {
protected:
    void SetUp() override {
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
        zip_source_keep(buffer);
        zip_t* archive = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
        // The contents must live until the archive is closed.
        const std::vector<std::string> texts(names.begin(), names.end());
        for (const auto& name : texts) {
            zip_source_t* source = zip_source_buffer(archive, name.data(), name.size(), 0);
            const auto index = zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8);
            if (asLinks) {
                zip_file_set_external_attributes(archive, static_cast<zip_uint64_t>(index), 0, ZIP_OPSYS_UNIX,
                                                 static_cast<zip_uint32_t>(S_IFLNK | 0777) << 16);
            }
        }
        zip_close(archive);
        zip_source_open(buffer);
        zip_source_seek(buffer, 0, SEEK_END);
        Bytes bytes(static_cast<std::size_t>(zip_source_tell(buffer)));
        zip_source_seek(buffer, 0, SEEK_SET);
        zip_source_read(buffer, bytes.data(), bytes.size());
        zip_source_close(buffer);
        zip_source_free(buffer);
        return bytes;
    }

    fs::path _dir;
};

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
    EXPECT_TRUE(fs::exists(_dir / "t/x/y.txt"));
    EXPECT_THROW(ZipUtils::UnzipZipContainer(Bytes{'n', 'o', 't'}, (_dir / "t").string()), base::IOError);
}

}  // namespace
}  // namespace qzr::model
