#pragma once

// The file chooser's road to the browser clients' file dialogs, registered for the run.

namespace qzr::platform {
class IBrowserClientServices;
}

namespace qzr::remote::ui {

// Registers the file dialogs of the browser clients that `services` serves for the file chooser (once: a
// road already registered stays).
void InstallBrowserClientFileIO(platform::IBrowserClientServices& services);

}  // namespace qzr::remote::ui
