#include "platform/http/NetworkReachability.h"

#include <ifaddrs.h>
#include <net/if.h>

namespace qzr::platform {

bool HasNetworkReachability() {
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0) {
        return false;
    }
    bool found = false;
    for (const ifaddrs* entry = list; entry != nullptr && !found; entry = entry->ifa_next) {
        const unsigned flags = entry->ifa_flags;
        found = entry->ifa_addr != nullptr && (flags & IFF_UP) != 0 && (flags & IFF_RUNNING) != 0 &&
                (flags & IFF_LOOPBACK) == 0;
    }
    ::freeifaddrs(list);
    return found;
}

}  // namespace qzr::platform
