#include "platform/access/CustomIO.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <random>

#include "base/Errors.h"

namespace qzr::platform {
namespace {

class CustomIOTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::random_device rd;
        dir = (std::filesystem::temp_directory_path() / ("qzr-io-" + std::to_string(rd()))).string();
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::string At(const std::string& name) const { return dir + "/" + name; }
    std::string dir;
};

TEST_F(CustomIOTest, TextIsWrittenWithoutMarkUnlessTheEncodingHasOneAndReadBack) {
    CustomIO::FileWriteAllText(At("a.txt"), "Grüße\r\nzwei\n");
    auto bytes = CustomIO::FileReadAllBytes(At("a.txt"));
    EXPECT_EQ(bytes.front(), 'G');
    EXPECT_EQ(CustomIO::FileReadAllLines(At("a.txt")), (std::vector<std::string>{"Grüße", "zwei"}));
    for (auto encoding : {TextEncoding::Utf8Bom, TextEncoding::Utf16LE, TextEncoding::Utf16BE}) {
        CustomIO::FileWriteAllText(At("b.txt"), "Grüße", encoding);
        EXPECT_NE(CustomIO::FileReadAllBytes(At("b.txt")).front(), 'G');
        EXPECT_EQ(CustomIO::FileReadAllText(At("b.txt")), "Grüße");
        EXPECT_EQ(CustomIO::FileReadAllText(At("b.txt"), encoding), "Grüße");
    }
}

TEST_F(CustomIOTest, BytesAreReadWhileAWriterHoldsTheFileOpen) {
    int fd = ::open(At("held").c_str(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, "abc", 3), 3);
    EXPECT_EQ(CustomIO::FileReadAllBytes(At("held")), (std::vector<std::uint8_t>{'a', 'b', 'c'}));
    ::close(fd);
}

// Files of many read buffers and of none come back byte for byte; a folder is no file to read.
TEST_F(CustomIOTest, WholeFilesOfAnySizeAreReadToTheirEnd) {
    for (const std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{65536}, std::size_t{300001}}) {
        std::vector<std::uint8_t> bytes(size);
        for (std::size_t i = 0; i < size; ++i) {
            bytes[i] = static_cast<std::uint8_t>(i * 7 + i / 251);
        }
        CustomIO::FileWriteAllBytes(At("big"), bytes);
        EXPECT_EQ(CustomIO::FileReadAllBytes(At("big")), bytes) << size;
    }
    EXPECT_THROW(CustomIO::FileReadAllBytes(dir), base::IOError);
}

TEST_F(CustomIOTest, DeletingAMissingFileIsNoErrorButReadingOneIs) {
    EXPECT_NO_THROW(CustomIO::FileDelete(At("missing")));
    EXPECT_THROW(CustomIO::FileReadAllBytes(At("missing")), base::IOError);
    EXPECT_THROW(CustomIO::FileOpen(At("missing"), FileMode::Open), base::IOError);
    CustomIO::FileWriteAllBytes(At("x"), {1, 2});
    EXPECT_THROW(CustomIO::FileOpen(At("x"), FileMode::CreateNew), base::IOError);
    CustomIO::FileDelete(At("x"));
    EXPECT_FALSE(CustomIO::FileExists(At("x")));
}

TEST_F(CustomIOTest, FoldersListAndSearchByPattern) {
    CustomIO::DirectoryCreateDirectory(At("sub/deeper"));
    CustomIO::FileWriteAllText(At("one.xls"), "");
    CustomIO::FileWriteAllText(At("two.xlsx"), "");
    CustomIO::FileWriteAllText(At("sub/deeper/three.xls"), "");
    EXPECT_EQ(CustomIO::DirectoryGetDirectories(dir), (std::vector<std::string>{At("sub")}));
    EXPECT_EQ(CustomIO::DirectoryGetFiles(dir, "*.xls", SearchOption::TopDirectoryOnly),
              (std::vector<std::string>{At("one.xls")}));
    EXPECT_EQ(CustomIO::DirectoryGetFiles(dir, "???.xls*", SearchOption::AllDirectories),
              (std::vector<std::string>{At("one.xls"), At("two.xlsx")}));
    EXPECT_EQ(CustomIO::DirectoryGetFiles(dir, "*.xls", SearchOption::AllDirectories).size(), 2u);
    EXPECT_EQ(CustomIO::DirectoryPathGetParentFullName(At("sub/deeper")), At("sub"));
    EXPECT_FALSE(CustomIO::DirectoryPathGetParentFullName("/").has_value());
    EXPECT_EQ(CustomIO::PathGetFileName("a/b\\c.txt"), "c.txt");
    EXPECT_THROW(CustomIO::DirectoryDelete(At("sub"), false), std::filesystem::filesystem_error);
    CustomIO::DirectoryDelete(At("sub"), true);
    EXPECT_FALSE(CustomIO::DirectoryExists(At("sub")));
}

}  // namespace
}  // namespace qzr::platform
