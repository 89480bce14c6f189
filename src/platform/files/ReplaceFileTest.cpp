/*
 * Replaces real files in a temporary folder and checks the content, the links, the mode and that
 * no temporary file is left over. Failing writes are brought about by a file size limit, which
 * lets a write stop part way. Most checks compare three things after each outcome: the target's
 * text, the error's exact wording and the number of entries in the target's folder.
 */
#include "platform/files/ReplaceFile.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <random>

#include "base/Errors.h"
#include "testing/core/FileFaults.h"

namespace qzr::platform {
namespace {

namespace fs = std::filesystem;
using qzr::testing::ReadTextFile;
using qzr::testing::WriteTextFile;

// Links are made in dir and the targets mostly in its subfolder real, so a count of 1 in real
// means that only the target is there.
class ReplaceFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::random_device rd;
        dir = fs::temp_directory_path() / ("qzr-replace-" + std::to_string(rd()));
        fs::create_directories(dir / "real");
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
};

TEST_F(ReplaceFileTest, ALinkedFileGetsTheContentAndTheLinkAndTheModeStay) {
    const fs::path real = dir / "real" / "project.qzrf";
    WriteTextFile(real, "old");
    // Mode 0640 differs from the 0644 a new file gets under the common umask 022, so a mode that
    // was not copied would show.
    fs::permissions(real, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read,
                    fs::perm_options::replace);
    // A relative link through a second link.
    fs::create_symlink("real/project.qzrf", dir / "inner.qzrf");
    // The outer link is absolute and the inner one relative, so both ways of resolving a hop are
    // taken.
    fs::create_symlink(dir / "inner.qzrf", dir / "project.qzrf");

    ReplaceFileContent(dir / "project.qzrf", std::string_view("new content"));

    EXPECT_TRUE(fs::is_symlink(dir / "project.qzrf"));
    EXPECT_TRUE(fs::is_symlink(dir / "inner.qzrf"));
    EXPECT_EQ(ReadTextFile(real), "new content");
    EXPECT_EQ(fs::status(real).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir / "real"), fs::directory_iterator()), 1);
}

TEST_F(ReplaceFileTest, ALinkToAMissingFileMakesThatFile) {
    fs::create_symlink("real/new.txt", dir / "new.txt");
    // There is no old file here, hence no mode to copy; the temporary file has to be made in real,
    // not beside the link.
    ReplaceFileContent(dir / "new.txt", std::string_view("made"));
    EXPECT_TRUE(fs::is_symlink(dir / "new.txt"));
    EXPECT_EQ(ReadTextFile(dir / "real" / "new.txt"), "made");
}

TEST_F(ReplaceFileTest, AFailedWriteNamesTheFileAndTheCauseAndLeavesTheOldContent) {
    const fs::path file = dir / "real" / "kept.txt";
    WriteTextFile(file, "old");
    std::string message;
    {
        // Stands in for a full disk: the write fails part way.
        qzr::testing::ScopedFileSizeLimit limit(8);
        try {
            // The 25 bytes exceed the limit of 8, so writing ends with EFBIG, whose text is "File
            // too large".
            ReplaceFileContent(file, std::string_view("far more than eight bytes"));
        } catch (const base::IOError& error) {
            message = error.what();
        }
    }
    // Checked after the block, when the limit object is gone.
    EXPECT_EQ(message, "Cannot write file: " + file.string() + ": File too large");
    EXPECT_EQ(ReadTextFile(file), "old");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir / "real"), fs::directory_iterator()), 1);
}

TEST_F(ReplaceFileTest, AContentWrittenAsItIsMadeTakesThePlaceOnlyWhenCommittedAndWhole) {
    const fs::path file = dir / "real" / "export.obj";
    WriteTextFile(file, "old");
    const auto besides = [&] {
        return std::distance(fs::directory_iterator(dir / "real"), fs::directory_iterator());
    };
    // Many pieces, more than one buffer's worth: the file has them all, in order, once committed.
    std::string expected;
    {
        FileReplacement replacement(file);
        // The lines make 228890 bytes: three full buffers of 65536 go out during the loop, and the
        // remaining 32282 at the commit.
        for (int i = 0; i < 20000; ++i) {
            const std::string line = "v " + std::to_string(i) + " 0 0\n";
            replacement.Stream() << line;
            expected += line;
        }
        // Most of the text is on its way to the temporary file by now, yet the target's name still
        // leads to the old one.
        EXPECT_EQ(ReadTextFile(file), "old") << "not before the commit";
        replacement.Commit();
    }
    EXPECT_EQ(ReadTextFile(file), expected);
    EXPECT_EQ(besides(), 1);

    // Dropped without a commit (an export that stopped on the way): the file stays, nothing beside it.
    {
        FileReplacement replacement(file);
        // These 4 bytes never leave the buffer; the destructor drops them and removes the
        // temporary file.
        replacement.Stream() << "half";
    }
    EXPECT_EQ(ReadTextFile(file), expected);
    EXPECT_EQ(besides(), 1);

    // A write that fails on the way is named at the commit, and the file stays.
    std::string message;
    {
        FileReplacement replacement(file);
        qzr::testing::ScopedFileSizeLimit limit(1024);
        for (int i = 0; i < 20000; ++i) {
            // The first full buffer breaks the limit of 1024 and the stream goes bad. It raises
            // nothing by default, so the loop runs on with output that is ignored.
            replacement.Stream() << "v " << i << " 0 0\n";
        }
        try {
            replacement.Commit();
        } catch (const base::IOError& error) {
            message = error.what();
        }
    }
    EXPECT_EQ(message, "Cannot write file: " + file.string() + ": File too large");
    EXPECT_EQ(ReadTextFile(file), expected);
    EXPECT_EQ(besides(), 1);
}

TEST_F(ReplaceFileTest, AMissingFolderIsTheCauseOfCreating) {
    const fs::path file = dir / "missing" / "a.txt";
    try {
        ReplaceFileContent(file, std::string_view("x"));
        // FAIL returns from the test and throws nothing, so the handler below does not catch it.
        FAIL() << "no error";
    } catch (const base::IOError& error) {
        // The missing folder first looks like a missing target, which is allowed; opening the
        // temporary file is what fails, hence "create" and not "write".
        EXPECT_EQ(std::string(error.what()),
                  "Cannot create file: " + file.string() + ": No such file or directory");
    }
}

TEST_F(ReplaceFileTest, ALoopOfLinksIsRefused) {
    fs::create_symlink("b", dir / "a");
    fs::create_symlink("a", dir / "b");
    // The walk goes from a to b and back until its 40 hops are used up, which is before a
    // temporary file is made.
    EXPECT_THROW(ReplaceFileContent(dir / "a", std::string_view("x")), base::IOError);
    EXPECT_TRUE(fs::is_symlink(dir / "a"));
}

}  // namespace
}  // namespace qzr::platform
