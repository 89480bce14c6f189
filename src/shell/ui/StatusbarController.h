#pragma once

// The status bar of the main screen: the status messages of every feature, one per line, the oldest
// first; errors in red. Hidden while there is no message. A line wider than the bar is cut with an
// ellipsis at its end (again whenever the bar's width or the messages change); the whole text is the
// label's tooltip and its `wholeText` property.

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

    // The name of the label's property that holds the whole plain text of its messages, one per line.
    static constexpr const char* WholeTextProperty = "wholeText";

protected:
    void Start() override;
    void OnDestroy() override;

private:
    void Show(const std::vector<std::string>& texts);

    QPointer<QObject> _fitter;
    std::uint64_t _token = 0;
    bool _subscribed = false;
};

}  // namespace qzr::shell
