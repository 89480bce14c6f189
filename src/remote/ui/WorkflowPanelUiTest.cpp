#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "remote/ui/RemoteUiTestSupport.h"
#include "remote/ui/WorkflowPanel.h"
#include "remote/ui/WorkflowProperty.h"

namespace qzr::remote::ui {
namespace {

using testing::App;

struct Shown {
    explicit Shown(WorkflowPanel& panel) : panel(panel) {
        panel.resize(360, 600);
        panel.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&panel));
    }
    WorkflowPanel& panel;
};

TEST(WorkflowPanelUiTest, TheTogglesSwitchBetweenTheFeedAndTheProperties) {
    App();
    WorkflowPanel panel;
    Shown shown(panel);
    EXPECT_TRUE(panel.FeedPanel->isVisible());
    EXPECT_FALSE(panel.PropertiesPanel->isVisible());
    QTest::mouseClick(panel.ToggleProperties, Qt::LeftButton);
    EXPECT_FALSE(panel.FeedPanel->isVisible());
    EXPECT_TRUE(panel.PropertiesPanel->isVisible());
    EXPECT_FALSE(panel.ToggleFeed->isChecked());
    QTest::mouseClick(panel.ToggleFeed, Qt::LeftButton);
    EXPECT_TRUE(panel.FeedPanel->isVisible());
    EXPECT_FALSE(panel.PropertiesPanel->isVisible());
}

TEST(WorkflowPanelUiTest, ValidationChecksEveryFieldAndShowsEachOnesState) {
    App();
    WorkflowPanel panel;
    auto count = WorkflowPropertyFactory::Create(workflow::PropertyType::Integer);
    count->setParent(panel.PropertyPanel);
    auto* countEditor = dynamic_cast<WorkflowInput*>(count.release());
    panel.PropertyPanel->setLayout(new QVBoxLayout());
    panel.PropertyPanel->layout()->addWidget(countEditor);
    Shown shown(panel);
    QTest::mouseClick(panel.ToggleProperties, Qt::LeftButton);
    EXPECT_EQ(panel.Title->Name->text(), "Title *");

    QTest::keyClicks(countEditor->Input, "twelve");
    EXPECT_FALSE(panel.Validate());
    // Both faults show, not only the first.
    EXPECT_FALSE(panel.Title->ShownValid());
    EXPECT_FALSE(countEditor->ShownValid());
    EXPECT_TRUE(panel.Comment->ShownValid());

    QTest::keyClicks(panel.Title->Input, "Leaking flange");
    countEditor->Input->clear();
    QTest::keyClicks(countEditor->Input, "12");
    EXPECT_TRUE(panel.Validate());
    EXPECT_TRUE(panel.Title->ShownValid());
    EXPECT_EQ(panel.Title->GetValue(), std::optional<workflow::LooseValue>(std::string("Leaking flange")));
}

TEST(WorkflowPanelUiTest, TheHeaderAndAddressNameTheOpenTicket) {
    App();
    WorkflowPanel panel;
    EXPECT_EQ(panel.Header->text(), "WORKFLOW");
    panel.SetHeader(true, 0);
    EXPECT_EQ(panel.Header->text(), "WORKFLOW - NEW");
    panel.SetHeader(true, 42);
    EXPECT_EQ(panel.Header->text(), "WORKFLOW - #42");
    EXPECT_EQ(TicketAddress("https://work.example", 42), "https://work.example/workflows/42");
    EXPECT_EQ(TicketAddress("https://work.example", 0), "");
}

}  // namespace
}  // namespace qzr::remote::ui
