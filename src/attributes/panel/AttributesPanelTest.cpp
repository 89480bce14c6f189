// Which links the attributes panel opens and how its rows are made from loaded values.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "attributes/panel/AttributeHandler.h"
#include "attributes/panel/AttributesViewController.h"
#include "attributes/panel/CommandLinkHandler.h"
#include "attributes/panel/DrawingHandler.h"
#include "attributes/panel/LinkHandler.h"
#include "core/messages/Lifetime.h"
#include "core/messages/MessageManager.h"
#include "core/services/InstanceLocator.h"
#include "interaction/selection/Selection.h"

namespace qzr::attributes {
namespace {

using model::elements::ElementIdentifier;
using model::elements::ElementSource;

// Drives LinkHandler::Resolve from a table: a link and the package root go in, and the exact URL
// to open comes out. The root may be a folder or a web address, and a relative link is joined to
// either. The two web roots differ in their trailing slash, yet the result has a single slash at
// the join in both rows.
TEST(LinkHandlerTest, OnlyWebAddressesAndThePackagesOwnDocumentsOpen) {
    // Nothing is created under this path, so the accepted rows compare text only and do not depend
    // on a document being there.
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
    // Url and Allowed() must agree: a refused target carries an empty Url as well. Code that reads
    // Url without asking Allowed() first therefore gets nothing it could open. The refusal text
    // goes into the failure message to show which rule took effect.
    for (const auto& c : cases) {
        const LinkTarget target = LinkHandler::Resolve(c.link, c.root);
        EXPECT_EQ(target.Url, c.opens) << c.link;
        EXPECT_EQ(target.Allowed(), !c.opens.empty()) << c.link << ": " << target.Refusal;
    }
}

// Takes the place of the desktop. The URL is recorded before the answer is given, so an attempt
// that fails still shows up in Opened.
class Recorder final : public IUrlOpener {
public:
    bool OpenUrl(const std::string& url) override {
        Opened.push_back(url);
        return Answer;
    }
    std::vector<std::string> Opened;
    // Set to false, it plays a desktop that has no program for the link.
    bool Answer = true;
};

// ExecuteUrl can fail in two places: when the link is resolved, before the opener is called, and
// when the opener returns false. Both must return false and add exactly one report, which is why
// the count is checked after each call and not only at the end.
TEST(LinkHandlerTest, ARefusedOrUnopenedLinkIsReportedAndNeverReachesTheDesktop) {
    Recorder opener;
    std::vector<std::string> reports;
    const auto report = [&](const std::string& text) { reports.push_back(text); };
    EXPECT_FALSE(LinkHandler::ExecuteUrl("file:///etc/passwd", "/tmp", opener, {}, report));
    EXPECT_TRUE(opener.Opened.empty());
    // ASSERT rather than EXPECT, because the next line indexes the list.
    ASSERT_EQ(reports.size(), 1U);
    EXPECT_NE(reports[0].find("file:///etc/passwd"), std::string::npos) << reports[0];
    // From here the link itself is acceptable and only the opener fails, so the second report has
    // to carry the other message, with the link in it.
    opener.Answer = false;
    EXPECT_FALSE(LinkHandler::ExecuteUrl("https://example.com", "/tmp", opener, {}, report));
    ASSERT_EQ(reports.size(), 2U);
    EXPECT_NE(reports[1].find("No program could open the link https://example.com"), std::string::npos);
}

// A link to a PDF of the package goes to the program's own viewer while there is one; web addresses,
// other documents and a viewer that cannot take it go to the desktop.
TEST(LinkHandlerTest, APdfOfThePackageOpensInTheProgramsViewer) {
    // Records first and answers second, like Recorder. A link this viewer declines therefore
    // appears in its own list and, after the fallback, in the opener's list too.
    struct Viewer final : IPdfLinkViewer {
        bool OpenPdfLink(const std::string& url) override {
            Opened.push_back(url);
            return Answer;
        }
        std::vector<std::string> Opened;
        bool Answer = true;
    } viewer;
    Recorder opener;
    // The getter captures this pointer by reference, so assigning it later changes what the same
    // services object returns. ExecuteUrl has to ask at each call; a viewer remembered from the
    // first call would still be null.
    IPdfLinkViewer* shown = nullptr;
    LinkServices services;
    services.PdfViewer = [&shown] { return shown; };
    // The report argument is null throughout this test, so ExecuteUrl has to manage without one,
    // including for the refused link at the end.
    EXPECT_TRUE(LinkHandler::ExecuteUrl("docs/DS-100.pdf", "/plant", opener, services, nullptr));
    EXPECT_EQ(opener.Opened.size(), 1U) << "no viewer is there yet";
    shown = &viewer;
    // The extension is matched without regard to case: ".PDF" goes to the viewer, and the spelling
    // is kept in the URL.
    EXPECT_TRUE(LinkHandler::ExecuteUrl("docs/DS-100.PDF", "/plant", opener, services, nullptr));
    EXPECT_TRUE(
        LinkHandler::ExecuteUrl("https://example.com/sheet.pdf", "/plant", opener, services, nullptr));
    EXPECT_TRUE(LinkHandler::ExecuteUrl("docs/notes.txt", "/plant", opener, services, nullptr));
    // A viewer that declines is no failure of the link: the call goes on to the desktop and
    // returns true because the opener accepts.
    viewer.Answer = false;
    EXPECT_TRUE(LinkHandler::ExecuteUrl("pdf:docs/P-1.pdf", "/plant", opener, services, nullptr));
    // A refused link reaches neither.
    EXPECT_FALSE(LinkHandler::ExecuteUrl("../secret.pdf", "/plant", opener, services, nullptr));
    // Six calls are made. The viewer sees two: DS-100.PDF, which it takes, and P-1.pdf, which it
    // declines. The opener sees four: the PDF clicked before a viewer was there, the web PDF, the
    // text file and the declined P-1.pdf. The refused link is in neither list.
    EXPECT_EQ(viewer.Opened,
              (std::vector<std::string>{"file:///plant/docs/DS-100.PDF", "file:///plant/docs/P-1.pdf"}));
    EXPECT_EQ(opener.Opened,
              (std::vector<std::string>{"file:///plant/docs/DS-100.pdf", "https://example.com/sheet.pdf",
                                        "file:///plant/docs/notes.txt", "file:///plant/docs/P-1.pdf"}));
}

// Names and values are parallel lists matched by position, so "Tag" belongs to "A B/1" and "Empty"
// to the missing value. How a value is written in depends on the link around it: encoded in a web
// address, checked as a piece of path in a document link.
TEST(LinkHandlerTest, PlaceholdersAreFilledEncodedForTheWebAndNeverWithAPathThatLeaves) {
    const std::vector<std::string> names{"Tag", "Area", "Empty"};
    const std::vector<std::optional<std::string>> values{"A B/1", "../../etc", std::nullopt};
    // "%empty%" finds "Empty", so placeholder names ignore case, and a missing value becomes an
    // empty text. "A B/1" turns into "A%20B%2F1": with its slash encoded, the value cannot add a
    // level to the address.
    EXPECT_EQ(LinkHandler::ReplaceWildcards("https://x.example/q?tag=%TAG%&e=%empty%", names, values),
              "https://x.example/q?tag=A%20B%2F1&e=");
    // A link that was already encoded has its percent signs as %25, and these delimit a
    // placeholder just as plain ones do.
    EXPECT_EQ(LinkHandler::ReplaceWildcards("https://x.example/%25tag%25", names, values),
              "https://x.example/A%20B%2F1");
    // In a document path a value with separators or ".." stays out, and the unfilled link is refused.
    const std::string path = LinkHandler::ReplaceWildcards("Documents/%Area%.pdf", names, values);
    // The value "../../etc" is not cut down or encoded; the placeholder stays exactly as it was
    // written.
    EXPECT_EQ(path, "Documents/%Area%.pdf");
    // A missing value is a different matter from an unsuitable one: it holds nothing that could
    // change the path, so the placeholder is removed and the rest of the name remains.
    EXPECT_EQ(LinkHandler::ReplaceWildcards("Documents/%Empty%x.pdf", names, values), "Documents/x.pdf");
}

// IsUrl only tells whether a value looks like a link. It says yes to "file:" and network paths,
// which Resolve refuses, so a true result must not be taken as leave to open the value. The scheme
// ignores case, a missing value is no link, and two backslashes with no server name after them are
// not enough.
TEST(LinkHandlerTest, ValuesWithAKnownSchemeOrANetworkPathAreLinks) {
    EXPECT_TRUE(LinkHandler::IsUrl(std::string("https://a")));
    EXPECT_TRUE(LinkHandler::IsUrl(std::string("Mailto:ann@example.com")));
    EXPECT_TRUE(LinkHandler::IsUrl(std::string("file:///x")));
    EXPECT_TRUE(LinkHandler::IsUrl(std::string("\\\\server\\share")));
    EXPECT_FALSE(LinkHandler::IsUrl(std::nullopt));
    EXPECT_FALSE(LinkHandler::IsUrl(std::string("P-101")));
    EXPECT_FALSE(LinkHandler::IsUrl(std::string("\\\\")));
}

// The camera texts come in a parameter of their own, so they are filled even with empty name and
// value lists. The placeholder names ignore case here too.
TEST(LinkHandlerTest, CameraPlaceholdersTakeTheCameraEncodedForTheWeb) {
    const CameraPlaceholders camera{"(1, 2.5, -3)", "(4, 5, 6)"};
    // In a web address the brackets, commas and spaces are all encoded: "(1, 2.5, -3)" becomes
    // "%281%2C%202.5%2C%20-3%29".
    EXPECT_EQ(LinkHandler::ReplaceWildcards("https://v.example/?p=%__cameraposition%&t=%__CameraTarget%", {},
                                            {}, camera),
              "https://v.example/?p=%281%2C%202.5%2C%20-3%29&t=%284%2C%205%2C%206%29");
    EXPECT_EQ(LinkHandler::ReplaceWildcards("https://v.example/%25__CameraTarget%25", {}, {}, camera),
              "https://v.example/%284%2C%205%2C%206%29");
    // In a document path the same text goes in unencoded, with its brackets and spaces.
    EXPECT_EQ(LinkHandler::ReplaceWildcards("Views/%__CameraPosition%.txt", {}, {}, camera),
              "Views/(1, 2.5, -3).txt");
    EXPECT_EQ(LinkHandler::ReplaceWildcards("https://v.example/plain", {}, {}, camera),
              "https://v.example/plain");
    // Without a camera the placeholder stays.
    EXPECT_EQ(LinkHandler::ReplaceWildcards("https://v.example/%__CameraTarget%", {}, {}, std::nullopt),
              "https://v.example/%__CameraTarget%");
}

// Covers the longer ExecuteUrl, which also takes the clicked elements and the link's template. It
// sends one LinkClicked message for each element through the manager that the Messages getter
// returns, whatever becomes of the link afterwards.
TEST(LinkHandlerTest, EveryOpenedLinkIsReportedOnceForEachOfItsElementsAndEventLinksOnlyReport) {
    interaction::ScopedSelection selection;
    core::MessageManager messages;
    LinkServices services;
    services.Messages = [&messages] { return &messages; };
    // Declared after the message manager, so it is destroyed first, while the manager it
    // registered with still exists.
    core::Lifetime owner;
    std::vector<std::map<std::string, std::string>> clicked;
    // Messages are stored in serialized form and in order of arrival, so the checks below can
    // compare them key by key and rely on their position.
    messages.Register<LinkInfos>(
        core::MessageType::LinkClicked, owner.Token(),
        [&](const LinkInfos& infos, const core::MessageInfo&) { clicked.push_back(infos.Serialize()); });
    Recorder opener;
    std::vector<std::string> reports;
    const auto report = [&](const std::string& text) { reports.push_back(text); };
    const auto a = core::Guid::Parse("0f8fad5b-d9cb-469f-a165-70867728950e");
    const auto b = core::Guid::Parse("7c9e6679-7425-40de-944b-e07fc1f90ae7");

    // Two elements give two messages for one click. The call returns true although nothing is
    // opened, because for an event link the messages are the whole effect.
    EXPECT_TRUE(LinkHandler::ExecuteUrl("EVENT:valve-open", {a, b}, std::nullopt, "/tmp", opener, services,
                                        *selection, nullptr, report));
    EXPECT_TRUE(opener.Opened.empty());
    ASSERT_EQ(clicked.size(), 2U);
    // No template was passed, so the link itself stands in the Template entry. The map is compared
    // whole, so an additional key would fail the test.
    EXPECT_EQ(clicked[0], (std::map<std::string, std::string>{{"Url", "EVENT:valve-open"},
                                                              {"Template", "EVENT:valve-open"},
                                                              {"AssociatedObject", a.ToString("D")}}));
    EXPECT_EQ(clicked[1].at("AssociatedObject"), "7c9e6679-7425-40de-944b-e07fc1f90ae7");

    // With a template, the message holds both forms: the filled address, which is also what the
    // opener gets, and the text with its placeholder still in it.
    EXPECT_TRUE(LinkHandler::ExecuteUrl("https://x.example/P-1", {a}, std::string("https://x.example/%Tag%"),
                                        "/tmp", opener, services, *selection, nullptr, report));
    EXPECT_EQ(opener.Opened, std::vector<std::string>{"https://x.example/P-1"});
    EXPECT_EQ(clicked.back().at("Template"), "https://x.example/%Tag%");

    // A refused link is reported too (the listeners hear every click), but opens nothing.
    EXPECT_FALSE(LinkHandler::ExecuteUrl("qzrapi://?CMD!LoadModel=/srv/other", {a}, std::nullopt, "/tmp",
                                         opener, services, *selection, nullptr, report));
    // Two messages from the event link, one from the web link and one from the refused link make
    // four, while the opener stays at the single web address.
    EXPECT_EQ(clicked.size(), 4U);
    EXPECT_EQ(opener.Opened.size(), 1U);
    ASSERT_EQ(reports.size(), 1U);
    // The report must contain the refused command's name, so that the user can tell what in the
    // link was not accepted.
    EXPECT_NE(reports[0].find("LoadModel"), std::string::npos) << reports[0];
}

// CommandLinkHandler::Parse either returns a fully read link or a reason for refusing it; there is
// no partly accepted result. One command that is not accepted, such as CMD!Exit, refuses the whole
// link even when it also names an object properly.
TEST(CommandLinkTest, OnlyShowingTheNamedObjectsOfTheLoadedModelIsAccepted) {
    const std::string model = "/data/plants/A";
    struct Case {
        std::string link;
        bool accepted;
        std::string condition;
        // Order matters here, as the rows fill these by position. Select=TRUE sets add, the wish
        // to keep what is already selected. Fit=false does not switch fitting off: fit stays true
        // and center becomes false. Center is true unless a link says otherwise, even where
        // nothing is fitted.
        bool select, add, fit, center, clear;
    };
    const std::vector<Case> cases = {
        {"qzrapi://?Name=P-101&CMD!Select&CMD!Fit", true, "Name=P-101", true, false, true, true, false},
        {"QZRAPI:?Name=P-101", true, "Name=P-101", true, false, true, true, false},
        {"qzrapi:///data/plants/A/?Tag=V%2012&Type=Valve&cmd!select=TRUE", true, "Tag=V 12&Type=Valve", true,
         true, false, true, false},
        {"qzrapi://\\\\data\\plants\\A?Name=E-*&CMD!Fit=false", false, "", false, false, false, false, false},
        {"qzrapi://file:///data/plants/A?Name=E-*&CMD!Fit=false", true, "Name=E-*", false, false, true, false,
         false},
        {"qzrapi://?CMD!ClearSelection", true, "", false, false, false, true, true},
        {"qzrapi://?uid=0f8fad5b-d9cb-469f-a165-70867728950e&CMD!Select", true, "", true, false, false, true,
         false},
        // What a link of the package may not do, or says unclearly.
        {"qzrapi://?Name=P-101&CMD!Exit", false, "", false, false, false, false, false},
        {"qzrapi://?CMD!LoadModel=/srv/x", false, "", false, false, false, false, false},
        {"qzrapi://?Name=P-1&CMD!SetCameraView=1!2!3!4!5!6", false, "", false, false, false, false, false},
        {"qzrapi://?Name=P-1&CMD!Select=yes", false, "", false, false, false, false, false},
        {"qzrapi://?Name=P-1&CMD!Select=true!false", false, "", false, false, false, false, false},
        {"qzrapi://?CMD!ClearSelection=true", false, "", false, false, false, false, false},
        {"qzrapi:///data/plants/B?Name=P-1", false, "", false, false, false, false, false},
        {"qzrapi://https://evil.example/m?Name=P-1", false, "", false, false, false, false, false},
        {"qzrapi://?uid=not-a-guid&CMD!Select", false, "", false, false, false, false, false},
        {"qzrapi://?CMD!Select", false, "", false, false, false, false, false},
        {"qzrapi://?P-101", false, "", false, false, false, false, false},
        {"qzrapi://?Name=a%26b%3Dc", false, "", false, false, false, false, false},
        {"qzrapi://?Name=" + std::string(5000, 'x'), false, "", false, false, false, false, false},
        {"https://example.com/?CMD!Select", false, "", false, false, false, false, false},
    };
    for (const auto& c : cases) {
        const auto parsed = CommandLinkHandler::Parse(c.link, model);
        // Has to be an ASSERT, as the checks below dereference Link. The link is cut to 80
        // characters because one row is thousands long.
        ASSERT_EQ(parsed.Link.has_value(), c.accepted) << c.link.substr(0, 80) << ": " << parsed.Refusal;
        if (!c.accepted) {
            // A refusal without a reason would leave the user with an empty report.
            EXPECT_FALSE(parsed.Refusal.empty());
            continue;
        }
        EXPECT_EQ(parsed.Link->Condition, c.condition) << c.link;
        EXPECT_EQ(parsed.Link->Select, c.select) << c.link;
        EXPECT_EQ(parsed.Link->AddToSelection, c.add) << c.link;
        EXPECT_EQ(parsed.Link->Fit, c.fit) << c.link;
        EXPECT_EQ(parsed.Link->FitToObjectCenter, c.center) << c.link;
        EXPECT_EQ(parsed.Link->ClearSelection, c.clear) << c.link;
    }
    // A control character anywhere refuses the link.
    EXPECT_FALSE(CommandLinkHandler::Parse("qzrapi://?Name=P-1\n&CMD!Select", model).Link.has_value());
    // A uid goes into Uids and not into Condition, which is why the uid row in the table expects
    // an empty condition.
    EXPECT_EQ(CommandLinkHandler::Parse("qzrapi://?uid=0f8fad5b-d9cb-469f-a165-70867728950e", model)
                  .Link->Uids.size(),
              1U);
}

// Only the first slash separates, so "Process/Medium/Phase" gives "Process" and "Medium/Phase". If
// the part before it is blank, nothing is taken off: " /x" keeps its space and slash as the
// display name and has no category.
TEST(AttributeHandlerTest, NamesSplitAtTheirFirstSlashUnlessThePartBeforeIsBlank) {
    const auto a = AttributeHandler::SplitAttributeIntoCategory("Process/Medium/Phase");
    EXPECT_EQ(a.Category, "Process");
    EXPECT_EQ(a.DisplayName, "Medium/Phase");
    EXPECT_EQ(AttributeHandler::SplitAttributeIntoCategory(" /x").Category, "");
    EXPECT_EQ(AttributeHandler::SplitAttributeIntoCategory(" /x").DisplayName, " /x");
    EXPECT_EQ(AttributeHandler::SplitAttributeIntoCategory("Tag").DisplayName, "Tag");
}

// Follows ProcessAttributes from looked-up values to ordered rows. The available keys decide what
// can appear at all: "Unknown key" has a value but is not among them, so it gives no row.
TEST(AttributeHandlerTest, RowsShowPriorityKeysFirstSharedValuesOnlyAndCategoriesOfTwoOrMore) {
    ChangeableAttributeMasterRepositoryManager changeable;
    // The repository is built on an entry of the manager above, so the manager is declared first
    // and outlives it.
    AttributeKeyRepository keys(AttributeSource::Default, changeable[AttributeSource::Default]);
    keys.SetAvailableAttributes({"type", "Tag", "Process/Medium", "Process/Process_Pressure", "Size/Nominal",
                                 "Area", "Empty", "Remark"});
    // The key is named twice on purpose; it must still give one row.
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
        // The dash marks a row without a value and keeps it distinct from a row whose value is an
        // empty text.
        shown.push_back(row.Category + "|" + row.DisplayName + "=" + row.Value.value_or("-"));
    }
    // The panel's category row takes "Process_" out of the shown name of its rows.
    EXPECT_EQ(shown, (std::vector<std::string>{"Process|Medium=Water", "Process|Process_Pressure=6 bar",
                                               "|Tag=P-101", "|Area=North", "|Remark=<b>x</b>",
                                               "|Size/Nominal=DN50", "|type=Pump"}));
    // With empty values shown.
    EXPECT_EQ(AttributeHandler::ProcessAttributes(one, keys, true).size(), rows.size() + 1);

