#pragma once

// The P&ID installer: the element storages of the sheets inside the model's registry, the P&ID viewer in
// the running program (the sheet list's repository, the layer that holds the sheet views with its
// camera, the tab and viewer controllers, and what they need of the 3D side: gestures and the camera lock
// while a sheet is shown), and the repository of the package's drawings.

#include <memory>

namespace qzr::core {
class MessageManager;
}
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

namespace qzr::pid {

class DrawingRepository;
class PDFRepository;

struct PidInstallation {
    std::shared_ptr<model::elements::MasterElementStorage> MasterElements;
    std::unique_ptr<DrawingRepository> Drawings;
    std::unique_ptr<PDFRepository> Documents;

    PidInstallation();
    PidInstallation(PidInstallation&&) noexcept;
    PidInstallation& operator=(PidInstallation&&) noexcept;
    ~PidInstallation();

    // Withdraws the registry and ends the drawings' repository.
    void Uninstall();
};

// Registers the registry of every element: the model's `elements`, the sheets' elements, and the own
// storages of sketches, sprayings, points of interest and P&ID sketches.
void InstallElementStorages(PidInstallation& pid, std::shared_ptr<model::elements::ElementStorage> elements);

// Registers the P&ID repository (which starts reading the sheet list) and adds the viewer's objects to
// the scene. The tab bar joins when the window announces it.
void AddSorviPidViewer(std::shared_ptr<const model::ModelFilePathProvider> paths,
                       std::shared_ptr<model::elements::MasterElementStorage> master,
                       core::MessageManager* messages);

// Starts the repositories of the package's PDF drawings and of its documents, each when the package has
// its list, and adds the PDF views' layer with its camera and controller.
void StartDrawingRepository(PidInstallation& pid,
                            std::shared_ptr<platform::IFileDownloaderFactory> downloaders,
                            std::shared_ptr<const model::ModelFilePathProvider> paths);

}  // namespace qzr::pid
