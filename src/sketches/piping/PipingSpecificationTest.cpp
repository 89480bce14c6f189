#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/logging/IDebugLogger.h"
#include "shared/spreadsheet/ExcelSheet.h"
#include "shared/spreadsheet/XlsxWriter.h"
#include "sketches/piping/PipingSpecification.h"
#include "sketches/piping/PipingSpecificationFetch.h"
#include "sketches/piping/PipingSpecificationLoader.h"
#include "sketches/piping/PipingSpecificationRepository.h"
#include "sketches/piping/PipingTestSupport.h"

namespace qzr::sketches::piping {
namespace {

namespace Loader = PipingSpecificationLoader;

using testing::Log;
using testing::SpecificationErrorOf;

TEST(PipingSpecificationTest, ConvertsEachUnitToMetresAndWarnsAboutAnyOther) {
    struct Case {
        float Value;
        const char* Units;
        float Metres;
        bool Warned;
    };
    const Case cases[] = {
        {25.4F, "MM ", 0.0254F, false},
        {2, "inch", 0.0508F, false},
        {2, " In", 0.0508F, false},
        {3, "m", 3, false},
        {150, "cm", 1.5F, false},
        {2, "ft", 2, true},
        {7, "", 7, true},
    };
    for (const auto& c : cases) {
        Log log;
        EXPECT_FLOAT_EQ(Loader::ConvertToMeter(c.Value, c.Units, log), c.Metres) << c.Units;
        ASSERT_EQ(log.Warnings.size(), c.Warned ? 1U : 0U) << c.Units;
        if (c.Warned) {
            EXPECT_EQ(log.Warnings.front(), std::string("Unknown specification units:") + c.Units);
        }
    }
}

PipingDiameter Entry(const char* name, float npd, float diameter) {
    PipingDiameter entry;
    entry.Name = name;
    entry.NPD = npd;
    entry.Diameter = diameter;
    return entry;
}

PipingSpecification TwoDiameters() {
    PipingSpecification specification;
    specification.NPDs = {Entry("DN50", 50, 0.06F), Entry("DN80", 80, 0.1F)};
    return specification;
}

TEST(PipingSpecificationTest, TheNearestDiameterKeepsTheEarlierEntryOfTwoAsNear) {
    const auto specification = TwoDiameters();
    EXPECT_EQ(specification.GetNearestByDiameter(0.08F).Name, "DN50");
    EXPECT_EQ(specification.GetNearestByDiameter(0.0801F).Name, "DN80");
    EXPECT_EQ(specification.GetNearestByDiameter(5).Name, "DN80");
    EXPECT_THROW((void)PipingSpecification().GetNearestByDiameter(0.1F), base::InvalidOperationError);
}

TEST(PipingSpecificationTest, FindsAnEntryByDiameterOrSizeWithinATenthOfAMillimetre) {
    const auto specification = TwoDiameters();
    ASSERT_NE(specification.GetInfoByDiameter(0.10005F), nullptr);
    EXPECT_EQ(specification.GetInfoByDiameter(0.10005F)->Name, "DN80");
    EXPECT_EQ(specification.GetInfoByDiameter(0.1002F), nullptr);
    ASSERT_NE(specification.GetInfoByNPD(50.00005F), nullptr);
    EXPECT_EQ(specification.GetInfoByNPD(50.00005F)->Name, "DN50");
    EXPECT_EQ(specification.GetInfoByNPD(65), nullptr);
}

TEST(PipingSpecificationTest, TheBuiltInTablesGiveEverySizeInMetresWithItsEnds) {
    Log log;
    const auto specification = Loader::LoadDefault(log);
    EXPECT_TRUE(log.Warnings.empty());
    ASSERT_EQ(specification.NPDs.size(), 14U);
    const auto& first = specification.NPDs.front();
    EXPECT_EQ(first.Name, "DN15");
    EXPECT_FLOAT_EQ(first.NPD, 15);
    EXPECT_FLOAT_EQ(first.Diameter, 0.0213F);
    EXPECT_FLOAT_EQ(first.SpaceBetweenFlanges, 0.002F);
    EXPECT_FLOAT_EQ(first.BallValveInfo.HandWheelDiameter, 0.1F);
    ASSERT_NE(first.BoltedParams, nullptr);
    EXPECT_FLOAT_EQ(first.BoltedParams->Diameter, 0.095F);
    ASSERT_NE(first.FemaleParams, nullptr);
    EXPECT_FLOAT_EQ(first.FemaleParams->Thickness, 0.010F);
    // Sizes above DN50 have no hub in the built-in end preparations.
    EXPECT_EQ(specification.NPDs.back().FemaleParams, nullptr);
    EXPECT_NE(specification.NPDs.back().BoltedParams, nullptr);
}

// A measurements sheet with one data row of the given cells after the header rows.
shared::ExcelSheet Measurements(const std::string& row) {
    return Loader::SheetFromTable("Sheet1", "h\nh\nh\nh\n" + row, 0);
}

TEST(PipingSpecificationTest, AValueOfTheWrongTypeNamesTheSheetTheRowAndTheColumn) {
    std::string row = "50\tDN50\t60.3\tmm";
    for (int i = 0; i < 13; ++i) {
        row += "\t1\tmm";
    }
    Log log;
    PipingSpecification specification;
    Loader::ReadBaseData(Measurements(row), "Measurements.xlsx", specification, log);
    ASSERT_EQ(specification.NPDs.size(), 1U);

    std::string wrong = row;
    wrong.replace(wrong.find("60.3"), 4, "sixty");
    PipingSpecification none;
    EXPECT_EQ(
        SpecificationErrorOf(
            [&] { Loader::ReadBaseData(Measurements(wrong), "Measurements.xlsx", none, log); }),
        "Measurements.xlsx, sheet \"Sheet1\", row 5, column C: expected a number, found text \"sixty\"");
}

TEST(PipingSpecificationTest, ASheetWithTooFewColumnsNamesTheFirstMissingOne) {
    Log log;
    PipingSpecification specification;
    EXPECT_EQ(SpecificationErrorOf([&] {
                  Loader::ReadBaseData(Measurements("50\tDN50\t60.3\tmm"), "Measurements.xlsx", specification,
                                       log);
              }),
              "Measurements.xlsx, sheet \"Sheet1\", row 5, column E: the column is missing (the sheet has 4 "
              "of the 30 "
              "columns)");
}

// A measurements workbook of many rows of one size without an NPD (so 0) with a unit nobody knows in one
// column, and an end-preparation workbook whose used range reaches the sheet's last row through one cell
// there: the empty rows, which would read as NPD 0, cost nothing, each unknown unit is told once with its
// count, and the end preparations go to the first entry of the size.
TEST(PipingSpecificationTest, ManyRowsOfOneSizeAndAFarCellGiveOneWarningPerCause) {
    constexpr int kRows = 1000;
    shared::ExcelSheet sizes("Sizes");
    for (int row = 0; row < Loader::FirstDataRow; ++row) {
        sizes.SetValue(row, 0, std::string("header"));
    }
    for (int i = 0; i < kRows; ++i) {
        const int row = Loader::FirstDataRow + i;
        sizes.SetValue(row, Loader::NameColumn, std::string("DN50"));
        for (int column = Loader::DiameterColumn; column <= Loader::BallValveHandWheelDiameter; column += 2) {
            sizes.SetValue(row, column, 60.3);
            // The flange length in feet; the last rows each bring a unit of their own.
            const std::string units = column == Loader::FlangeLengthColumn
                                          ? (i < kRows - 12 ? "ft" : "u" + std::to_string(i))
                                          : "mm";
            sizes.SetValue(row, column + 1, units);
        }
    }
    shared::ExcelSheet ends("Ends");
    ends.SetValue(Loader::FirstDataRow, 0, 0.0);
    for (const int column : {Loader::EPFlangeDiameterColumn, Loader::EPFlangeThicknessColumn}) {
        ends.SetValue(Loader::FirstDataRow, column, 120.0);
        ends.SetValue(Loader::FirstDataRow, column + 1, std::string("mm"));
    }
    ends.SetValue(Loader::FirstDataRow, Loader::EPHubThickness + 1, std::string("mm"));
    ends.SetValue(shared::ExcelSheet::MaxRows - 1, 0, 0.0);

    Log log;
    const auto specification =
        Loader::LoadFromXls(shared::XlsxWriter::Write({sizes}), shared::XlsxWriter::Write({ends}), log);
    ASSERT_EQ(specification.NPDs.size(), static_cast<std::size_t>(kRows));
    EXPECT_FLOAT_EQ(specification.NPDs.front().Diameter, 0.0603F);
    EXPECT_FLOAT_EQ(specification.NPDs.front().FlangeLength, 60.3F);
    ASSERT_NE(specification.NPDs.front().BoltedParams, nullptr);
    EXPECT_FLOAT_EQ(specification.NPDs.front().BoltedParams->Thickness, 0.12F);
    EXPECT_EQ(specification.NPDs[1].BoltedParams, nullptr);
    EXPECT_EQ(specification.NPDs.back().BoltedParams, nullptr);

    std::vector<std::string> expected{"Unknown specification units:ft (988 cells of Measurements.xlsx)"};
    for (int i = kRows - 12; i < kRows - 3; ++i) {
        expected.push_back("Unknown specification units:u" + std::to_string(i) +
                           " (1 cell of Measurements.xlsx)");
    }
    expected.emplace_back("Unknown specification units of 3 cells of Measurements.xlsx with other units");
    // The first row's hub has a unit but no value; the far row has neither units nor values.
    expected.emplace_back("Unknown specification units: (5 cells of Endpreps.xlsx)");
    EXPECT_EQ(log.Warnings, expected);
}

// The end preparations of a size go to the first entry within 0.0001 of its NPD, also among entries
// whose NPDs lie close together, and to none when no entry is that near.
TEST(PipingSpecificationTest, AnEndPreparationFindsTheFirstEntryNearItsSize) {
    PipingSpecification specification;
    const float npds[] = {80, 50.00009F, 50, 49.99995F, 50, 0.00002F, 0};
    for (const float npd : npds) {
        specification.NPDs.push_back(Entry("size", npd, 0.1F));
    }
    std::string table;
    for (const char* npd : {"50", "0", "65", "79.9999", "50.0002"}) {
        table += std::string(npd) + "\t100\tmm\t10\tmm\t0\tmm\t0\tmm\n";
    }
    Log log;
    Loader::ReadEndPreporations(Loader::SheetFromTable("Ends", "h\nh\nh\nh\n" + table, 0), "Endpreps.xlsx",
                                specification, log);
    std::vector<bool> bolted;
    for (const auto& entry : specification.NPDs) {
        bolted.push_back(entry.BoltedParams != nullptr);
    }
    // 50 finds 50.00009 (the first within reach), 0 finds 0.00002, 79.9999 finds 80; 65 and 50.0002 none.
    EXPECT_EQ(bolted, (std::vector<bool>{true, true, false, false, false, true, false}));
    EXPECT_TRUE(log.Warnings.empty());
}

TEST(PipingSpecificationTest, AnUnreadableWorkbookIsLoggedAndTheSpecificationInForceStays) {
    Log log;
    PipingSpecificationRepository repository(log);
    const auto before = repository.Specification();
    const std::vector<std::uint8_t> junk = {'P', 'K', 3, 4, 0, 0, 0};
    EXPECT_FALSE(repository.Load(junk, std::nullopt));
    EXPECT_EQ(repository.Specification(), before);
    ASSERT_EQ(log.Errors.size(), 1U);
    EXPECT_NE(log.Errors.front().find("Can't read the piping specification: "), std::string::npos);
    EXPECT_FALSE(repository.LastError().empty());
}

// A downloaded workbook is taken as it came, an empty one too; a failed download is logged with its path,
// its cause and the built-in table that stands in for it.
TEST(PipingSpecificationFetchTest, AFailedDownloadIsLoggedAndTheBuiltInTableStandsIn) {
    struct Lines final : core::IDebugLogger {
        std::vector<std::string> Texts;
        void Write(core::LogLevel, std::string_view text) override { Texts.emplace_back(text); }
    } log;
    for (const std::vector<std::uint8_t>& bytes :
         {std::vector<std::uint8_t>{0x50, 0x4b}, std::vector<std::uint8_t>{}}) {
        const DownloadedData fetched{"file:///plant/Data/Measurements.xlsx", bytes, {}};
        EXPECT_EQ(GetDownloadedDataOrDefault(fetched, kMeasurementsAsset, log), bytes);
    }
    EXPECT_TRUE(log.Texts.empty());
    const DownloadedData failed{"file:///plant/Data/Endpreps.xlsx", std::nullopt, "No such file"};
    EXPECT_EQ(GetDownloadedDataOrDefault(failed, kEndPreparationsAsset, log), std::nullopt);
    EXPECT_EQ(log.Texts,
              std::vector<std::string>{"Loading data 'file:///plant/Data/Endpreps.xlsx' error: ' No such "
                                       "file'. Use default asset 'DefaultEndpreps.tsv'."});
}

}  // namespace
}  // namespace qzr::sketches::piping
