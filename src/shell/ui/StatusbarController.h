#pragma once

// The status bar of the main screen: the status messages of every feature, one per line, the oldest
// first; errors in red. Hidden while there is no message.

#include <cstdint>
#include <string>
#include <vector>

#include <QLabel>
#include <QPointer>
#include <QWidget>

#include "engine/scene/Component.h"

namespace qzr::shell {

class StatusbarController : public engine::Component {
public:
    StatusbarController(QWidget* baseContainer, QLabel* text);

    // Widgets of the main screen, which may go before the component does.
    QPointer<QWidget> BaseContainer;
    QPointer<QLabel> Text;

protected:
    void Start() override;
    void OnDestroy() override;

private:
    void Show(const std::vector<std::string>& texts);

    std::uint64_t _token = 0;
    bool _subscribed = false;
};

}  // namespace qzr::shell
