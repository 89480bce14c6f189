#pragma once

// The QR code scanner's tab: the tools menu's "Scan QR code" (QRDecodeView) opens the scanner in a tab of
// its own over the 3D view, or switches to it when it is open. A confirmed code closes the tab and brings
// the 3D view back before its command runs; closing the tab ends the scanner and its camera.

#include <QPointer>

#include <string>

#include "api/ui/QrScannerView.h"
#include "shell/ui/GenericTabButtonController.h"

namespace qzr::shell {
class CommandTable;
}

namespace qzr::api {

class QrTabButtonController final : public shell::GenericTabButtonController {
public:
    // The scanner's view fills `canvas`, a widget over the 3D view that shows while the tab is in front.
    QrTabButtonController(QWidget* canvas, QrScannerServices services);

    static std::string TabKey();
    // The scanner of the open tab, or null.
    QrScannerView* View() const { return _scanner; }
    // Closes the tab and switches to the 3D tab.
    void Close();

protected:
    engine::SceneObject* CreateView() override;

private:
    QrScannerServices _services;
    QPointer<QrScannerView> _scanner;
};

// Makes the tab's controller over `view` (a widget of the window that stays while the program runs) and
// the menu command QRDecodeView that opens it, a row of `commands`, which outlives the window.
QrTabButtonController* InstallQrScanner(QWidget& view, QrScannerServices services,
                                        shell::CommandTable& commands);

}  // namespace qzr::api
