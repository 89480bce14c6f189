#include "output/ui/DrawingExportInstaller.h"

#include "core/services/InstanceLocator.h"
#include "output/DrawingExport.h"
#include "pid/controller/PDFController.h"
#include "platform/access/IMessageBoxService.h"
#include "trees/TreeManager.h"

namespace qzr::output {

namespace {

// A getter of what is registered as T when it is called (null while nothing is).
template <typename T>
std::function<T*()> Registered() {
    return [] { return core::InstanceLocator::Resolve<T>(); };
}

}  // namespace

std::shared_ptr<void> InstallDrawingExport(QWidget& parent) {
    // The tree, the drawings and the PDF tabs come and go with the open model; the boxes are the window's.
    DrawingWindowServices services;
    services.Tree = Registered<trees::TreeManager>();
    services.Boxes = Registered<platform::IMessageBoxService>();
    services.Drawings = Registered<DrawingExport>();
    services.Pdfs = Registered<pid::PDFController>();
    return InstallDrawingExport(parent, std::move(services));
}

}  // namespace qzr::output
