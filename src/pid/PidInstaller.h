#pragma once

// The P&ID installer: the element storages of the sheets inside the model's registry, the P&ID viewer in
// the running program (the sheet list's repository, the layer that holds the sheet views with its
// camera, the tab and viewer controllers, and what they need of the 3D side: gestures and the camera lock
// while a sheet is shown), and the repository of the package's drawings.

#include <memory>

#include "engine/scene/Ref.h"
#include "pid/view/ViewerServices.h"

namespace qzr::core {
struct CoreInstallation;
}
namespace qzr::engine {
class FontLibrary;
}
namespace qzr::interaction {
class CameraFittingController;
class Selection;
}  // namespace qzr::interaction
namespace qzr::platform {
class IFileDownloaderFactory;
}
namespace qzr::model {
class ModelFilePathProvider;
namespace elements {
class ElementStorage;
class MasterElementStorage;
}  // namespace elements
}  // namespace qzr::model

namespace qzr::attributes {
struct AttributeInstallation;
}
namespace qzr::trees {
class TreeManager;
}

namespace qzr::pid {

class DrawingRepository;
class ElementLinks;
class ElementSheets;
class PDFController;
class PDFRepository;
class PersistenceManager;
class SheetAttributeComments;
class SheetEditHighlight;
class SheetGestures;
class SheetPointer;
class SheetSearchViews;
class SorviPidColorController;
class SorviPidColorFileTarget;
class SorviPidColouring;
class SorviPidController;
class SorviPidRepository;
struct PackageDrawings;
namespace annotate {
class SorviPidAutomaticLabelingController;
class SorviPidLegendHandlers;
}  // namespace annotate
namespace sketch {
class SorviPidSketchController;
struct SketchItemServices;
}  // namespace sketch

struct PidInstallation {
    std::shared_ptr<model::elements::MasterElementStorage> MasterElements;
    // What the viewer's controllers reach of the program (AddSorviPidViewer).
    ViewerServices Services;
    // The P&ID viewer's services (AddSorviPidViewer).
    std::shared_ptr<SorviPidRepository> Sheets;
    std::shared_ptr<SorviPidColorController> Colors;
    // The viewer's controller component (AddSorviPidViewer), which goes with its scene object.
    engine::Ref<SorviPidController> Viewer;
    std::shared_ptr<SheetSearchViews> SearchViews;
    std::shared_ptr<ElementSheets> ElementDrawings;
    std::shared_ptr<ElementLinks> Links;
    std::shared_ptr<SorviPidColorFileTarget> ColorFiles;
    std::shared_ptr<sketch::SorviPidSketchController> Sketches;
    // Sketch and colour containers loaded onto the viewer's sheets (the annotations' isolation points and
    // the linked documents of tickets load theirs through it).
    std::shared_ptr<PersistenceManager> SketchFiles;
    // What the sketch item factories reach beyond the sheet.
    std::shared_ptr<sketch::SketchItemServices> ItemServices;
    std::shared_ptr<SorviPidColouring> Colouring;
    std::shared_ptr<SheetEditHighlight> EditHighlight;
    std::shared_ptr<SheetAttributeComments> AttributeComments;
    // What the sheets read of the 3D view's pointer and gesture.
    std::shared_ptr<SheetGestures> Gestures;
    std::shared_ptr<SheetPointer> Pointer;
    std::shared_ptr<annotate::SorviPidLegendHandlers> Legends;
    // The sheets' automatic labels, handed the viewer's services while the viewer is there.
    annotate::SorviPidAutomaticLabelingController* Labels = nullptr;
    // The package's drawings and documents (StartDrawingRepository), and what the viewer's services
    // reach of them.
    std::unique_ptr<DrawingRepository> Drawings;
    std::unique_ptr<PDFRepository> Documents;
    std::shared_ptr<PackageDrawings> PackageDocuments;

    PidInstallation();
    PidInstallation(PidInstallation&&) noexcept;
    PidInstallation& operator=(PidInstallation&&) noexcept;
    ~PidInstallation();

    // The controller of the package's PDF documents; null before StartDrawingRepository and once it went.
    PDFController* DocumentsController() const;

    // Withdraws the registry and the viewer's services and ends the drawings' repository.
    void Uninstall();
};

// Registers the registry of every element: the model's `elements`, the sheets' elements, and the own
// storages of sketches, sprayings, points of interest and P&ID sketches.
void InstallElementStorages(PidInstallation& pid, std::shared_ptr<model::elements::ElementStorage> elements);

// Makes the P&ID repository (which starts reading the sheet list) on the registry of `pid` and the
// viewer's services, registers them and adds the viewer's objects to the scene: the sheets' layer with
// its camera, the tab and viewer controllers. The sheets' colouring reads the custom attributes of
// `attributes`; the automatic labels follow its changeable values; the sheets follow its selection, the
// 3D view's, and a jump into the model fits its camera fitting. The viewer's sketches are checked against
// the user object tree `tree`. The tab bar joins when the window announces it. The viewer tells core's
// message manager, runs its jobs on core's executor and reads core's GUI state. The sheets' texts take
// their faces from `fonts`, the run's, which outlive the installation.
void AddSorviPidViewer(PidInstallation& pid, std::shared_ptr<const model::ModelFilePathProvider> paths,
                       const attributes::AttributeInstallation& attributes,
                       const core::CoreInstallation& coreInstallation, trees::TreeManager* tree,
                       engine::FontLibrary& fonts);

// Starts the repositories of the package's PDF drawings and of its documents, each when the package has
// its list, and adds the PDF views' layer with its camera and controller; a click on a drawing's area
// selects in `selection`, the 3D view's, and fits the camera with `fitting` (none: the camera stays).
void StartDrawingRepository(PidInstallation& pid,
                            std::shared_ptr<platform::IFileDownloaderFactory> downloaders,
                            std::shared_ptr<const model::ModelFilePathProvider> paths,
                            interaction::Selection* selection, interaction::CameraFittingController* fitting);

}  // namespace qzr::pid