    // Two elements: only what both carry alike (ignoring case) is listed.
    LookupResult two = one;
    // Tag and Remark differ, so their rows go. "Pump" and "PUMP" count as equal, and the spelling
    // of the first element is shown. The Process and Size keys are absent from the second element
    // and still give rows: a key that one element lacks does not count as a differing value.
    two[b] = AttributeValues{{"Tag", "P-102"}, {"type", "PUMP"}, {"Area", "North"}, {"Remark", "<b>y</b>"}};
    shown.clear();
    for (const auto& row : AttributeHandler::ProcessAttributes(two, keys, false)) {
        shown.push_back(row.Category + "|" + row.DisplayName + "=" + row.Value.value_or("-"));
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"Process|Medium=Water", "Process|Process_Pressure=6 bar",
                                               "|Area=North", "|Size/Nominal=DN50", "|type=Pump"}));
    EXPECT_TRUE(AttributeHandler::ProcessAttributes({}, keys, false).empty());
}

// The first argument maps each value to the number of elements having it, the second is the number
// of elements without one. Several values are listed with their counts, but twelve collapse into
// their number. A single value is shown bare, and then the elements without it are not mentioned,
// as "Steel" with 2 missing shows.
TEST(AttributeHandlerTest, SourceValueSummariesCountValuesAndElementsWithout) {
    std::map<std::string, std::size_t> twelve;
    for (int i = 0; i < 12; ++i) {
        twelve["V" + std::to_string(i)] = 1;
    }
    EXPECT_EQ(AttributeHandler::SummarizeSourceValues(twelve, 3), "* (12 values);\n-n.a.- (3);");
    EXPECT_EQ(AttributeHandler::SummarizeSourceValues(twelve, 0), "* (12 values)");
    EXPECT_EQ(AttributeHandler::SummarizeSourceValues({{"Steel", 4}}, 2), "Steel");
    EXPECT_EQ(AttributeHandler::SummarizeSourceValues({{"A", 2}, {"B", 1}}, 1),
              "A (2);\nB (1);\n-n.a.- (1);");
    // The list form ends in a semicolon even with nothing after it, unlike the collapsed form
    // above, which gets one only when the missing elements follow.
    EXPECT_EQ(AttributeHandler::SummarizeSourceValues({{"A", 2}, {"B", 1}}, 0), "A (2);\nB (1);");
}

