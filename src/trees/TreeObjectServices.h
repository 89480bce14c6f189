#pragma once

// What the tree's own kinds of objects (pictures, drawings, saved views, tickets, isolation plans) work with,
// handed to each through its kind's factory and reader (RegisterBaseObjectTypes) and on to its copies. The
// tree manager comes and goes with the open package, the viewers, dialogs and devices with the window: each
// is a getter that gives what is there when asked (none while it is not). The tree library's installer
// fills them (RegisteredTreeObjectServices).

#include <functional>
#include <memory>

namespace qzr::attributes {
class IThreeDTabSwitcher;
}
namespace qzr::interaction::views {
class ViewsManager;
}
namespace qzr::model::render {
class IScreenshotService;
}
namespace qzr::platform {
class IMessageBoxService;
}

namespace qzr::trees {

class IDeviceCamera;
class IDrawingExportWindow;
class IDrawingFileWriter;
class IDrawingViewer;
class IFileSaveChooser;
class IIsolationPlanManager;
class IPictureViewer;
class TreeManager;

struct TreeObjectServices {
    std::function<TreeManager*()> Trees;
    std::function<platform::IMessageBoxService*()> Boxes;
    // Where an object asks for the path it saves to.
    std::function<IFileSaveChooser*()> SaveChooser;
    std::function<IPictureViewer*()> PictureViewer;
    std::function<model::render::IScreenshotService*()> Screenshots;
    std::function<IDeviceCamera*()> DeviceCamera;
    std::function<interaction::views::ViewsManager*()> Views;
    std::function<attributes::IThreeDTabSwitcher*()> ThreeDTab;
    std::function<IDrawingExportWindow*()> DrawingExport;
    std::function<IDrawingViewer*()> DrawingViewer;
    std::function<const IDrawingFileWriter*()> DrawingWriter;
    // Where an isolation plan of the server is saved.
    std::function<IIsolationPlanManager*()> IsolationPlans;
};

using TreeObjectServicesPtr = std::shared_ptr<const TreeObjectServices>;

// What `getter` gives, or none when it is not set.
template <typename T>
T* Ask(const std::function<T*()>& getter) {
    return getter ? getter() : nullptr;
}

}  // namespace qzr::trees
