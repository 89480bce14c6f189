#pragma once

namespace qzr::platform {

// Whether the device has any network besides its loopback: an interface that is up and running with an
// address.
bool HasNetworkReachability();

}  // namespace qzr::platform
