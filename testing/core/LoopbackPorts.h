#pragma once

namespace qzr::testing {

// A TCP port on 127.0.0.1 that nothing listens on right now (0 when none could be found).
int FreePort();
// True when something accepts connections on 127.0.0.1:port.
bool Accepts(int port);

}  // namespace qzr::testing