// A changeable custom attribute taking its values from one source attribute.
class PaintMapping final : public IGroupValueToCustomValueMapping {
public:
    const CustomAttributeSourceDefinition& SourceDefinition() const override { return _definition; }
    std::vector<std::pair<std::string, CustomValueState>> AllMappingEntries() const override { return {}; }
    ReverseMapping GetDerivedReverseMapping() const override { return {}; }
    std::vector<ElementIdentifier> GetElementsByCustomValue(
        const std::string&, const TempCustomAttributeSetHelper&) const override {
        return {};
    }
    // Leaves out element 99 alone, so that the test can tell covered elements from uncovered ones.
    bool IsElementIncluded(const ElementIdentifier& element) const override { return element.Id() != 99; }

private:
    CustomAttributeSourceDefinition _definition{"Area"};
};

// Ties the custom attribute "Paint" to its source "Area" in two places, the definition and the
// mapping, which have to name the same attribute.
class Paint final : public ICustomAttribute {
public:
    Paint() {
        _definition.Name = "Paint";
        _definition.Mode = CustomAttributeDataType::CodeList;
        _definition.SourceDefinitions = {{"Area"}};
        _mappings.push_back(std::make_shared<PaintMapping>());
    }
    const CustomAttributeDefinition& Definition() const override { return _definition; }
    // Computes nothing: the test puts the "Paint" value into the lookup results itself.
    std::optional<std::string> GetCustomValue(const std::optional<std::string>&,
                                              const ElementIdentifier&) const override {
        return std::nullopt;
    }
    // Hands out a pointer to its own member, valid only while this object lives. In the test the
    // store shares ownership of it.
    const std::vector<std::shared_ptr<IGroupValueToCustomValueMapping>>* AttributeSourceMappings()
        const override {
        return &_mappings;
    }

private:
    CustomAttributeDefinition _definition;
    std::vector<std::shared_ptr<IGroupValueToCustomValueMapping>> _mappings;
};

