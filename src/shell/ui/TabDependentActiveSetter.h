#pragma once

// Shows its scene object only while a tab of one of the chosen kinds is selected. An object the user hid
// while its tab was selected stays hidden when its tab comes back.

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "engine/scene/Component.h"
#include "shell/TabInfo.h"

namespace qzr::shell {

class TabButtonController;
struct TabChangedEventArgs;

class TabDependentActiveSetter : public engine::Component {
public:
    // `tabs` answers the window's tab bar (none before it is made: the object is left as it is).
    explicit TabDependentActiveSetter(std::function<TabButtonController*()> tabs) : _tabs(std::move(tabs)) {}

    std::vector<TabViewType> ActiveIn;

    virtual bool State() const { return _active; }

protected:
    void Start() override;
    void OnDestroy() override;

private:
    void OnTabChanged(const TabChangedEventArgs& e);
    bool IsActiveIn(TabViewType kind) const;

    std::function<TabButtonController*()> _tabs;
    // The tab bar subscribed to.
    TabButtonController* _subscribed = nullptr;
    bool _active = false;
    bool _previouslyActive = false;
    std::uint64_t _token = 0;
};

}  // namespace qzr::shell
