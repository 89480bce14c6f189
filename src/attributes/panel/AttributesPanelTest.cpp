// Which links the attributes panel opens and how its rows are made from loaded values.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "attributes/panel/AttributeHandler.h"
#include "attributes/panel/AttributesViewController.h"
#include "attributes/panel/LinkHandler.h"

namespace qzr::attributes {
namespace {

using model::elements::ElementIdentifier;
using model::elements::ElementSource;

TEST(LinkHandlerTest, OnlyWebAddressesAndThePackagesOwnDocumentsOpen) {
    const std::string folder = (std::filesystem::temp_directory_path() / "qzr-package").string();
    struct Case {
        std::string link;
        std::string root;
        std::string opens;  // empty: refused
    };
    const std::vector<Case> cases = {
        {"https://example.com/a?b=1", folder, "https://example.com/a?b=1"},
        {"HTTP://example.com/", folder, "HTTP://example.com/"},
        {"  https://example.com/x  ", folder, "https://example.com/x"},
        {"www.example.com/doc", folder, "https://www.example.com/doc"},
        {"Documents/P-101.pdf", folder, "file://" + folder + "/Documents/P-101.pdf"},
        {"PDF:Documents/P-101.pdf", folder, "file://" + folder + "/Documents/P-101.pdf"},
        {"Documents\\P-101.pdf", "https://models.example.com/plant/",
         "https://models.example.com/plant/Documents/P-101.pdf"},
        {"Documents/Data sheet.pdf", "https://models.example.com/plant",
         "https://models.example.com/plant/Documents/Data%20sheet.pdf"},
        {folder + "/Documents/P-101.pdf", folder, "file://" + folder + "/Documents/P-101.pdf"},
        // Everything that leaves the web and the package.
        {"file:///etc/passwd", folder, ""},
        {"FILE://server/share/x", folder, ""},
        {"telnet://plant-controller", folder, ""},
        {"\\\\server\\share\\secret.xlsx", folder, ""},
        {"//server/share/secret.xlsx", folder, ""},
        {"qzrapi:ResetView", folder, ""},
        {"ftp://example.com/x", folder, ""},
        {"javascript:alert(1)", folder, ""},
        {"C:\\Windows\\system32\\calc.exe", folder, ""},
        {"../outside.pdf", folder, ""},
        {"PDF:../../etc/passwd", folder, ""},
        {"/etc/passwd", folder, ""},
        {folder + "/../other/x.pdf", folder, ""},
        {"/etc/passwd", "https://models.example.com/", ""},
        {"https://", folder, ""},
        {"https://example.com/\nx", folder, ""},
        {"", folder, ""},
    };
    for (const auto& c : cases) {
        const LinkTarget target = LinkHandler::Resolve(c.link, c.root);
        EXPECT_EQ(target.Url, c.opens) << c.link;
        EXPECT_EQ(target.Allowed(), !c.opens.empty()) << c.link << ": " << target.Refusal;
    }
}

class Recorder final : public IUrlOpener {
public:
    bool OpenUrl(const std::string& url) override {
        Opened.push_back(url);
        return Answer;
    }
    std::vector<std::string> Opened;
    bool Answer = true;
};

TEST(LinkHandlerTest, ARefusedOrUnopenedLinkIsReportedAndNeverReachesTheDesktop) {
    Recorder opener;
    std::vector<std::string> reports;
    const auto report = [&](const std::string& text) { reports.push_back(text); };
    EXPECT_FALSE(LinkHandler::ExecuteUrl("file:///etc/passwd", "/tmp", opener, report));
    EXPECT_TRUE(opener.Opened.empty());
    ASSERT_EQ(reports.size(), 1U);
    EXPECT_NE(reports[0].find("file:///etc/passwd"), std::string::npos) << reports[0];
    opener.Answer = false;
    EXPECT_FALSE(LinkHandler::ExecuteUrl("https://example.com", "/tmp", opener, report));
    ASSERT_EQ(reports.size(), 2U);
    EXPECT_NE(reports[1].find("No program could open the link https://example.com"), std::string::npos);
}

TEST(LinkHandlerTest, PlaceholdersAreFilledEncodedForTheWebAndNeverWithAPathThatLeaves) {
    const std::vector<std::string> names{"Tag", "Area", "Empty"};
    const std::vector<std::optional<std::string>> values{"A B/1", "../../etc", std::nullopt};
    EXPECT_EQ(LinkHandler::ReplaceWildcards("https://x.example/q?tag=%TAG%&e=%empty%", names, values),
              "https://x.example/q?tag=A%20B%2F1&e=");
    EXPECT_EQ(LinkHandler::ReplaceWildcards("https://x.example/%25tag%25", names, values),
              "https://x.example/A%20B%2F1");
    // In a document path a value with separators or ".." stays out, and the unfilled link is refused.
    const std::string path = LinkHandler::ReplaceWildcards("Documents/%Area%.pdf", names, values);
    EXPECT_EQ(path, "Documents/%Area%.pdf");
    EXPECT_EQ(LinkHandler::ReplaceWildcards("Documents/%Empty%x.pdf", names, values), "Documents/x.pdf");
}

TEST(LinkHandlerTest, ValuesWithAKnownSchemeOrANetworkPathAreLinks) {
    EXPECT_TRUE(LinkHandler::IsUrl(std::string("https://a")));
    EXPECT_TRUE(LinkHandler::IsUrl(std::string("Mailto:ann@example.com")));
    EXPECT_TRUE(LinkHandler::IsUrl(std::string("file:///x")));
    EXPECT_TRUE(LinkHandler::IsUrl(std::string("\\\\server\\share")));
    EXPECT_FALSE(LinkHandler::IsUrl(std::nullopt));
    EXPECT_FALSE(LinkHandler::IsUrl(std::string("P-101")));
    EXPECT_FALSE(LinkHandler::IsUrl(std::string("\\\\")));
}

TEST(AttributeHandlerTest, NamesSplitAtTheirFirstSlashUnlessThePartBeforeIsBlank) {
    const auto a = AttributeHandler::SplitAttributeIntoCategory("Process/Medium/Phase");
    EXPECT_EQ(a.Category, "Process");
    EXPECT_EQ(a.DisplayName, "Medium/Phase");
    EXPECT_EQ(AttributeHandler::SplitAttributeIntoCategory(" /x").Category, "");
    EXPECT_EQ(AttributeHandler::SplitAttributeIntoCategory(" /x").DisplayName, " /x");
    EXPECT_EQ(AttributeHandler::SplitAttributeIntoCategory("Tag").DisplayName, "Tag");
}

TEST(AttributeHandlerTest, RowsShowPriorityKeysFirstSharedValuesOnlyAndCategoriesOfTwoOrMore) {
    ChangeableAttributeMasterRepositoryManager changeable;
    AttributeKeyRepository keys(AttributeSource::Default, changeable[AttributeSource::Default]);
    keys.SetAvailableAttributes({"type", "Tag", "Process/Medium", "Process/Process_Pressure", "Size/Nominal",
                                 "Area", "Empty", "Remark"});
    keys.SetPriorityAttributes({"Tag", "Tag"});
    const ElementIdentifier a(1, ElementSource::ThreeD);
    const ElementIdentifier b(2, ElementSource::ThreeD);
    LookupResult one;
    one[a] = AttributeValues{{"Tag", "P-101"},
                             {"type", "Pump"},
                             {"Process/Medium", "Water"},
                             {"Process/Process_Pressure", "6 bar"},
                             {"Size/Nominal", "DN50"},
                             {"Area", "North"},
                             {"Empty", ""},
                             {"Remark", "<b>x</b>"},
                             {"Unknown key", "skipped"}};
    const auto rows = AttributeHandler::ProcessAttributes(one, keys, false);
    std::vector<std::string> shown;
    for (const auto& row : rows) {
        shown.push_back(row.Category + "|" + row.DisplayName + "=" + row.Value.value_or("-"));
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"Process|Medium=Water", "Process|Pressure=6 bar", "|Tag=P-101",
                                               "|Area=North", "|Remark=<b>x</b>", "|Size/Nominal=DN50",
                                               "|type=Pump"}));
    // With empty values shown.
    EXPECT_EQ(AttributeHandler::ProcessAttributes(one, keys, true).size(), rows.size() + 1);

