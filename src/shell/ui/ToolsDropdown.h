#pragma once

// A drop-down list of actions for a menu button: pressing the button opens the options (text and
// picture) over a full-screen blocker; choosing one reports its index and closes the list, a press beside
// it, on the button again or Escape closes it too. It keeps no current value. The list is made each time it
// opens and thrown away 0.15 s after it closes; until then it does not open again.

#include <QIcon>
#include <QPointer>
#include <QPushButton>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "core/jobs/ExecutionController.h"
#include "core/messages/Event.h"
#include "engine/scene/Component.h"

namespace qzr::shell {

struct OptionData {
    std::optional<QString> Text;
    std::optional<QIcon> Image;
};

// One option of the open list: its text and picture on a flat button. The pointer over it gives it the
// keyboard focus, so the keys go on from where the pointer is; Escape on it closes the list.
class DropdownItem : public QPushButton {
    Q_OBJECT

public:
    DropdownItem(QWidget* list, const OptionData& option, std::function<void()> cancel);

    std::optional<QString> Text;
    std::optional<QIcon> Image;
    QPushButton* Button() { return this; }

protected:
    void enterEvent(QEnterEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::function<void()> _cancel;
};

class ToolsDropdown : public engine::Component {
public:
    static constexpr double CloseDelaySeconds = 0.15;

    // The list closes a moment after the pointer leaves it, timed by the job executor `executor` answers
    // (none: at once).
    ToolsDropdown(QAbstractButton* control, std::function<core::ExecutionController*()> executor);

    QPointer<QAbstractButton> Control;
    std::vector<OptionData> Options;
    core::Event<std::int32_t> OnValueChanged;

    void Show();
    void Hide();
    bool IsOpen() const { return _list != nullptr; }
    QWidget* List() const { return _list.data(); }
    QWidget* Blocker() const { return _blocker.data(); }
    // The items of the open list, in option order (none while it is closed).
    std::vector<DropdownItem*> Items() const;

protected:
    void OnDestroy() override;

private:
    void Choose(std::int32_t index);

    QPointer<QWidget> _list;
    QPointer<QWidget> _blocker;
    std::function<core::ExecutionController*()> _executor;
    core::RoutineHandle _closing;
};

}  // namespace qzr::shell