// Without the custom attribute, differing Area values would drop the row, as in the two-element
// test above. As a source of "Paint", Area gets a summary instead: elements 1 and 2 have A, 3 has
// B, 4 has none, which gives A (2), B (1) and one n.a. Element 99 is outside the mapping, so its C
// is left out.
TEST(AttributeHandlerTest, ASourceAttributeOfChangeableCustomAttributesShowsTheSummaryOfItsValues) {
    ChangeableAttributeMasterRepositoryManager changeable;
    AttributeKeyRepository keys(AttributeSource::Default, changeable[AttributeSource::Default]);
    keys.SetAvailableAttributes({"Area", "Tag", "Paint"});
    auto store = std::make_shared<CustomAttributeStore>(AttributeSource::Default);
    store->SetCustomAttributes({std::make_shared<Paint>()});
    keys.SetCustomAttributeStore(store);
    LookupResult results;
    results[ElementIdentifier(1, ElementSource::ThreeD)] =
        AttributeValues{{"Area", "A"}, {"Tag", "T"}, {"Paint", "Red"}};
    results[ElementIdentifier(2, ElementSource::ThreeD)] = AttributeValues{{"Area", "A"}, {"Tag", "T"}};
    results[ElementIdentifier(3, ElementSource::ThreeD)] = AttributeValues{{"Area", "B"}, {"Tag", "T"}};
    results[ElementIdentifier(4, ElementSource::ThreeD)] = AttributeValues{{"Tag", "T"}};
    // Not covered by the mapping: its value is counted nowhere.
    results[ElementIdentifier(99, ElementSource::ThreeD)] = AttributeValues{{"Area", "C"}, {"Tag", "T"}};
    // Captures the results by reference, so the second call sees what is left after the elements
    // are erased.
    const auto values = [&](bool listCustom) {
        std::map<std::string, std::string> shown;
        for (const auto& row : AttributeHandler::ProcessAttributes(results, keys, false, listCustom)) {
            shown[row.Key] = row.Value.value_or("-");
        }
        return shown;
    };
    // "Paint" has a value on element 1 but is not listed, because the caller did not ask for
    // custom attributes.
    EXPECT_EQ(values(false),
              (std::map<std::string, std::string>{{"Area", "A (2);\nB (1);\n-n.a.- (1);"}, {"Tag", "T"}}));
    // One element: the value itself; the custom attribute is listed when the caller asks for it.
    results.erase(ElementIdentifier(2, ElementSource::ThreeD));
    results.erase(ElementIdentifier(3, ElementSource::ThreeD));
    results.erase(ElementIdentifier(4, ElementSource::ThreeD));
    results.erase(ElementIdentifier(99, ElementSource::ThreeD));
    EXPECT_EQ(values(true),
              (std::map<std::string, std::string>{{"Area", "A"}, {"Paint", "Red"}, {"Tag", "T"}}));
}

