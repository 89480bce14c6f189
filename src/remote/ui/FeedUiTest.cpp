/*
 * Tests the ticket feed from revision data to visible labels. A template parsed from JSON and a
 * stub lookup turn a raw code list number into text; the test then populates a shown controller,
 * renders one entry again and finally empties the feed.
 */
#include <QApplication>
#include <QLabel>
#include <QLayout>
#include <QTest>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/json/OrderedJson.h"
#include "remote/ui/FeedController.h"
#include "remote/ui/RemoteUiTestSupport.h"

namespace qzr::remote::ui {
namespace {

using testing::App;

// Knows a single entry, number 7 of list 11, and answers any other with an empty text. The
// accounts in this test carry their own names, so the fallback name is not expected in the labels.
class OneCodeList final : public workflow::IFeedLookup {
public:
    std::string ResolveAccount(std::int32_t) const override { return "Unknown account"; }
    std::string GetCodeListValue(std::int32_t list, std::int32_t entry) const override {
        return list == 11 && entry == 7 ? "Waiting for parts" : "";
    }
};

// Reads the rows from the widget tree rather than from `Properties`, so a row that was dropped
// from the vector but not deleted would still show up. Each becomes "label=value".
std::vector<std::string> Rows(const FeedEntry& entry) {
    std::vector<std::string> rows;
    for (const auto* row : entry.PropertyContainer->findChildren<PropertyChangesEntry*>()) {
        rows.push_back(row->Key->text().toStdString() + "=" + row->Value->text().toStdString());
    }
    return rows;
}

TEST(FeedUiTest, TheFeedShowsEachRevisionWithWhatItChanged) {
    App();
    const OneCodeList lookup;
    workflow::TemplateDto ticketTemplate;
    // Ties the property "State" to code list 11, the list the stub answers for.
    signalling::ReadValue(core::OrderedJson::parse(
                              R"({"Groups":[{"Properties":[{"Name":"State","Type":5,"CodeListId":11}]}]})"),
                          "template", ticketTemplate);
    workflow::RevisionDto commented;
    commented.Account = workflow::AccountDto{1, "Field team"};
    commented.CreatedDate = core::DateTime(2021, 3, 4, 10, 15, 0, core::DateTimeKind::Local);
    // The markup must appear literally in the comment label.
    commented.Description = "<b>Checked</b> on site";
    workflow::RevisionDto changed;
    changed.Account = workflow::AccountDto{2, "Office"};
    changed.CreatedDate = core::DateTime(2021, 3, 5, 8, 0, 0, core::DateTimeKind::Local);
    changed.ChangedName = "Pump";
    // The key differs in case from the template's "State"; the row expected below shows that it is
    // matched all the same and keeps the revision's spelling.
    changed.Properties.Set("state", std::int64_t{7});

    FeedController feed(nullptr, {});
    feed.resize(400, 400);
    feed.show();
    // `isVisible` is true only when all ancestors are shown too, so the header checks need a
    // visible window.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&feed));
    feed.Populate({commented, changed}, &ticketTemplate, lookup);
    ASSERT_EQ(feed.Elements().size(), 2U);
    const auto entries = feed.FeedContainer->findChildren<FeedEntry*>(Qt::FindDirectChildrenOnly);
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(feed.FeedContainer->layout()->indexOf(entries[0]), 0);
    EXPECT_EQ(feed.Elements()[0]->Metadata->text(), "Field team - 2021-03-04 10:15:00:");
    EXPECT_EQ(feed.Elements()[0]->Comment->text(), "<b>Checked</b> on site");
    EXPECT_EQ(feed.Elements()[0]->Comment->textFormat(), Qt::PlainText);
    EXPECT_FALSE(feed.Elements()[0]->PropertyHeader->isVisible());
    EXPECT_TRUE(Rows(*feed.Elements()[0]).empty());
    EXPECT_TRUE(feed.Elements()[1]->PropertyHeader->isVisible());
    // The renaming comes before the property values, and 7 is shown as its text from the code
    // list.
    EXPECT_EQ(Rows(*feed.Elements()[1]), (std::vector<std::string>{"Name=Pump", "state=Waiting for parts"}));

    // An entry rendered again shows only the new revision's rows.
    feed.Elements()[1]->Init(commented, &ticketTemplate, lookup);
    EXPECT_TRUE(Rows(*feed.Elements()[1]).empty());
    EXPECT_FALSE(feed.Elements()[1]->PropertyHeader->isVisible());

    feed.Populate({}, &ticketTemplate, lookup);
    EXPECT_TRUE(feed.Elements().empty());
    // No waiting is needed, because `Populate` deletes the entries at once rather than through the
    // event loop.
    EXPECT_TRUE(feed.FeedContainer->findChildren<FeedEntry*>().isEmpty());
}

}  // namespace
}  // namespace qzr::remote::ui
