#pragma once

// Runs an action each time a widget receives an event of one type (shown, clicked, ...), leaving the
// event to the widget. It lives as long as the widget it watches.

#include <QEvent>
#include <QObject>

#include <functional>
#include <utility>

namespace qzr::shell {

class EventAction final : public QObject {
public:
    EventAction(QObject* watched, QEvent::Type type, std::function<void()> act)
        : QObject(watched), _type(type), _act(std::move(act)) {
        watched->installEventFilter(this);
    }

    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == _type) {
            _act();
        }
        return false;
    }

private:
    QEvent::Type _type;
    std::function<void()> _act;
};

}  // namespace qzr::shell
