#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <unistd.h>

#include "pid/export/SorviPidToPdfExecuter.h"
#include "pid/export/SorviPidToPdfInput.h"

namespace qzr::pid {
namespace {

namespace fs = std::filesystem;

TEST(SorviPidToPdfInputTest, TheSavePathEndsInOnePdfExtension) {
    const fs::path folder = fs::temp_directory_path() / ("qzr_pdf_names_" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const std::string sep(1, static_cast<char>(fs::path::preferred_separator));
    const struct {
        std::string name;
        std::string expected;
    } cases[] = {
        {"plan", "plan.pdf"},
        {"plan.PDF", "plan.pdf"},
        {"report.Pdf", "report.pdf"},
        {"report.", "report.pdf"},
        {"a.b.pdf", "a.b.pdf"},
        {"x.pdf.pdf", "x.pdf.pdf"},
        {folder.string(), folder.string() + sep + "SorviPid.pdf"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SorviPidToPdfInput::GetSavePath(c.name).value_or("(none)"), c.expected) << c.name;
    }
    // No name writes no file (the PDF only goes to the result action), rather than a stray ".pdf".
    EXPECT_FALSE(SorviPidToPdfInput::GetSavePath("").has_value());
    EXPECT_TRUE(SorviPidToPdfInput("", nullptr, {}).OutputPath.empty());
    EXPECT_EQ(SorviPidToPdfInput("plan.", nullptr, {}).OutputPath, "plan.pdf");
    fs::remove_all(folder);
}

TEST(SorviPidToPdfInputTest, SheetsAreCutIntoTilesOfAtMost128WholeUnits) {
    const struct {
        math::types::Rect size;
        int columns, rows;
        float width, height, blockWidth, blockHeight;
    } cases[] = {
        {{0, 0, 1000, 700}, 8, 6, 1000, 700, 125, 117},
        {{0, 0, 128, 128}, 1, 1, 128, 128, 128, 128},
        {{-3, 4, 60.9F, 300}, 1, 3, 60, 300, 60, 100},
        {{0, 0, 129, 10}, 2, 1, 129, 10, 64, 10},  // 64.5 goes to the even 64
        {{0, 0, 387, 10}, 4, 1, 387, 10, 97, 10},  // 96.75
    };
    for (const auto& c : cases) {
        const auto p = PidExportParameters::Calculate(c.size);
        ASSERT_TRUE(p.has_value()) << c.size.width;
        EXPECT_EQ(p->AmountOfBlocksX, c.columns) << c.size.width;
        EXPECT_EQ(p->AmountOfBlocksY, c.rows) << c.size.height;
        EXPECT_EQ(p->PidWidth, c.width);
        EXPECT_EQ(p->PidHeight, c.height);
        EXPECT_EQ(p->BlockWidth, c.blockWidth) << c.size.width;
        EXPECT_EQ(p->BlockHeight, c.blockHeight) << c.size.height;
        EXPECT_EQ(p->PidViewSection.x, c.size.x);
    }
    // A sheet without extent has nothing to tile instead of dividing by zero.
    EXPECT_FALSE(PidExportParameters::Calculate({0, 0, 0, 100}).has_value());
    EXPECT_FALSE(PidExportParameters::Calculate({0, 0, 100, 0.5F}).has_value());
}

TEST(SorviPidToPdfInputTest, DisplayNamesBecomeFileNamesWithoutFoldersOrReservedCharacters) {
    const struct {
        std::string name, expected;
    } cases[] = {
        {"PID-100", "PID-100"}, {"../../etc/passwd", ".._.._etc_passwd"},
        {"a\\b:c", "a_b_c"},    {"..", "SorviPid"},
        {"", "SorviPid"},       {"tab\there.", "tab_here"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SafeFileName(c.name), c.expected) << c.name;
    }
}

TEST(SorviPidToPdfInputTest, AFailedWriteNamesTheCauseAndLeavesNoFile) {
    const fs::path folder = fs::temp_directory_path() / ("qzr_pdf_write_" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const std::vector<std::uint8_t> bytes{'%', 'P', 'D', 'F'};
    EXPECT_EQ(SorviPidToPdfExecuter::WriteFile((folder / "ok.pdf").string(), bytes), "");
    EXPECT_EQ(fs::file_size(folder / "ok.pdf"), 4U);
    const std::string error =
        SorviPidToPdfExecuter::WriteFile((folder / "missing" / "x.pdf").string(), bytes);
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(fs::exists(folder / "missing"));
    fs::remove_all(folder);
}

}  // namespace
}  // namespace qzr::pid
