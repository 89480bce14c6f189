#pragma once

// A drop-down list of actions for a menu button: pressing the button opens the options (text and
// picture) over a full-screen blocker; choosing one reports its index and closes the list, a press beside
// it closes it too. It keeps no current value. The list is made each time it opens and thrown away 0.15 s
// after it closes; until then it does not open again.

#include <QIcon>
#include <QPointer>
#include <QPushButton>
#include <QString>

#include <cstdint>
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

class ToolsDropdown : public engine::Component {
public:
    static constexpr double CloseDelaySeconds = 0.15;

    explicit ToolsDropdown(QAbstractButton* control);

    QPointer<QAbstractButton> Control;
    std::vector<OptionData> Options;
    core::Event<std::int32_t> OnValueChanged;

    void Show();
    void Hide();
    bool IsOpen() const { return _list != nullptr; }
    QWidget* List() const { return _list.data(); }
    QWidget* Blocker() const { return _blocker.data(); }

protected:
    void OnDestroy() override;

private:
    void Choose(std::int32_t index);

    QPointer<QWidget> _list;
    QPointer<QWidget> _blocker;
    core::RoutineHandle _closing;
};

}  // namespace qzr::shell
