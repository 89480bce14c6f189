/*
 * Shows a small waiting window and hands the caller a handle that can close it. The user giving
 * up, the handle closing and the window being destroyed all end in the same step, which runs the
 * caller's callback at most once.
 */
#include "shell/ui/WaitBoxService.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace qzr::shell {

namespace {

// Closes the window when the last owner lets go, so the caller must keep the handle for as long as
// the box should show.
class WaitBox final : public platform::IWaitBox {
public:
    explicit WaitBox(WaitBoxWindow* window) : _window(window) {}
    ~WaitBox() override { Close(); }
    void Close() override {
        if (_window) {
            _window->close();
            // Deletion is deferred because Close may be called from onClosed, while the window's
            // own done() is still running.
            _window->deleteLater();
            _window = nullptr;
        }
    }

private:
    // Becomes null by itself if the parent window deletes the box first.
    QPointer<WaitBoxWindow> _window;
};

}  // namespace

WaitBoxWindow::WaitBoxWindow(const std::string& text, const std::string& title, const std::string& buttonText,
                             std::function<void()> onClosed, QWidget* parent)
    : QDialog(parent),
      Text(new QLabel(QString::fromStdString(text), this)),
      Button(new QPushButton(QString::fromStdString(buttonText), this)),
      _onClosed(std::move(onClosed)) {
    setObjectName("WaitBox");
    setWindowTitle(QString::fromStdString(title));
    Text->setObjectName("Text");
    Text->setWordWrap(true);
    Button->setObjectName("Button");
    // Nothing is preselected: a key pressed while the box appears (Enter in the browser's window a moment
    // too late) must not cancel the login. Escape and a click still give up.
    Button->setAutoDefault(false);
    Button->setDefault(false);
    Button->setFocusPolicy(Qt::TabFocus);
    setFocusPolicy(Qt::StrongFocus);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Text);
    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    buttons->addWidget(Button);
    layout->addLayout(buttons);
    connect(Button, &QPushButton::clicked, this, [this] { reject(); });
}

// Covers a window destroyed without being closed, for example along with its parent.
WaitBoxWindow::~WaitBoxWindow() {
    Finish();
}

// The base call hides the dialog first, so the callback runs with the box already gone from the
// screen.
void WaitBoxWindow::done(int result) {
    QDialog::done(result);
    Finish();
}

// The member is emptied before the call, so a callback that closes the box again finds nothing
// left to run.
void WaitBoxWindow::Finish() {
    // Once, however the box closes: its button, Escape, the window's close button, or Close().
    if (auto onClosed = std::exchange(_onClosed, nullptr)) {
        onClosed();
    }
}

std::shared_ptr<platform::IWaitBox> WaitBoxService::ShowWaitBox(const std::string& text,
                                                                const std::string& title,
                                                                const std::string& buttonText,
                                                                std::function<void()> onClosed) {
    auto* window =
        new WaitBoxWindow(text, title, buttonText, std::move(onClosed), QApplication::activeWindow());
    window->setWindowFlag(Qt::Dialog);
    window->show();
    window->raise();
    window->setFocus(Qt::OtherFocusReason);
    return std::make_shared<WaitBox>(window);
}

}  // namespace qzr::shell
