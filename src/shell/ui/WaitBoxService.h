#pragma once

// The box that tells the user the program waits for something outside it (a login in the browser), with
// one button to give up: a small window of its own, so that it shows over the start screen too.

#include <QDialog>
#include <QPointer>
#include <functional>
#include <memory>

#include "platform/auth/IWaitBoxService.h"

class QLabel;
class QPushButton;

namespace qzr::shell {

class WaitBoxWindow final : public QDialog {
    Q_OBJECT
public:
    WaitBoxWindow(const std::string& text, const std::string& title, const std::string& buttonText,
                  std::function<void()> onClosed, QWidget* parent);
    ~WaitBoxWindow() override;

    QLabel* Text;
    QPushButton* Button;

protected:
    void done(int result) override;

private:
    void Finish();

    std::function<void()> _onClosed;
};

class WaitBoxService final : public platform::IWaitBoxService {
public:
    std::shared_ptr<platform::IWaitBox> ShowWaitBox(const std::string& text, const std::string& title,
                                                    const std::string& buttonText,
                                                    std::function<void()> onClosed) override;
};

}  // namespace qzr::shell
