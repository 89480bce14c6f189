/*
 * Builds the login window and keeps its answer as two flags that a caller polls, without blocking.
 * Show raises the waiting flag; a valid submit lowers it, and a cancel lowers it and marks the
 * dialog cancelled. Neither hides the window: AuthenticationDialogHandle does that in Close, after
 * the caller has read the fields. After a refused login the caller plays the failure animation and
 * sets the dialog waiting again, with the typed text still in place.
 */
#include "shell/ui/AuthenticationViewer.h"

#include <QApplication>
#include <QCheckBox>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "shell/localization/ScriptLocalization.h"
#include "shell/ui/TermBinding.h"

namespace qzr::shell {

namespace {

// How long the timer ticks. The fade itself takes the first 1000 ms; later ticks set the original
// colour again.
constexpr int FailedAnimationMs = 3000;
const QColor FailedColor(220, 40, 40);

void ColourField(QLineEdit* field, bool bad) {
    field->setStyleSheet(bad ? "QLineEdit { background: #e74c3c; }" : "QLineEdit { background: white; }");
}

}  // namespace

AuthenticationViewer::AuthenticationViewer(QWidget* parent)
    : QDialog(parent),
      OkButton(new QPushButton(this)),
      CancelButton(new QPushButton(this)),
      UserNameField(new QLineEdit(this)),
      PasswordField(new QLineEdit(this)),
      RememberPasswordToggle(new QCheckBox(this)),
      PanelBackground(new QFrame(this)),
      RememberPasswordPanel(new QWidget(this)),
      _failedAnimation(new QTimer(this)) {
    setObjectName("AuthenticationViewer");
    using Texts = ScriptLocalization::ModelSelection_Authentication;
    BindWindowTitle(this, &ScriptLocalization::Shell_AuthenticationViewer::TXT_Login);
    BindText(OkButton, &ScriptLocalization::Resources_Prefabs_UI_AttributeConditionPopup::TXT_OK);
    BindText(CancelButton, &ScriptLocalization::Resources_Prefabs_UI_AttributeConditionPopup::TXT_Cancel);
    BindText(RememberPasswordToggle, &Texts::TXT_RememberPassword);
    OkButton->setObjectName("OkButton");
    CancelButton->setObjectName("CancelButton");
    UserNameField->setObjectName("UserNameField");
    PasswordField->setObjectName("PasswordField");
    PasswordField->setEchoMode(QLineEdit::Password);
    RememberPasswordToggle->setObjectName("RememberPasswordToggle");
    PanelBackground->setObjectName("PanelBackground");
    RememberPasswordPanel->setObjectName("RememberPasswordPanel");
    // Marks OK as the button that QDialog presses for Return. keyPressEvent below takes the key
    // before that happens.
    OkButton->setDefault(true);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(PanelBackground);
    PanelBackground->setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(PanelBackground);
    auto* question = new QLabel(PanelBackground);
    BindText(question, &Texts::TXT_AuthenticationRequired);
    layout->addWidget(question);
    auto* form = new QFormLayout();
    auto* userNameLabel = new QLabel(PanelBackground);
    BindText(userNameLabel, &Texts::TXT_UserName);
    auto* passwordLabel = new QLabel(PanelBackground);
    BindText(passwordLabel, &Texts::TXT_Password);
    // Adding the fields to this form makes them children of PanelBackground, although they were
    // created under the dialog. The toggle and the buttons move in the same way.
    form->addRow(userNameLabel, UserNameField);
    form->addRow(passwordLabel, PasswordField);
    layout->addLayout(form);
    auto* remember = new QHBoxLayout(RememberPasswordPanel);
    remember->setContentsMargins(0, 0, 0, 0);
    remember->addWidget(RememberPasswordToggle);
    layout->addWidget(RememberPasswordPanel);
    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    buttons->addWidget(OkButton);
    buttons->addWidget(CancelButton);
    layout->addLayout(buttons);

    // Read before any failure has coloured the panel, because every fade ends at this value.
    _panelBackgroundOriginalColor = PanelBackground->palette().color(QPalette::Window);
    connect(CancelButton, &QPushButton::clicked, this, [this] { Cancel(); });
    connect(OkButton, &QPushButton::clicked, this, [this] { SubmitForm(); });
    // About 60 steps a second.
    _failedAnimation->setInterval(16);
    connect(_failedAnimation, &QTimer::timeout, this, [this] {
        const qint64 elapsed = _failedSince.elapsed();
        // The tick that stops the timer still sets a colour below, so the last one painted is the
        // original.
        if (elapsed >= FailedAnimationMs) {
            _failedAnimation->stop();
        }
        // t is the share of the fade that is done, held between 0 and 1. After 500 ms it is 0.5,
        // and a panel whose own red is 240 shows (220 + 240) / 2 = 230. From 1000 ms on it stays
        // 1.
        const double t = std::clamp(static_cast<double>(elapsed) / 1000.0, 0.0, 1.0);
        const QColor& to = _panelBackgroundOriginalColor;
        SetPanelColor(QColor::fromRgbF(FailedColor.redF() + (to.redF() - FailedColor.redF()) * t,
                                       FailedColor.greenF() + (to.greenF() - FailedColor.greenF()) * t,
                                       FailedColor.blueF() + (to.blueF() - FailedColor.blueF()) * t));
    });
}

// Fills the form and returns at once, as show() does not wait for an answer. Text fields take the
// focus where typing is needed: the name when it is empty, otherwise the password.
void AuthenticationViewer::Show(const std::string& userName, const std::string& password,
                                bool rememberPasswordEnabled) {
    UserNameField->setText(QString::fromStdString(userName));
    RememberPasswordPanel->setVisible(rememberPasswordEnabled);
    // A password handed over while remembering is disabled is not put into the field. An empty one
    // leaves the toggle and the field as they were.
    if (rememberPasswordEnabled && !password.empty()) {
        RememberPasswordToggle->setChecked(true);
        PasswordField->setText(QString::fromStdString(password));
    }
    // Both flags are set before the window appears. A cancel from an earlier showing would
    // otherwise still count.
    _wasCanceled = false;
    _isWaitingForInput = true;
    show();
    raise();
    activateWindow();
    (UserNameField->text().isEmpty() ? UserNameField : PasswordField)->setFocus();
}

void AuthenticationViewer::SubmitForm() {
    // With an empty field the dialog goes on waiting, and the colours show what is missing.
    if (ValidateInput()) {
        _isWaitingForInput = false;
    }
}

bool AuthenticationViewer::ValidateInput() {
    // Text is not trimmed, so a single space counts as filled. Both fields are tested before
    // either is coloured, so two empty fields both turn red.
    const bool user = !UserNameField->text().isEmpty();
    const bool password = !PasswordField->text().isEmpty();
    ColourField(UserNameField, !user);
    ColourField(PasswordField, !password);
    return user && password;
}

void AuthenticationViewer::AnimateFailed() {
    _failedAnimation->stop();
    // Restarting the clock puts a fade in progress back to its beginning. The red is set directly
    // so that it shows before the first tick.
    _failedSince.start();
    SetPanelColor(FailedColor);
    _failedAnimation->start();
}

// Empties what the user entered. The waiting and cancelled flags are not touched; Show sets them.
void AuthenticationViewer::Reset() {
    _failedAnimation->stop();
    UserNameField->clear();
    PasswordField->clear();
    RememberPasswordToggle->setChecked(false);
}

std::string AuthenticationViewer::UserName() const {
    return UserNameField->text().toStdString();
}

std::string AuthenticationViewer::Password() const {
    return PasswordField->text().toStdString();
}

bool AuthenticationViewer::RememberPassword() const {
    return RememberPasswordToggle->isChecked();
}

QColor AuthenticationViewer::PanelColor() const {
    return PanelBackground->palette().color(QPalette::Window);
}

void AuthenticationViewer::SetPanelColor(const QColor& color) {
    // Works on a copy of the palette, so the panel's other colours stay.
    QPalette palette = PanelBackground->palette();
    palette.setColor(QPalette::Window, color);
    PanelBackground->setPalette(palette);
}

void AuthenticationViewer::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // The key ends here. Passed on to QDialog it would press the default button and submit a
        // second time. Other keys go on, among them Escape, which arrives in reject().
        SubmitForm();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void AuthenticationViewer::reject() {
    // Escape and the window's close button cancel, as the Cancel button does; the window stays until the
    // downloader closes it.
    Cancel();
}

// Not waiting and cancelled means give up; not waiting and not cancelled means the fields hold an
// answer.
void AuthenticationViewer::Cancel() {
    _wasCanceled = true;
    _isWaitingForInput = false;
}

// Letting go of the last reference to the handle closes the window, even if the caller never
// called Close().
AuthenticationDialogHandle::~AuthenticationDialogHandle() {
    Close();
}

// Does not take back a cancel: the cancelled flag stays until the next Show.
void AuthenticationDialogHandle::SetWaitingForInput() {
    if (_viewer) {
        _viewer->SetWaitingForInput(true);
    }
}

void AuthenticationDialogHandle::PlayFailedAnimation() {
    if (_viewer) {
        _viewer->AnimateFailed();
    }
}

void AuthenticationDialogHandle::Close() {
    if (_viewer) {
        _viewer->hide();
        // Deleted later because Close may be called while the window is still handling an event.
        // With the pointer cleared a second Close does nothing, the handle reports cancelled, and
        // name and password read as empty, so they must be fetched before.
        _viewer->deleteLater();
        _viewer = nullptr;
    }
}

std::shared_ptr<platform::IBasicAuthenticationDialog> ShowAuthenticationViewer(const std::string& userName,
                                                                               const std::string& password,
                                                                               bool rememberPasswordEnabled) {
    auto* viewer = new AuthenticationViewer(QApplication::activeWindow());
    // Set before Show, since changing window flags hides a widget that is already visible.
    viewer->setWindowFlag(Qt::Dialog);
    viewer->Show(userName, password, rememberPasswordEnabled);
    return std::make_shared<AuthenticationDialogHandle>(viewer);
}

}  // namespace qzr::shell
