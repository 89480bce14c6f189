#pragma once

// Shows its scene object only while a tab of one of the chosen kinds is selected. An object the user hid
// while its tab was selected stays hidden when its tab comes back.

#include <cstdint>
#include <vector>

#include "engine/scene/Component.h"
#include "shell/TabInfo.h"

namespace qzr::shell {

struct TabChangedEventArgs;

class TabDependentActiveSetter : public engine::Component {
public:
    std::vector<TabViewType> ActiveIn;

    virtual bool State() const { return _active; }

protected:
    void Start() override;
    void OnDestroy() override;

private:
    void OnTabChanged(const TabChangedEventArgs& e);
    bool IsActiveIn(TabViewType kind) const;

    bool _active = false;
    bool _previouslyActive = false;
    bool _subscribed = false;
    std::uint64_t _token = 0;
};

}  // namespace qzr::shell