    // Two elements: only what both carry alike (ignoring case) is listed.
    LookupResult two = one;
    two[b] = AttributeValues{{"Tag", "P-102"}, {"type", "PUMP"}, {"Area", "North"}, {"Remark", "<b>y</b>"}};
    shown.clear();
    for (const auto& row : AttributeHandler::ProcessAttributes(two, keys, false)) {
        shown.push_back(row.Category + "|" + row.DisplayName + "=" + row.Value.value_or("-"));
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"Process|Medium=Water", "Process|Pressure=6 bar",
                                               "|Area=North", "|Size/Nominal=DN50", "|type=Pump"}));
    EXPECT_TRUE(AttributeHandler::ProcessAttributes({}, keys, false).empty());
}

TEST(AttributesViewControllerTest, MoreThanAThousandOrNoSelectedObjectsOnlyShowTheirCount) {
    AttributesViewController controller(AttributeSource::Default, false);
    int changes = 0;
    controller.ViewChanged.Subscribe([&] { ++changes; });
    EXPECT_EQ(controller.Content().Message, "0 objects selected");
    std::vector<ElementIdentifier> many;
    for (int i = 0; i < 1001; ++i) {
        many.emplace_back(i, ElementSource::ThreeD);
    }
    controller.OnSelectionChanged(many);
    EXPECT_EQ(controller.Content().Message, "1001 objects selected");
    EXPECT_FALSE(controller.IsLoading());
    EXPECT_TRUE(controller.Content().Rows.empty());
    EXPECT_TRUE(controller.CurrentlySelectedObjects().empty());
    controller.OnSelectionChanged({});
    EXPECT_EQ(controller.Content().Message, "0 objects selected");
    EXPECT_EQ(changes, 2);
}

}  // namespace
}  // namespace qzr::attributes
