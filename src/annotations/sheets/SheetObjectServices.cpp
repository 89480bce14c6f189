/*
 * Finds the sheet repository and the place for error messages anew at each call, with a fallback
 * where the viewer or the message box is absent.
 */
#include "annotations/sheets/SheetObjectServices.h"

#include "core/logging/IDebugLogger.h"
#include "pid/controller/SorviPidController.h"
#include "pid/controller/ViewLoadManager.h"
#include "platform/access/IMessageBoxService.h"

namespace qzr::annotations {

pid::SorviPidRepository* SheetObjectServices::Repository() const {
    pid::SorviPidController* controller = Program.Viewer();
    // Once a view loader exists its answer is final, even when that is null.
    if (controller != nullptr && controller->ViewLoadManager() != nullptr) {
        return controller->ViewLoadManager()->Repository();
    }
    return Program.SheetRepository();
}

void SheetObjectServices::ShowError(const std::string& text) const {
    if (platform::IMessageBoxService* boxes = Program.Messagebox()) {
        boxes->ShowError(text);
    } else {
        core::Logger().LogError(text);
    }
}

// Lets holders dereference the pointer without a null test.
SheetServices OrNoSheetServices(SheetServices services) {
    return services ? std::move(services) : std::make_shared<const SheetObjectServices>();
}

}  // namespace qzr::annotations
