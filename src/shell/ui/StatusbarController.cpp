#include "shell/ui/StatusbarController.h"

#include <QLabel>
#include <QTextDocumentFragment>
#include <QWidget>

#include <exception>

#include "core/jobs/ExecutionController.h"
#include "core/logging/IDebugLogger.h"
#include "shell/RichText.h"
#include "shell/Statusbar.h"
#include "shell/ui/TabButtonController.h"
#include "shell/ui/TooltipManager.h"

namespace qzr::shell {

StatusbarController::StatusbarController(QWidget* baseContainer, QLabel* text)
    : BaseContainer(baseContainer), Text(text) {
    Text->setTextFormat(Qt::RichText);
    new TooltipTrigger(Text);
}

void StatusbarController::Start() {
    auto wait = [](StatusbarController* self, core::OwnerToken owner) -> core::Routine {
        while (!TabButtonController::IsInitialised()) {
            co_yield nullptr;
        }
        if (owner.expired()) {
            co_return;
        }
        self->Text->clear();
        self->BaseContainer->hide();
        self->_token = Statusbar::StatusMessageChanged().Subscribe(
            [self](const std::vector<std::string>& texts) { self->Show(texts); });
        self->_subscribed = true;
        self->Show(Statusbar::GetMessages(true));
    };
    core::ExecutionController::StartRoutine(wait(this, lifetimeToken()));
}

void StatusbarController::OnDestroy() {
    if (BaseContainer) {
        BaseContainer->hide();
    }
    if (_subscribed) {
        Statusbar::StatusMessageChanged().Unsubscribe(_token);
        _subscribed = false;
    }
}

void StatusbarController::Show(const std::vector<std::string>& texts) {
    if (!BaseContainer || !Text) {
        return;
    }
    try {
        if (texts.empty()) {
            Text->clear();
            BaseContainer->hide();
            return;
        }
        std::string html;
        for (const std::string& line : texts) {
            if (!html.empty()) {
                html += "<br>";
            }
            html += RichTextToHtml(line);
        }
        BaseContainer->show();
        Text->setText(QString::fromStdString(html));
        TooltipTrigger::Of(Text)->text =
            QTextDocumentFragment::fromHtml(Text->text()).toPlainText().toStdString();
    } catch (const std::exception& error) {
        core::Logger().LogError(std::string("The status bar could not show its messages: ") + error.what());
    }
}

}  // namespace qzr::shell