// Both limits are handled without loading anything, so the controller can be built with null
// pointers and services that give none.
TEST(AttributesViewControllerTest, MoreThanAThousandOrNoSelectedObjectsOnlyShowTheirCount) {
    AttributesViewController controller(AttributeSource::Default, nullptr, nullptr, {});
    int changes = 0;
    controller.ViewChanged.Subscribe([&] { ++changes; });
    EXPECT_EQ(controller.Content().Message, "0 objects selected");
    std::vector<ElementIdentifier> many;
    // Ends at 1001 objects, the smallest number above the thousand that the test's name gives.
    for (int i = 0; i < 1001; ++i) {
        many.emplace_back(i, ElementSource::ThreeD);
    }
    controller.OnSelectionChanged(many);
    EXPECT_EQ(controller.Content().Message, "1001 objects selected");
    EXPECT_FALSE(controller.IsLoading());
    EXPECT_TRUE(controller.Content().Rows.empty());
    // The objects themselves are not kept when there are too many; the count survives only in the
    // message.
    EXPECT_TRUE(controller.CurrentlySelectedObjects().empty());
    controller.OnSelectionChanged({});
    EXPECT_EQ(controller.Content().Message, "0 objects selected");
    // One change for each of the two selections. Reading the content in between raises none, and
    // neither did construction, which came before the subscription.
    EXPECT_EQ(changes, 2);
}

