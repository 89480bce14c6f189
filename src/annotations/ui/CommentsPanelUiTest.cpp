// The comment list of the comments panel over the comment managers of successive models.

#include <gtest/gtest.h>

#include <QVBoxLayout>
#include <QWidget>

#include <memory>

#include "annotations/comments/CommentManager.h"
#include "annotations/sheets/SvgCommentManager.h"
#include "annotations/ui/CommentsPanel.h"
#include "core/services/InstanceLocator.h"
#include "shell/ui/ShellUiTestSupport.h"

namespace qzr::annotations {
namespace {

// Each model brings a comment manager of its own; the sheet comments' manager stays. However many
// models were opened, a change of the sheet comments reaches the list once, and none once it is gone.
TEST(CommentsPanelUiTest, TheListHearsTheSheetCommentsOnceWhateverTheNumberOfModelsOpened) {
    shell::testing::App();
    auto sheets = std::make_shared<SvgCommentManager>(AnnotationServices{});
    core::InstanceLocator::RegisterInstance<SvgCommentManager>(sheets, false);
    const int others = sheets->OnCommentsChanged().Invoke();
    QWidget target;
    auto* layout = new QVBoxLayout(&target);
    layout->addStretch(1);
    {
        // The list finds the managers where the program's panel does: registered, as each model comes.
        auto services = std::make_shared<CommentsPanelServices>();
        services->Comments = [] { return core::InstanceLocator::Resolve<CommentManager>(); };
        services->SheetComments = [] { return core::InstanceLocator::Resolve<SvgCommentManager>(); };
        CommentViewControler list(services, &target, layout, nullptr);
        for (int model = 0; model < 3; ++model) {
            auto comments = std::make_shared<CommentManager>(nullptr, nullptr, nullptr, AnnotationServices{});
            core::InstanceLocator::RegisterInstance<CommentManager>(comments, false);
            list.UpdateList();
            EXPECT_EQ(sheets->OnCommentsChanged().Invoke(), others + 1) << "after model " << model + 1;
            core::InstanceLocator::UnregisterInstance<CommentManager>(comments.get());
        }
    }
    EXPECT_EQ(sheets->OnCommentsChanged().Invoke(), others);
    core::InstanceLocator::UnregisterInstance<SvgCommentManager>(sheets.get());
}

}  // namespace
}  // namespace qzr::annotations
