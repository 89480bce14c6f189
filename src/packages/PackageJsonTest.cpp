// The package JSON file: what the reader reports for faulty texts, and a written tree read back.
#include "packages/PackageJson.h"

#include <gtest/gtest.h>

#include "base/Errors.h"

namespace qzr::packages {
namespace {

// Checks the reader and writer from three sides: faulty texts must give exact messages and no
// content, loosely written texts must still decode, and a tree built in memory must survive
// writing and reading. Each test reads through ParseRawJson, and the last one also copies a single
// package with PackageFromJson. Messages flattens a result's errors to their text form, so a line
// number of -1 shows up as the prefix "[-1]: ", and Package wraps bare condition objects in the
// smallest file that holds one package.
std::vector<std::string> Messages(const LoadingResult& result) {
    std::vector<std::string> texts;
    for (const auto& e : result.Errors) {
        texts.push_back(e.ToString());
    }
    return texts;
}

// The argument is pasted unescaped between the array brackets, so it must be valid JSON itself,
// with a comma between conditions. An empty argument gives "Conditions":[], which the reader
// refuses.
std::string Package(const std::string& conditions) {
    return R"({"Packages":{"P":{"Conditions":[)" + conditions + "]}}}";
}

TEST(PackageJsonTest, FaultyTextsGiveTheirMessagesAndNoPackage) {
    const std::string attribute = R"({"Type":"Attribute","Parameters":["Kind","==","Pump"]})";
    // Expected is the complete list in order, so an extra message fails a case just as a missing
    // one does. An empty list means the text is read without complaint and yet gives no content.
    struct Case {
        std::string Text;
        std::vector<std::string> Expected;
    };
    // The 500 nested arrays are well-formed JSON but exceed MaxDepth (200), so they get the same
    // message as broken text. Parameter numbers in the messages count from 1: the string "0" after
    // "Includes" is parameter 2. A Volume needs 7 parameters, the mode and two corners of three
    // numbers, so "Includes",0,0,0,1,1 is reported as 6.
    const std::vector<Case> cases{
        {"", {"[-1]: Not a valid JSON file"}},
        {"{\"Packages\":", {"[-1]: Not a valid JSON file"}},
        {std::string(500, '[') + std::string(500, ']'), {"[-1]: Not a valid JSON file"}},
        {"[]", {"[-1]: Expected a dictionary but got 'array'"}},
        {R"({"Folders":{}})", {"[-1]: Unknown dictionary key (F1) 'Folders'"}},
        {R"({"Packages":{"P":{"Conditions":[]}}})", {"[-1]: Package 'P' needs at least one condition."}},
        {R"({"Packages":{"P":{}}})", {}},
        {R"({"Packages":{"P":{"Condition":[],"Conditions":[)" + attribute + "]}}}",
         {"[-1]: Unknown dictionary key (P1) 'Condition'"}},
        {Package(attribute + "," + attribute),
         {"[-1]: The second and following conditions of package or sub condition must have a consolidation "
          "mode"}},
        {Package(R"({"Type":"Attribute","Consolidation":"And","Parameters":["a","==","b"]})"),
         {"[-1]: The first condition of a package or sub condition must have an empty consolidation "
          "command"}},
        {Package(R"({"Type":"Volume","Parameters":["Includes",0,0,0,1,1]})"),
         {"[-1]: Condition 'Volume' must have 7 parameters. Found 6"}},
        {Package(R"({"Type":"Volume","Parameters":["Includes","0",0,0,1,1,1]})"),
         {"[-1]: Parameter 2 must be a number"}},
        {Package(R"({"Type":"Group","SubConditions":[]})"),
         {"[-1]: A group condition needs at least one subcondition"}},
        {Package(R"({"Type":"Attribute","Parameters":["a","~","b"]})"),
         {"[-1]: Unknown attribute condition comparision '~'"}},
        {Package(R"({"Type":"Attribute","Consolidation":"","Parameters":["a","==","b"]})"),
         {"[-1]: Unknown consolidation command '"}},
        {Package(R"({"Type":"Box"})"), {"[-1]: Unknown condition type 'Box'"}},
        {Package(R"({"Parameters":[]})"), {"[-1]: Unhandled condition type 'Unknown'"}},
        {Package(R"({"Type":"Attribute","Parameters":[null,"==","b"]})"),
         {"[-1]: Parameter 1 must have a value"}},
    };
    // RootFolder is set even when reading failed, so callers have to ask HasContent rather than
    // test the pointer. That check is an ASSERT because the next line dereferences it, and a
    // failure there ends the whole test, not just this case. Only the first 80 characters of the
    // text are printed, which keeps the 1000-character nested case readable.
    for (const auto& c : cases) {
        LoadingResult result = JsonLoader().ParseRawJson(c.Text);
        EXPECT_EQ(Messages(result), c.Expected) << c.Text.substr(0, 80);
        ASSERT_NE(result.RootFolder, nullptr);
        EXPECT_EQ(result.RootFolder->Name(), "Packages");
        EXPECT_FALSE(result.HasContent());
    }
}

TEST(PackageJsonTest, LenientTextsAreRead) {
    // Type texts ignore case and surrounding blanks; an attribute condition's sub conditions are ignored;
    // an integer corner is a number.
    LoadingResult result = JsonLoader().ParseRawJson(Package(
        R"({"Type":"  attribute ","Parameters":["Kind","like","P*"],"SubConditions":[{"Type":"Group"}]},)"
        R"({"Type":"Volume","Consolidation":"and not","Parameters":["Overlaps",0,0,0,10,10,5.5]})"));
    ASSERT_TRUE(result.HasContent()) << result.ErrorsToString(-1);
    // The pointer belongs to the folder tree inside result and is valid only while result lives.
    // Indexing is allowed because HasContent was asserted just before.
    const PackageDefinition* p = result.RootFolder->PackageDefinitions()[0];
    ASSERT_EQ(p->Conditions.size(), 2U);
    // A cast to a reference throws std::bad_cast when the condition was decoded as another type,
    // so the cast is itself a check.
    const auto& attribute = dynamic_cast<const AttributeCondition&>(*p->Conditions[0]);
    EXPECT_EQ(attribute.CompareOperation, AttributeConditionComparison::Like);
    const auto& volume = dynamic_cast<const VolumeCondition&>(*p->Conditions[1]);
    EXPECT_EQ(volume.GetConsolidationMode(), ConsolidationMode::AndNot);
    // The corners follow the mode as minimum X, Y, Z and then maximum X, Y, Z, so 10,10,5.5 is the
    // maximum corner.
    EXPECT_DOUBLE_EQ(volume.Volume.Max().X, 10.0);
    EXPECT_DOUBLE_EQ(volume.Volume.Max().Z, 5.5);
}

TEST(PackageJsonTest, AWrittenTreeReadsBackTheSame) {
    PackageFolder root("Packages");
    PackageFolder& area = PackageFolder::Create("Area 1", root);
    // A folder without packages adds nothing to the count of three checked further down.
    PackageFolder::Create("Empty", root);
    PackageDefinition& pumps = PackageDefinition::Create("Cooling Pumps", area);
    pumps.AddCondition(std::make_unique<AttributeCondition>(
        ConsolidationMode::Base, AttributeConditionComparison::Equals, "Service", "Cooling \"Water\""));
    math::BoundsD box;
    box.SetMinMax({0, 0, 0}, {10, 10, 5});
    pumps.AddCondition(
        std::make_unique<VolumeCondition>(ConsolidationMode::And, VolumeConditionMode::Includes, box));
    // A sub condition list follows the same rule as a package's own list: its first entry is Base
    // and is written without a consolidation, otherwise the reader would refuse it.
    ConditionList near;
    near.push_back(std::make_unique<AttributeCondition>(
        ConsolidationMode::Base, AttributeConditionComparison::Equals, "Kind", "Pump"));
    // The list holds unique_ptrs, so it can only be moved; the new condition owns the sub
    // conditions from here on.
    pumps.AddCondition(std::make_unique<SorviVolumeCondition>(ConsolidationMode::Or, 2.5, std::move(near)));
    // Two packages of one name are both kept.
    PackageDefinition::Create("Twin", root)
        .AddCondition(std::make_unique<AttributeCondition>(ConsolidationMode::Base,
                                                           AttributeConditionComparison::Like, "a", "1"));
    // Both packages become members with the same key in one JSON object. A reader that kept one
    // value per key would lose the first, and the count of three below would fall to two.
    PackageDefinition::Create("Twin", root)
        .AddCondition(std::make_unique<AttributeCondition>(ConsolidationMode::Base,
                                                           AttributeConditionComparison::NotLike, "a", "2"));

    const std::string text = JsonSaver().CreateJsonString(&root);
    // The 24 characters reach just into the first package's "Conditions" key. They show that the
    // top folder's own packages are written ahead of its sub folders, although Area 1 was created
    // first.
    EXPECT_EQ(text.substr(0, 24), R"({"Packages":{"Twin":{"Co)");
    EXPECT_NE(
        text.find(
            R"({"Type":"Volume","Consolidation":"And","Parameters":["Includes",0.0,0.0,0.0,10.0,10.0,5.0]})"),
        std::string::npos)
        << text;
    // The written form is compact, on a single line.
    EXPECT_EQ(text.find('\n'), std::string::npos);
    LoadingResult back = JsonLoader().ParseRawJson(text);
    ASSERT_TRUE(back.HasContent()) << back.ErrorsToString(-1);
    // Writing the read tree again and comparing the texts covers member order, number format and
    // both twins in one step.
    EXPECT_EQ(JsonSaver().CreateJsonString(back.RootFolder), text);
    ASSERT_EQ(back.RootFolder->AllPackages().size(), 3U);
    // AllPackages lists the packages of sub folders before the folder's own, the reverse of the
    // written order, so index 0 is the one in Area 1. Its path leaves out the top folder's name.
    const PackageDefinition* read = back.RootFolder->AllPackages()[0];
    EXPECT_EQ(read->Path(), (std::vector<std::string>{"Area 1", "Cooling Pumps"}));
    EXPECT_EQ(read->AllConditionRows(), pumps.AllConditionRows());

    // A single package, copied into a folder.
    const std::string one = JsonSaver().CreateJsonString(&pumps);
    // rfind with position 0 can only match at the start, so this is a prefix test. The package is
    // written directly under the top folder, without Area 1.
    EXPECT_EQ(one.rfind(R"({"Packages":{"Cooling Pumps":)", 0), 0U);
    PackageFolder temp("Temp");
    // The package is read straight into temp, which the caller keeps; RootFolder merely points at
    // it, so temp has to outlive any use of the result.
    LoadingResult copy = JsonLoader().PackageFromJson(one, temp);
    ASSERT_TRUE(copy.HasContent());
    EXPECT_EQ(copy.RootFolder, &temp);
    EXPECT_EQ(temp.PackageDefinitions()[0]->Name(), "Cooling Pumps");
    EXPECT_THROW(JsonSaver().CreateJsonString(nullptr), base::ArgumentError);
}

}  // namespace
}  // namespace qzr::packages