// Sheets announce their selection again now and then: the same objects, in any order, leave the view as
// it is (a rebuild would close every category the user opened).
TEST(AttributesViewControllerTest, TheSameObjectsAnnouncedAgainChangeNothing) {
    AttributesViewController controller(AttributeSource::Default, nullptr, nullptr, {});
    int changes = 0;
    controller.ViewChanged.Subscribe([&] { ++changes; });
    const ElementIdentifier a(1, ElementSource::ThreeD);
    const ElementIdentifier b(2, ElementSource::ThreeD);
    controller.OnSelectionChanged({a, b});
    // The number of changes is saved and not assumed, as one selection may announce more than one.
    // The later checks compare against it.
    const int afterFirst = changes;
    EXPECT_GE(afterFirst, 1);
    EXPECT_EQ(controller.Content().Message, "2 objects selected");
    controller.OnSelectionChanged({a, b});
    controller.OnSelectionChanged({b, a});
    EXPECT_EQ(changes, afterFirst);
    // The list keeps the order of the first announcement; the reversed one did not replace it.
    EXPECT_EQ(controller.CurrentlySelectedObjects(), (std::vector<ElementIdentifier>{a, b}));
    // Another selection, and a refresh asked for, do change it.
    controller.OnSelectionChanged({a});
    EXPECT_GT(changes, afterFirst);
    EXPECT_EQ(controller.Content().Message, "1 object selected");
    const int afterSecond = changes;
    // Asks for the same objects once more, but must not be stopped by the check that ignores a
    // repeated selection.
    controller.RefreshCurrentView();
    EXPECT_GT(changes, afterSecond);
}

