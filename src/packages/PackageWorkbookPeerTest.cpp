// The package workbook as openpyxl reads and writes it: a written tree read back by openpyxl row by row,
// and a hand-made workbook (the packages on a second sheet "qzr", indented rows, lower-case texts) read.
#include "packages/PackageWorkbook.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "testing/base/RunCommand.h"

namespace qzr::packages {
namespace {

using qzr::testing::RunCommand;

// gtest builds a new fixture for each test, so each one starts with the directory created and ends
// with it removed along with its contents. The process id in the name keeps runs going on at the
// same time apart.
class PackageWorkbookPeerTest : public ::testing::Test {
protected:
    PackageWorkbookPeerTest() { std::filesystem::create_directories(Dir); }
    ~PackageWorkbookPeerTest() override { std::filesystem::remove_all(Dir); }
    // Runs a script with the directory as `sys.argv[1]`. A failed Python assert exits with a
    // non-zero status, which fails the test here; `2>&1` puts the traceback into the output shown
    // with it. The check is an EXPECT, so the test goes on afterwards.
    std::string Python(const std::string& script) {
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the script before the interpreter opens it.
        std::ofstream(Dir / "script.py") << script;
        int status = -1;
        std::string output = RunCommand(
            "/usr/bin/python3 '" + (Dir / "script.py").string() + "' '" + Dir.string() + "' 2>&1", status);
        EXPECT_EQ(status, 0) << output;
        return output;
    }
    // A file that is missing gives no bytes rather than a failure of its own, so it shows only in
    // the loader's result.
    LoadingResult Read(const std::string& name) {
        std::ifstream in(Dir / name, std::ios::binary);
        // Without the extra parentheses around the first iterator this would declare a function.
        const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                              std::istreambuf_iterator<char>());
        return ExcelLoader().Load(bytes);
    }
    // Members are initialized before the constructor's body runs, so the path is set when the
    // directory is created.
    std::filesystem::path Dir =
        std::filesystem::temp_directory_path() / ("qzr_package_workbook_" + std::to_string(::getpid()));
};

TEST_F(PackageWorkbookPeerTest, OpenpyxlReadsTheWrittenRows) {
    PackageFolder root("Packages");
    PackageFolder& area = PackageFolder::Create("Area 1", root);
    PackageFolder::Create("Empty", root);
    PackageDefinition& pumps = PackageDefinition::Create("Cooling Pumps", area);
    pumps.AddCondition(std::make_unique<AttributeCondition>(
        ConsolidationMode::Base, AttributeConditionComparison::Equals, "Service", "Cooling Water"));
    math::BoundsD box;
    box.SetMinMax({0, 0, 0}, {10, 10, 5});
    pumps.AddCondition(
        std::make_unique<VolumeCondition>(ConsolidationMode::And, VolumeConditionMode::Includes, box));
    // The first condition of the group is Base and its row has no mode word; the second gives "Or"
    // in front of "Attribute".
    ConditionList group;
    group.push_back(std::make_unique<AttributeCondition>(
        ConsolidationMode::Base, AttributeConditionComparison::Equals, "Kind", "Pump"));
    group.push_back(std::make_unique<AttributeCondition>(
        ConsolidationMode::Or, AttributeConditionComparison::Equals, "Kind", "Fan"));
    pumps.AddCondition(std::make_unique<GroupCondition>(ConsolidationMode::Or, std::move(group)));
    // A package directly in the root has a path of one part, "Top", and comes after the package in
    // "Area 1".
    PackageDefinition::Create("Top", root)
        .AddCondition(std::make_unique<AttributeCondition>(
            ConsolidationMode::Base, AttributeConditionComparison::NotLike, "Tag", "P-1?"));
    const SavingResult saved = ExcelSaver().Save(root, (Dir / "out.xlsx").string());
    ASSERT_FALSE(saved.HasErrors()) << saved.ErrorsToString(-1);
    // The script drops empty cells before comparing, so the list says nothing about columns; the
    // last assert does, by requiring that the row of a Base condition leaves column A empty. The
    // `[]` is the blank row between two packages. Only as many rows as `want` has are compared.
    Python(R"(import openpyxl, sys
wb = openpyxl.load_workbook(sys.argv[1] + '/out.xlsx')
assert wb.sheetnames == ['Packages'], wb.sheetnames
rows = [[c for c in r] for r in wb['Packages'].iter_rows(values_only=True)]
rows = [[c for c in r if c is not None] for r in rows]
want = [['Package', 'Area 1/Cooling Pumps'], ['Attribute', 'Service', '==', 'Cooling Water'],
        ['And', 'Volume', 'Includes', 0, 0, 0, 10, 10, 5], ['Or', 'Group'], ['Attribute', 'Kind', '==', 'Pump'],
        ['Or', 'Attribute', 'Kind', '==', 'Fan'], ['End', 'Group'], [],
        ['Package', 'Top'], ['Attribute', 'Tag', 'Not Like', 'P-1?']]
assert rows[:len(want)] == want, rows
assert wb['Packages'].cell(2, 1).value is None
)");
    // Read back: the same packages and conditions; the empty folder is not recreated.
    LoadingResult back = Read("out.xlsx");
    ASSERT_TRUE(back.HasContent()) << back.ErrorsToString(-1);
    const auto packages = back.RootFolder->AllPackages();
    ASSERT_EQ(packages.size(), 2U);
    EXPECT_EQ(packages[0]->Path(), (std::vector<std::string>{"Area 1", "Cooling Pumps"}));
    // The conditions are compared through their rows, which covers the modes, the box and the
    // nested group at once.
    EXPECT_EQ(packages[0]->AllConditionRows(), pumps.AllConditionRows());
    EXPECT_EQ(back.RootFolder->ChildFolders().size(), 1U);
}

// Row numbers in the messages count from 1 on the sheet "qzr"; the text on "Notes" gives no
// message.
TEST_F(PackageWorkbookPeerTest, AHandMadeWorkbookIsReadWithItsMessages) {
    Python(R"(import openpyxl, sys
# A text that starts with "=" would be a formula to openpyxl; the comparisons here avoid it.
wb = openpyxl.Workbook()
wb.active.title = 'Notes'
wb.active['A1'] = 'nothing here'
s = wb.create_sheet('qzr')
for r in [[None, 'package', 'Area 1/Pumps'], [None, None, 'attribute', 'Type', 'like', 'P*'],
          [None, ' AND NOT ', 'Attribute', 'Tag', 'Like', 'P-2'],
          ['Package', 'AREA 1/Fans'], ['', 'Volume', 'Overlaps', 0, 0, 0, 1, 1, 'x'],
          ['Package', 'Area 1/pumps'], ['', 'Attribute', 'a', 'Like', 5],
          ['Package', 'Area 1//X'], ['', 'Attribute', 'a', 'Like', 'b'],
          ['Package', 'Empty'],
          ['Package', 'Unclosed'], ['', 'Group'], ['', 'Attribute', 'a', 'Like', 'b'],
          ['Package', 'Wrong end'], ['', 'Group'], ['', 'Attribute', 'a', 'Like', 'b'], ['End', 'SorviVolume']]:
    s.append(r)
wb.save(sys.argv[1] + '/in.xlsx')
open(sys.argv[1] + '/bad.xlsx', 'w').write('not a workbook')
)");
    LoadingResult read = Read("in.xlsx");
    std::vector<std::string> messages;
    for (const auto& e : read.Errors) {
        messages.push_back(e.ToString());
    }
    // Parameters count from the cell after "Volume": "Overlaps" is 1, the six box values are 2 to
    // 7, so 'x' is parameter 7. Rows 7 and 9 give no message, as their package rows were already
    // refused. An "End" that doesn't match is reported at its own row, 17, and the group opened at
    // row 15 isn't reported as well.
    EXPECT_EQ(messages,
              (std::vector<std::string>{
                  "[5]: Parameter 7 must be a number", "[6]: Package 'pumps' aready exists",
                  "[8]: Package name path parts must not be empty",
                  "[10]: Package 'Empty' needs at least one condition.", "[12]: Unclosed condition 'Group'",
                  "[17]: Couldn't find a matching opening condition for 'SorviVolume'"}));
    // The folder is found again whatever its case; the faulty volume row still makes its package, but a
    // result with errors is never applied.
    ASSERT_EQ(read.RootFolder->ChildFolders().size(), 1U);
    const PackageFolder& area = *read.RootFolder->ChildFolders()[0];
    // "Pumps" and "Fans"; neither the second "pumps" nor the path with the empty part adds a
    // package.
    ASSERT_EQ(area.PackageDefinitions().size(), 2U);
    const PackageDefinition& pumps = *area.PackageDefinitions()[0];
    // Still two: the condition under the refused "pumps" row is not added to the first package of
    // that name.
    ASSERT_EQ(pumps.Conditions.size(), 2U);
    // Read from " AND NOT ", so neither the spaces around a mode nor its case matter.
    EXPECT_EQ(pumps.Conditions[1]->GetConsolidationMode(), ConsolidationMode::AndNot);
    EXPECT_EQ(dynamic_cast<const AttributeCondition&>(*pumps.Conditions[0]).CompareOperation,
              AttributeConditionComparison::Like);

    LoadingResult bad = Read("bad.xlsx");
    ASSERT_EQ(bad.Errors.size(), 1U);
    EXPECT_EQ(bad.Errors[0].ToString(), "[0]: Loading Excel file failed!");
    EXPECT_EQ(bad.RootFolder, nullptr);
}

}  // namespace
}  // namespace qzr::packages
