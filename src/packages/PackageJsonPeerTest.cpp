// The package JSON file as Python's own json module reads and writes it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "packages/PackageJson.h"
#include "testing/base/RunCommand.h"

namespace qzr::packages {
namespace {

using qzr::testing::RunCommand;

// Takes one package tree through a foreign JSON implementation and back. JsonSaver writes the
// tree, a Python script checks the parsed values and member order, appends a third condition and
// dumps the result in its own layout, and JsonLoader reads that dump. The steps depend on each
// other through files in one temporary folder, so the script's exit status is asserted before its
// output is opened.
TEST(PackageJsonPeerTest, PythonReadsTheWrittenFileAndItsOwnTextIsRead) {
    const auto dir =
        std::filesystem::temp_directory_path() / ("qzr_package_json_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    PackageFolder root("Packages");
    PackageFolder& area = PackageFolder::Create("Área 1", root);
    PackageDefinition& p = PackageDefinition::Create("Cooling Pumps", area);
    // The quote, tab and backslash each need a JSON escape. As a Base condition it is written
    // without a Consolidation member, which the script's exact comparison confirms.
    p.AddCondition(std::make_unique<AttributeCondition>(
        ConsolidationMode::Base, AttributeConditionComparison::Equals, "Service", "Cooling \"water\"\t\\"));
    math::BoundsD box;
    // These fractions are exact in binary, so the script can compare with ==. The last one has
    // twelve significant digits and would come back changed from a writer that rounds to six.
    box.SetMinMax({-1.25, 0, 0.5}, {10, 10, 123456789.125});
    p.AddCondition(
        std::make_unique<VolumeCondition>(ConsolidationMode::And, VolumeConditionMode::Includes, box));
    { std::ofstream(dir / "out.json", std::ios::binary) << JsonSaver().CreateJsonString(&root); }
    // The temporary stream closes at the end of this statement, so the script is complete on disk
    // before it is run.
    std::ofstream(dir / "check.py") << R"(import json, sys
d = json.load(open(sys.argv[1] + '/out.json', encoding='utf-8'))
c = d['SubFolders']['Área 1']['Packages']['Cooling Pumps']['Conditions']
assert list(d.keys()) == ['SubFolders'], d.keys()
assert c[0] == {'Type': 'Attribute', 'Parameters': ['Service', '==', 'Cooling "water"\t\\']}, c[0]
assert list(c[1].keys()) == ['Type', 'Consolidation', 'Parameters'], c[1]
assert c[1]['Parameters'] == ['Includes', -1.25, 0.0, 0.5, 10.0, 10.0, 123456789.125], c[1]
# Python's own text, with indentation and an integer radius, for the reader.
c.append({'Type': 'SorviVolume', 'Consolidation': 'Or', 'Parameters': [2],
          'SubConditions': [{'Type': 'Attribute', 'Parameters': ['Kind', 'Not Like', 'P?']}]})
json.dump(d, open(sys.argv[1] + '/in.json', 'w', encoding='utf-8'), indent=4, ensure_ascii=True)
print('ok')
)";
    int status = -1;
    const std::string output = RunCommand(
        "/usr/bin/python3 '" + (dir / "check.py").string() + "' '" + dir.string() + "' 2>&1", status);
    ASSERT_EQ(status, 0) << output;
    std::stringstream text;
    text << std::ifstream(dir / "in.json", std::ios::binary).rdbuf();
    LoadingResult back = JsonLoader().ParseRawJson(text.str());
    ASSERT_TRUE(back.HasContent()) << back.ErrorsToString(-1);
    const auto packages = back.RootFolder->AllPackages();
    ASSERT_EQ(packages.size(), 1U);
    EXPECT_EQ(packages[0]->Path(), (std::vector<std::string>{"Área 1", "Cooling Pumps"}));
    ASSERT_EQ(packages[0]->Conditions.size(), 3U);
    // Index 2 is the condition the script appended; its radius was written as the integer 2.
    const auto& near = dynamic_cast<const SorviVolumeCondition&>(*packages[0]->Conditions[2]);
    EXPECT_DOUBLE_EQ(near.Radius, 2.0);
    EXPECT_EQ(packages[0]->AllConditionRows()[0], p.AllConditionRows()[0]);
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace qzr::packages
