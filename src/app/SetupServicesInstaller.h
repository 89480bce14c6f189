#pragma once

#include "app/Setup.h"

namespace qzr::app {

// The services a start-up reaches beyond its installations, found when each is used: the loading screen
// and the message boxes that the window's shell registers for the run, and the run's command API, which
// runs a render-streaming client's commands and answers on the client's command channel.
SetupServices RegisteredSetupServices();

}  // namespace qzr::app
