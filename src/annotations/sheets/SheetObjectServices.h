#pragma once

// What the tree objects of the P&ID sheets (sketches, sheet comments, isolation points, the legend
// positions) reach of the program: the annotations' own services, the sheet comments' manager, and
// getters of what comes later (the sheet tabs' controller and the sheets' custom attributes with the
// model, the sketch group's active layer label with the window). The annotations installer makes one and
// hands it to the kinds' factories and readers, which hand it to every object they make.

#include <functional>
#include <memory>
#include <string>

#include "annotations/AnnotationServices.h"

namespace qzr::attributes {
class AttributeEventManager;
class CustomAttributeRepositoryManager;
}  // namespace qzr::attributes
namespace qzr::pid {
class IPdfExportProgress;
class PersistenceManager;
class SorviPidTabController;
namespace sketch {
class IActiveLayerDisplay;
}
}  // namespace qzr::pid
namespace qzr::platform {
class IFileDownloaderFactory;
}

namespace qzr::annotations {

class SvgCommentManager;

struct SheetObjectServices {
    AnnotationServices Program;
    std::weak_ptr<SvgCommentManager> SheetComments;
    std::function<pid::SorviPidTabController*()> SheetTabs;
    // What loads sketch and colour containers onto the sheets (with the P&ID viewer).
    std::function<pid::PersistenceManager*()> SketchFiles;
    std::function<pid::sketch::IActiveLayerDisplay*()> ActiveLayerLabel;
    std::function<attributes::CustomAttributeRepositoryManager*()> CustomAttributes;
    std::function<attributes::AttributeEventManager*()> AttributeEvents;
    std::function<platform::IFileDownloaderFactory*()> Downloaders;
    // How the window shows a PDF export's progress (its loading screen), once it has one.
    std::function<pid::IPdfExportProgress*()> PdfProgress;

    // The installation holds the manager while its objects live; none before and after.
    SvgCommentManager* CommentManager() const { return SheetComments.lock().get(); }
    pid::SorviPidTabController* TabController() const { return SheetTabs ? SheetTabs() : nullptr; }
    pid::sketch::IActiveLayerDisplay* ActiveLayer() const {
        return ActiveLayerLabel ? ActiveLayerLabel() : nullptr;
    }
    attributes::CustomAttributeRepositoryManager* CustomAttributeStores() const {
        return CustomAttributes ? CustomAttributes() : nullptr;
    }
    attributes::AttributeEventManager* AttributeEventStores() const {
        return AttributeEvents ? AttributeEvents() : nullptr;
    }
    platform::IFileDownloaderFactory* FileDownloaders() const {
        return Downloaders ? Downloaders() : nullptr;
    }

    // The repository of the viewer's view loader, else the package's; none without either.
    pid::SorviPidRepository* Repository() const;
    // In the window's box, else in the log.
    void ShowError(const std::string& text) const;
};

using SheetServices = std::shared_ptr<const SheetObjectServices>;

// The services given, or ones that reach nothing when none are.
SheetServices OrNoSheetServices(SheetServices services);

}  // namespace qzr::annotations