// The sheets of each element, and the 3D objects each P&ID element stands for.
struct SheetsOf final : IElementDrawings {
    std::map<ElementIdentifier, std::vector<DrawingItem>> sheets;
    std::map<ElementIdentifier, std::vector<ElementIdentifier>> linked;
    // Uses find because the method is const and an element without an entry is a normal case: it
    // answers with an empty list.
    std::vector<DrawingItem> DrawingsFor(const ElementIdentifier& element) const override {
        const auto found = sheets.find(element);
        return found == sheets.end() ? std::vector<DrawingItem>{} : found->second;
    }
    void Open(const DrawingItem&) override {}
    std::vector<ElementIdentifier> Linked3DElements(const ElementIdentifier& pidElement) const override {
        const auto found = linked.find(pidElement);
        return found == linked.end() ? std::vector<ElementIdentifier>{} : found->second;
    }
};

// AddCommonDrawingItems writes its groups into the controller's content, so the results are read
// from there and not from the handler.
TEST(DrawingHandlerTest, EachKindListsTheSheetsCommonToAllElementsUnderItsCountInAFixedOrder) {
    using Kind = DrawingItem::Kind;
    const ElementIdentifier a(1, ElementSource::ThreeD);
    const ElementIdentifier b(2, ElementSource::ThreeD);
    SheetsOf sheets;
    // The repository's order mixes the kinds; a sheet named twice for one element is listed once.
    sheets.sheets[a] = {{Kind::SorviPid, "S1", std::nullopt},
                        {Kind::Drawing, "D1", std::nullopt},
                        {Kind::Drawing, "D2", std::nullopt},
                        {Kind::Drawing, "D2", std::nullopt},
                        {Kind::Document, "Doc1", std::nullopt}};
    // "D1" is a Drawing for the first element and a SorviPid sheet here. The kind is part of the
    // comparison, so it is common to neither group, and D2 remains the only shared drawing.
    sheets.sheets[b] = {{Kind::Drawing, "D3", std::nullopt},    {Kind::Drawing, "D2", std::nullopt},
                        {Kind::Document, "Doc1", std::nullopt}, {Kind::SorviPid, "S2", std::nullopt},
                        {Kind::SorviPid, "S1", std::nullopt},   {Kind::SorviPid, "D1", std::nullopt}};
    AttributesPanelServices services;
    services.Drawings = [&sheets] { return static_cast<IElementDrawings*>(&sheets); };
    AttributesViewController controller(AttributeSource::Default, nullptr, nullptr, services);
    DrawingHandler handler(controller);
    handler.AddCommonDrawingItems({a, b});
    const auto& groups = controller.Content().Drawings;
    ASSERT_EQ(groups.size(), 3U);
    // The first element lists its SorviPid sheet first, yet that group comes last: the order
    // follows the kinds, not the data.
    const std::vector<std::tuple<Kind, std::string, std::string>> expected{
        {Kind::Drawing, "1 Drawings found", "D2"},
        {Kind::Document, "1 Documents found", "Doc1"},
        {Kind::SorviPid, "1 P&IDs found", "S1"}};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(groups[i].Type, std::get<0>(expected[i]));
        EXPECT_EQ(groups[i].Header, std::get<1>(expected[i]));
        ASSERT_EQ(groups[i].Items.size(), 1U) << groups[i].Header;
        EXPECT_EQ(groups[i].Items[0].Text, std::get<2>(expected[i]));
    }
    // With one element every sheet of it is listed; a panel of the 3D view has no P&ID-to-3D row.
    AttributesViewController single(AttributeSource::Default, nullptr, nullptr, services);
    // A new controller keeps the groups of the call above out of this check. The handler may be a
    // temporary because the groups stay with the controller.
    DrawingHandler(single).AddCommonDrawingItems({a});
    ASSERT_EQ(single.Content().Drawings.size(), 3U);
    // D2 is listed twice for this element but counted once, so D1 and D2 make two.
    EXPECT_EQ(single.Content().Drawings[0].Header, "2 Drawings found");
    EXPECT_FALSE(single.Content().PidTo3D.has_value());
    // Without a drawings source nothing is listed.
    AttributesViewController without(AttributeSource::Default, nullptr, nullptr, {});
    DrawingHandler(without).AddCommonDrawingItems({a, b});
    EXPECT_TRUE(without.Content().Drawings.empty());
}

