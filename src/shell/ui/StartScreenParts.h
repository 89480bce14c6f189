#pragma once

// Three small parts of the start screen: the pop-up that offers a copy saved on the device, the help
// panel, and a text that keeps its end in view when it is wider than its place.

#include <QDialog>
#include <QFrame>
#include <QLabel>

class QPushButton;

namespace qzr::shell {

// Asks whether to open the copy of a project saved on this device. The caller polls IsWaitingForInput.
class LocalModelPrompt final : public QDialog {
    Q_OBJECT
public:
    explicit LocalModelPrompt(QWidget* parent);

    void Show();
    void Hide() { hide(); }
    bool WasCanceled() const { return _wasCanceled; }
    bool IsWaitingForInput() const { return _isWaitingForInput; }

    QPushButton* YesButton;
    QPushButton* NoButton;

protected:
    void reject() override;

private:
    bool _wasCanceled = false;
    bool _isWaitingForInput = false;
};

// The help over the start screen: a small panel on a smartphone-sized display, a medium one otherwise.
// A click anywhere in the window, on it or beside it, or Escape closes it.
class HelpViewController final : public QFrame {
    Q_OBJECT
public:
    explicit HelpViewController(QWidget* parent);

    void Open();
    void OnClick() { hide(); }

    QLabel* HelpPanelMedium;
    QLabel* HelpPanelSmall;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// A one-line text that, when wider than its place, shows its end at the right edge (a path's last
// folders matter most).
class DynamicTextWidth final : public QLabel {
    Q_OBJECT
public:
    explicit DynamicTextWidth(QWidget* parent) : QLabel(parent) {}
    // Where the text starts: 0 when it fits, negative when it is moved left to show its end.
    int TextOffset() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    QSize minimumSizeHint() const override;
};

}  // namespace qzr::shell
