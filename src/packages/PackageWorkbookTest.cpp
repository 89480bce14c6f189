// The package workbook read from sheets made here: deep nesting and many packages.
#include "packages/PackageWorkbook.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shared/spreadsheet/ExcelSheet.h"

namespace qzr::packages {
namespace {

// A package whose one condition is `depth` groups inside each other around an attribute condition.
shared::ExcelSheet NestedGroups(std::int32_t depth) {
    shared::ExcelSheet sheet("Packages");
    std::int32_t row = 0;
    sheet.SetValue(row, 0, std::string("Package"));
    sheet.SetValue(row++, 1, std::string("Deep"));
    for (std::int32_t i = 0; i < depth; ++i) {
        sheet.SetValue(row++, 0, std::string("Group"));
    }
    sheet.SetValue(row, 0, std::string("Attribute"));
    sheet.SetValue(row, 1, std::string("Kind"));
    sheet.SetValue(row, 2, std::string("=="));
    sheet.SetValue(row++, 3, std::string("Pump"));
    for (std::int32_t i = 0; i < depth; ++i) {
        sheet.SetValue(row, 0, std::string("End"));
        sheet.SetValue(row++, 1, std::string("Group"));
    }
    return sheet;
}

std::int32_t Depth(const IPackageCondition& condition) {
    std::int32_t depth = 0;
    for (const IPackageCondition* c = &condition; c->SupportsSubConditions();
         c = c->SubConditions()->front().get()) {
        ++depth;
    }
    return depth;
}

TEST(PackageWorkbookTest, GroupsNestedDeeperThanTheLimitAreRefusedAtTheRowThatGoesTooDeep) {
    // 100 000 nested groups in a few hundred KB once overflowed the stack while being decoded.
    const LoadingResult deep = ExcelLoader().Load({NestedGroups(100000)});
    ASSERT_EQ(deep.Errors.size(), 1U);
    EXPECT_EQ(deep.Errors[0].ToString(), "[" + std::to_string(ExcelLoader::MaxDepth + 2) +
                                             "]: Conditions are nested deeper than " +
                                             std::to_string(ExcelLoader::MaxDepth) + " levels");
    EXPECT_FALSE(deep.HasContent());

    const LoadingResult most = ExcelLoader().Load({NestedGroups(ExcelLoader::MaxDepth)});
    ASSERT_TRUE(most.HasContent()) << most.ErrorsToString(-1);
    const auto packages = most.RootFolder->AllPackages();
    ASSERT_EQ(packages.size(), 1U);
    ASSERT_EQ(packages[0]->Conditions.size(), 1U);
    EXPECT_EQ(Depth(*packages[0]->Conditions[0]), ExcelLoader::MaxDepth);
}

TEST(PackageWorkbookTest, ManyPackagesAndFoldersAreReadInTimeLinearInTheirCount) {
    // Each package once looked through its folder's packages and folders: 30 000 took 7.5 s, growing with
    // the square of the count, so these would take minutes. Names that differ only in case are one.
    constexpr std::int32_t count = 150000;
    shared::ExcelSheet sheet("Packages");
    std::int32_t row = 0;
    const auto add = [&](const std::string& path) {
        sheet.SetValue(row, 0, std::string("Package"));
        sheet.SetValue(row++, 1, path);
        sheet.SetValue(row, 0, std::string("Attribute"));
        sheet.SetValue(row, 1, std::string("Kind"));
        sheet.SetValue(row, 2, std::string("=="));
        sheet.SetValue(row++, 3, std::string("Pump"));
    };
    for (std::int32_t i = 0; i < count; ++i) {
        add("Folder " + std::to_string(i) + "/P");
        add("All/P" + std::to_string(i));
    }
    add("ALL/p7");
    add("folder 7/Q");
    const LoadingResult result = ExcelLoader().Load({sheet});
    ASSERT_EQ(result.Errors.size(), 1U);
    EXPECT_EQ(result.Errors[0].ToString(), "[" + std::to_string(row - 3) + "]: Package 'p7' aready exists");
    const auto folders = result.RootFolder->ChildFolders();
    ASSERT_EQ(folders.size(), static_cast<std::size_t>(count) + 1);
    EXPECT_EQ(folders[0]->Name(), "Folder 0");
    EXPECT_EQ(folders[1]->Name(), "All");
    EXPECT_EQ(folders[1]->PackageDefinitions().size(), static_cast<std::size_t>(count));
    const PackageFolder* seventh = folders[8];  // after "Folder 0", "All", "Folder 1" … "Folder 6"
    EXPECT_EQ(seventh->Name(), "Folder 7");
    ASSERT_EQ(seventh->PackageDefinitions().size(), 2U);
    EXPECT_EQ(seventh->PackageDefinitions()[1]->Name(), "Q");
}

}  // namespace
}  // namespace qzr::packages
