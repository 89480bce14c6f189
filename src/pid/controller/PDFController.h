#pragma once

// Opens the package's PDF drawings and documents in tabs of their own: downloads the file, reads it, makes
// its view (PdfDrawingView) and its tab, and for a drawing places the clickable areas of its XML companion
// over the page. It shows the view of the selected PDF tab with the PDF camera, holds the 3D view's
// navigation and picking while one is shown (the drawing or document mode), and lets a view go with its
// tab.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/ids/Guid.h"
#include "core/jobs/ExecutionController.h"
#include "engine/scene/Component.h"
#include "pid/controller/SorviPidSeams.h"

namespace qzr::engine {
class Camera;
}

namespace qzr::model {
class ModelFilePathProvider;
}

namespace qzr::platform {
class IFileDownloaderFactory;
}

namespace qzr::pid {

class PdfDrawingView;

class PDFController final : public engine::Component {
public:
    PDFController();
    ~PDFController() override;

    void SetServices(std::shared_ptr<platform::IFileDownloaderFactory> downloaders,
                     std::shared_ptr<const model::ModelFilePathProvider> paths, engine::Camera* camera);
    void SetTabBar(IPdfTabBar* tabBar);
    // How the links of the documents' pages to web and mail addresses open (the desktop's opener); without
    // it they do not.
    void SetUrlOpener(std::function<bool(const std::string&)> openUrl) { _openUrl = std::move(openUrl); }

    // Opens the drawing in its tab (or selects its open tab); `opened` learns whether it could be shown.
    // The element to show is kept for callers that focus one; the page is shown whole.
    void OpenDrawing(const std::shared_ptr<DrawingElement>& drawing, std::optional<core::Guid> element,
                     std::function<void(bool)> opened);
    void OpenDocument(const std::shared_ptr<DrawingElement>& document, std::function<void(bool)> opened);

    // The view of the selected tab, or null while no PDF tab is selected.
    PdfDrawingView* GetPdfViewer() const;
    // The open view of an entry (shown or not), or null.
    PdfDrawingView* Find(const PdfTab& tab) const;
    std::vector<PdfDrawingView*> Views() const;

    static constexpr const char* OpenErrorTerm = "App/PdfDrawings/TXT_OpenError";

protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    void Open(PdfTab tab, std::function<void(bool)> opened);
    void Show(const std::optional<PdfTab>& tab);
    void Close(const PdfTab& tab);

    std::shared_ptr<platform::IFileDownloaderFactory> _downloaders;
    std::shared_ptr<const model::ModelFilePathProvider> _paths;
    engine::Camera* _camera = nullptr;
    IPdfTabBar* _tabBar = nullptr;
    std::function<bool(const std::string&)> _openUrl;
    std::uint64_t _changedToken = 0;
    std::uint64_t _closedToken = 0;
    std::vector<PdfDrawingView*> _views;
    PdfDrawingView* _shown = nullptr;
    std::vector<core::RoutineHandle> _loads;
};

}  // namespace qzr::pid
