/*
 * Checks the export's preparation and its file writing without drawing a PDF. The first tests run
 * tables of inputs through the pure helpers, the write test uses a folder of its own, and the last
 * one measures an open sheet before and after added items are hidden. Expected numbers are written
 * out by hand, so a change in rounding or naming rules shows up here.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <unistd.h>

#include "pid/annotate/SvgComment.h"
#include "pid/export/SorviPidToPdfExecuter.h"
#include "pid/export/SorviPidToPdfInput.h"
#include "pid/sketch/SketchItemFactory.h"
#include "pid/sketch/SketchItems.h"
#include "pid/sketch/SketchTestSupport.h"
#include "pid/view/SorviPidView.h"
#include "pid/view/SorviPidZoomHandler.h"

namespace qzr::pid {
namespace {

namespace fs = std::filesystem;

TEST(SorviPidToPdfInputTest, TheSavePathEndsInOnePdfExtension) {
    // The process id keeps test runs going on at the same time out of each other's folders.
    const fs::path folder = fs::temp_directory_path() / ("qzr_pdf_names_" + std::to_string(::getpid()));
    // The folder must really exist, since GetSavePath asks the file system whether a name is a
    // folder.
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
    // The placeholder "(none)" matches no expected name, so an empty optional fails with a
    // readable message.
    for (const auto& c : cases) {
        EXPECT_EQ(SorviPidToPdfInput::GetSavePath(c.name).value_or("(none)"), c.expected) << c.name;
    }
    // No name writes no file (the PDF only goes to the result action), rather than a stray ".pdf".
    EXPECT_FALSE(SorviPidToPdfInput::GetSavePath("").has_value());
    EXPECT_TRUE(SorviPidToPdfInput("", nullptr, {}).LegacyOutputPath.empty());
    // Shows that the constructor itself applies the normalisation, not just the static function.
    EXPECT_EQ(SorviPidToPdfInput("plan.", nullptr, {}).LegacyOutputPath, "plan.pdf");
    fs::remove_all(folder);
}

TEST(SorviPidToPdfInputTest, SheetsAreCutIntoTilesOfAtMost128WholeUnits) {
    const struct {
        math::types::Rect size;
        int columns, rows;
        // Whole units throughout. For the first row 1000 / 128 = 7.8 gives 8 columns of 125, and
        // 700 / 128 = 5.5 gives 6 rows of 116.67, rounded to 117.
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
        // Stops here on an empty optional, as the lines below dereference it.
        ASSERT_TRUE(p.has_value()) << c.size.width;
        EXPECT_EQ(p->AmountOfBlocksX, c.columns) << c.size.width;
        EXPECT_EQ(p->AmountOfBlocksY, c.rows) << c.size.height;
        EXPECT_EQ(p->PidWidth, c.width);
        EXPECT_EQ(p->PidHeight, c.height);
        EXPECT_EQ(p->BlockWidth, c.blockWidth) << c.size.width;
        EXPECT_EQ(p->BlockHeight, c.blockHeight) << c.size.height;
        // The origin passes through unrounded and may be negative, as the third row's -3 shows.
        EXPECT_EQ(p->PidViewSection.x, c.size.x);
    }
    // A sheet without extent has nothing to tile instead of dividing by zero.
    EXPECT_FALSE(PidExportParameters::Calculate({0, 0, 0, 100}).has_value());
    // Half a unit is cut to 0 and refused, although the width alone would do.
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
    // Slashes become underscores one by one while the dots between them stay; the trailing dot of
    // the tab example is trimmed after its tab was replaced.
    for (const auto& c : cases) {
        EXPECT_EQ(SafeFileName(c.name), c.expected) << c.name;
    }
}

TEST(SorviPidToPdfInputTest, AFailedWriteNamesTheCauseAndLeavesNoFile) {
    const fs::path folder = fs::temp_directory_path() / ("qzr_pdf_write_" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const std::vector<std::uint8_t> bytes{'%', 'P', 'D', 'F'};
    // An empty string means success, so it is compared directly.
    EXPECT_EQ(SorviPidToPdfExecuter::WriteFile((folder / "ok.pdf").string(), bytes), "");
    EXPECT_EQ(fs::file_size(folder / "ok.pdf"), 4U);
    const std::string error =
        SorviPidToPdfExecuter::WriteFile((folder / "missing" / "x.pdf").string(), bytes);
    // WriteFile creates no folders, so the temporary file cannot be opened and the cause comes
    // back as text.
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(fs::exists(folder / "missing"));
    fs::remove_all(folder);
}

// The page is the sheet as shown at the export, with what the user added after the sheet was first fitted
// into the view; a hidden item takes no room.
TEST(SorviPidToPdfInputTest, ThePageHoldsTheSheetWithEverythingAddedToItAndNothingHidden) {
    annotate::CommentFactory::Register();
    sketch::testsupport::OpenSheet sheet;
    // The next line goes through this pointer, so the test must stop if it is null.
    ASSERT_NE(sheet.view->ZoomHandler, nullptr);
    const auto fitted = sheet.view->ZoomHandler->GetPidSize();
    ASSERT_TRUE(fitted.has_value());
    // Allows half a unit on each side, so rounding in float coordinates does not decide the
    // result.
    const auto inside = [](const PidExportParameters& p, math::types::Vector2 point) {
        const auto& r = p.PidViewSection;
        return point.x >= r.x - 0.5F && point.x <= r.x + r.width + 0.5F && point.y >= r.y - 0.5F &&
               point.y <= r.y + r.height + 0.5F;
    };
    auto box = sketch::SketchItemFactory::CreateStandardDescriptor<sketch::RectangleDescriptor>(
        sketch::SketchItemType::Rectangle);
    // Placed 400 units past the right edge of the first fit and 300 past its far edge in y, so the
    // page must grow on that side to hold it.
    box->Position = {fitted->x + fitted->width + 400, fitted->y + fitted->height + 300};
    auto* far = box->CreateSketchItem();
    ASSERT_NE(far, nullptr);
    auto note = sketch::SketchItemFactory::CreateStandardDescriptor<sketch::CommentDescriptor>(
        sketch::SketchItemType::Comment);
    note->Text = "far away";
    // Lies on the opposite side, left of and before the fit's origin. Together with the box it
    // makes the page grow in both directions; an extent that grew only one way would fail.
    note->Position = {fitted->x - 500, fitted->y - 200};
    note->StartPosition = note->Position + math::types::Vector2(20, 20);
    note->EndPosition = note->Position;
    note->LineVisible = true;
    auto* comment = sketch::SketchItemFactory::CreateSketchItem<annotate::SvgComment>(*note);
    ASSERT_NE(comment, nullptr);
    // Lets one frame pass between creating the items and measuring them.
    sheet.Frames(1);

    const auto parameters = SorviPidToPdfExecuter::CalculatePdfExportParameters(*sheet.view);
    ASSERT_TRUE(parameters.has_value());
    for (const auto& corner : far->VerticesWorld()) {
        EXPECT_TRUE(inside(*parameters, corner)) << "a sketch item outside the first fit is cut off";
    }
    EXPECT_TRUE(inside(*parameters, note->Position)) << "a comment outside the first fit is cut off";
    // The sheet's own corners must still lie inside: the added items widen the area and do not
    // replace it.
    EXPECT_TRUE(inside(*parameters, {fitted->x, fitted->y}));
    EXPECT_TRUE(inside(*parameters, {fitted->x + fitted->width, fitted->y + fitted->height}));

    // Hidden, the items take no room on the page.
    far->sceneObject().SetActive(false);
    comment->sceneObject().SetActive(false);
    const auto bare = SorviPidToPdfExecuter::CalculatePdfExportParameters(*sheet.view);
    ASSERT_TRUE(bare.has_value());
    // The width is enough to compare, since the hidden items stood to the left and to the right of
    // the sheet.
    EXPECT_LT(bare->PidViewSection.width, parameters->PidViewSection.width);
}

}  // namespace
}  // namespace qzr::pid