// Five links lead to three distinct objects. They are gathered in order of first appearance: x, y
// and z from the first element, while z and x from the second are already there and add nothing to
// the count or the list.
TEST(DrawingHandlerTest, TheSelectedPidElementsLeadToEveryThreeDObjectTheyStandForOnce) {
    const ElementIdentifier p1(1, ElementSource::SorviPid);
    const ElementIdentifier p2(2, ElementSource::SorviPid);
    const ElementIdentifier x(10, ElementSource::ThreeD);
    const ElementIdentifier y(11, ElementSource::ThreeD);
    const ElementIdentifier z(12, ElementSource::ThreeD);
    SheetsOf sheets;
    sheets.linked[p1] = {x, y, z};
    sheets.linked[p2] = {z, x};
    AttributesPanelServices services;
    services.Drawings = [&sheets] { return static_cast<IElementDrawings*>(&sheets); };
    AttributesViewController controller(AttributeSource::SorviPid, nullptr, nullptr, services);
    DrawingHandler handler(controller);
    handler.AddSorviPidTo3D({p1, p2});
    ASSERT_TRUE(controller.Content().PidTo3D.has_value());
    EXPECT_EQ(controller.Content().PidTo3D->Text, "3 3D object(s) found");
    EXPECT_EQ(controller.Content().PidTo3D->Linked, (std::vector<ElementIdentifier>{x, y, z}));
    // Elements that stand for nothing add no row.
    AttributesViewController none(AttributeSource::SorviPid, nullptr, nullptr, services);
    // This element has no entry in the linked map, so the list comes back empty and the row is
    // left out altogether instead of showing a count of zero.
    DrawingHandler(none).AddSorviPidTo3D({ElementIdentifier(3, ElementSource::SorviPid)});
    EXPECT_FALSE(none.Content().PidTo3D.has_value());
}

}  // namespace
}  // namespace qzr::attributes
