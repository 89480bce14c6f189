#pragma once

// The basic-authentication login dialog: user name, password, an optional remember-password toggle, OK
// and Cancel. The downloader that needs a login polls it frame by frame; a refused login flashes the
// panel red and the dialog waits again with what was typed.

#include <QColor>
#include <QDialog>
#include <QElapsedTimer>
#include <QPointer>
#include <memory>
#include <string>

#include "platform/auth/IBasicAuthenticationDialog.h"

class QCheckBox;
class QFrame;
class QLineEdit;
class QPushButton;
class QTimer;

namespace qzr::shell {

class AuthenticationViewer final : public QDialog {
    Q_OBJECT
public:
    explicit AuthenticationViewer(QWidget* parent = nullptr);

    void Show(const std::string& userName, const std::string& password, bool rememberPasswordEnabled);
    void SubmitForm();
    // Colours each empty field's background red (white otherwise); true when both are filled.
    bool ValidateInput();
    // The panel turns red and fades back to its colour within a second; a new failure starts again.
    void AnimateFailed();
    void Reset();

    std::string UserName() const;
    std::string Password() const;
    bool RememberPassword() const;
    bool WasCanceled() const { return _wasCanceled; }
    bool IsWaitingForInput() const { return _isWaitingForInput; }
    void SetWaitingForInput(bool waiting) { _isWaitingForInput = waiting; }
    // The panel's colour now (the red of a failure fading back).
    QColor PanelColor() const;

    QPushButton* OkButton;
    QPushButton* CancelButton;
    QLineEdit* UserNameField;
    QLineEdit* PasswordField;
    QCheckBox* RememberPasswordToggle;
    QFrame* PanelBackground;
    QWidget* RememberPasswordPanel;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void reject() override;

private:
    void Cancel();
    void SetPanelColor(const QColor& color);

    QColor _panelBackgroundOriginalColor;
    QTimer* _failedAnimation;
    QElapsedTimer _failedSince;
    bool _wasCanceled = false;
    bool _isWaitingForInput = false;
};

// The dialog as the downloader drives it; Close() destroys the window. A window destroyed otherwise
// (its parent went) counts as cancelled.
class AuthenticationDialogHandle final : public platform::IBasicAuthenticationDialog {
public:
    explicit AuthenticationDialogHandle(AuthenticationViewer* viewer) : _viewer(viewer) {}
    ~AuthenticationDialogHandle() override;

    bool IsWaitingForInput() const override { return _viewer && _viewer->IsWaitingForInput(); }
    void SetWaitingForInput() override;
    bool IsCanceled() const override { return !_viewer || _viewer->WasCanceled(); }
    std::string UserName() const override { return _viewer ? _viewer->UserName() : std::string(); }
    std::string Password() const override { return _viewer ? _viewer->Password() : std::string(); }
    bool Remember() const override { return _viewer && _viewer->RememberPassword(); }
    void PlayFailedAnimation() override;
    void Close() override;

    AuthenticationViewer* Viewer() const { return _viewer; }

private:
    QPointer<AuthenticationViewer> _viewer;
};

// Opens the dialog over the active window: what the authentication manager calls when a server asks
// for basic authentication.
std::shared_ptr<platform::IBasicAuthenticationDialog> ShowAuthenticationViewer(const std::string& userName,
                                                                               const std::string& password,
                                                                               bool rememberPasswordEnabled);

}  // namespace qzr::shell
