#pragma once

// What the search panel reaches of the open package: the factory of the result lists' managers, the
// elements whose drawings the P&ID results are filtered by, and the sheets' views. Each getter gives the
// service present when it is called; none until it is set, and none while no package is open.

#include <functional>

namespace qzr::model::elements {
class MasterElementStorage;
}

namespace qzr::attributes {

class ISorviPidSearchViews;
class SearchManagerFactory;

struct SearchPanelServices {
    std::function<const SearchManagerFactory*()> SearchManagers = [] {
        return static_cast<const SearchManagerFactory*>(nullptr);
    };
    std::function<const model::elements::MasterElementStorage*()> Elements = [] {
        return static_cast<const model::elements::MasterElementStorage*>(nullptr);
    };
    std::function<ISorviPidSearchViews*()> SheetViews = [] {
        return static_cast<ISorviPidSearchViews*>(nullptr);
    };
};

}  // namespace qzr::attributes
