/*
 * Collects the server, credentials and plan id and passes them to the plan client of the open
 * model. Opening and creating both start in PrepareClient, which asks for the client anew and
 * reports the first failed check in the message label. Opening runs as a routine and accepts the
 * dialog from its callback, while creating finishes within the click. Accepting and rejecting both
 * end in done, which clears the secrets; the other fields keep their text for the next use of the
 * same dialog.
 */
#include "tools/ui/IsolationPlanDialog.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <string>
#include <utility>

#include "core/jobs/ExecutionController.h"
#include "core/text/Format.h"
#include "interaction/input/UiIds.h"
#include "shell/CommandTable.h"
#include "shell/Texts.h"
#include "shell/localization/ScriptLocalization.h"
#include "tools/plans/IsolationPlanManager.h"

namespace qzr::tools {

namespace {

using Texts = shell::ScriptLocalization::Tools_IsolationPlanDialog;

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

// Serves the server, plan id and name; the token and the API key are passed on exactly as typed.
std::string Trimmed(const QLineEdit* field) {
    return field->text().trimmed().toStdString();
}

}  // namespace

IsolationPlanDialog::IsolationPlanDialog(QWidget* parent, std::function<IsolationPlanManager*()> plans)
    : QDialog(parent), _plans(std::move(plans)) {
    setObjectName("IsolationPlanDialog");
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout();
    // Adds one form row. The label is handed back through the reference without text, because
    // Localize fills it now and again on each change of language.
    const auto field = [this, form](const char* name, QLabel*& label, bool hidden) {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(name);
        if (hidden) {
            edit->setEchoMode(QLineEdit::Password);
        }
        label = new QLabel(this);
        form->addRow(label, edit);
        return edit;
    };
    _server = field("Server", _serverLabel, false);
    _server->setPlaceholderText("https://");
    _token = field("Token", _tokenLabel, true);
    _apiKey = field("ApiKey", _apiKeyLabel, true);
    _planId = field("PlanId", _planIdLabel, false);
    _planName = field("PlanName", _planNameLabel, false);
    layout->addLayout(form);
    _message = new QLabel(this);
    _message->setObjectName("Message");
    _message->setWordWrap(true);
    layout->addWidget(_message);
    auto* buttons = new QHBoxLayout();
    _open = new QPushButton(this);
    _open->setObjectName("OpenButton");
    _create = new QPushButton(this);
    _create->setObjectName("CreateButton");
    _cancel = new QPushButton(this);
    _cancel->setObjectName("CancelButton");
    buttons->addStretch(1);
    buttons->addWidget(_open);
    buttons->addWidget(_create);
    buttons->addWidget(_cancel);
    layout->addLayout(buttons);
    // Must come after all labels and buttons exist, since it writes to each of them.
    Localize();
    _localizeToken = shell::OnLocalizeTexts().Subscribe([this] { Localize(); });
    connect(_open, &QPushButton::clicked, this, [this] { OpenPlan(); });
    connect(_create, &QPushButton::clicked, this, [this] { CreatePlan(); });
    connect(_cancel, &QPushButton::clicked, this, [this] { reject(); });
}

// The localize handler holds a plain pointer to this dialog, so it must be removed before the
// widgets go.
IsolationPlanDialog::~IsolationPlanDialog() {
    shell::OnLocalizeTexts().Unsubscribe(_localizeToken);
}

void IsolationPlanDialog::Localize() {
    setWindowTitle(Q(Texts::TXT_Title()));
    _serverLabel->setText(Q(Texts::TXT_Server()));
    _tokenLabel->setText(Q(Texts::TXT_Token()));
    _apiKeyLabel->setText(Q(Texts::TXT_ApiKey()));
    _planIdLabel->setText(Q(Texts::TXT_PlanId()));
    _planNameLabel->setText(Q(Texts::TXT_PlanName()));
    _open->setText(Q(Texts::TXT_Open()));
    _create->setText(Q(Texts::TXT_Create()));
    _cancel->setText(Q(Texts::TXT_Cancel()));
}

// QDialog routes accept and reject through here, so success, Cancel and closing the window all
// clear the secrets. The token and key have to be typed again for the next request.
void IsolationPlanDialog::done(int result) {
    // The secrets stay with the plan client only.
    _token->clear();
    _apiKey->clear();
    _message->clear();
    QDialog::done(result);
}

void IsolationPlanDialog::Tell(const QString& text) {
    _message->setText(text);
}

// Checks in the order model, server with credentials, plan id. The client already has the new
// credentials when the id is checked, so an invalid id stops the request but does not undo them.
IsolationPlanManager* IsolationPlanDialog::PrepareClient() {
    IsolationPlanManager* plans = _plans ? _plans() : nullptr;
    if (plans == nullptr) {
        Tell(Q(Texts::TXT_NoModel()));
        return nullptr;
    }
    const std::string server = Trimmed(_server);
    if (!plans->SetApiCredentials(server, _token->text().toStdString(), _apiKey->text().toStdString())) {
        Tell(Q(core::Format(Texts::TXT_ServerRefused(), server)));
        return nullptr;
    }
    if (!IsolationPlanManager::IsValidPlanId(Trimmed(_planId))) {
        Tell(Q(Texts::TXT_InvalidPlanId()));
        return nullptr;
    }
    return plans;
}

void IsolationPlanDialog::OpenPlan() {
    IsolationPlanManager* plans = PrepareClient();
    if (plans == nullptr) {
        return;
    }
    const std::string id = Trimmed(_planId);
    // Removes the message of an earlier attempt, so that it is not taken for the outcome of this
    // one.
    Tell({});
    // Both buttons stay off while the routine runs, so no second request can start beside it; the
    // callback turns them on again for success and failure alike.
    _open->setEnabled(false);
    _create->setEnabled(false);
    const QPointer<IsolationPlanDialog> self(this);
    core::ExecutionController::StartRoutine(
        plans->OpenPlan(id, [self, alive = std::weak_ptr<bool>(_alive), id](bool ok) {
            // The routine can end after the dialog was destroyed, and then no member may be
            // touched. _alive expires as soon as the dialog's own members are destroyed, which is
            // before the QWidget base goes and the QPointer turns null.
            if (alive.expired() || self.isNull()) {
                return;
            }
            self->_open->setEnabled(true);
            self->_create->setEnabled(true);
            if (ok) {
                self->accept();
            } else {
                // Uses the captured id, as the field may have been edited while the plan was being
                // opened.
                self->Tell(Q(core::Format(Texts::TXT_NotOpened(), id)));
            }
        }));
}

void IsolationPlanDialog::CreatePlan() {
    IsolationPlanManager* plans = PrepareClient();
    if (plans == nullptr) {
        return;
    }
    const std::string name = Trimmed(_planName);
    // Checked after PrepareClient, so a missing name is reported only once the server and the plan
    // id have passed.
    if (name.empty()) {
        Tell(Q(Texts::TXT_NameNeeded()));
        return;
    }
    // A null result leaves the dialog open with its fields filled, ready for another try.
    if (plans->CreatePlan(Trimmed(_planId), name) == nullptr) {
        Tell(Q(core::Format(Texts::TXT_NotCreated(), Trimmed(_planId))));
        return;
    }
    accept();
}

void InstallIsolationPlanDialog(QWidget& window, std::function<IsolationPlanManager*()> plans,
                                shell::CommandTable& commands) {
    const QPointer<QWidget> parent(&window);
    // Copies of the command share this one pointer, so they all find the same dialog. The inner
    // QPointer turns null when the dialog is destroyed, and the next use then makes a new one.
    auto dialog = std::make_shared<QPointer<IsolationPlanDialog>>();
    commands.Set(interaction::UIID::OpenIsolationPlan, [parent, dialog, plans] {
        // The command can outlast the window, and without a parent no dialog is made.
        if (parent.isNull()) {
            return;
        }
        if (dialog->isNull()) {
            *dialog = new IsolationPlanDialog(parent, plans);
        }
        (*dialog)->show();
        (*dialog)->raise();
        (*dialog)->activateWindow();
    });
}

}  // namespace qzr::tools
