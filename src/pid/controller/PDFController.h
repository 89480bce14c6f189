#pragma once

// The one service through which the program opens PDFs in tabs of their own: the package's drawings (with
// the clickable areas of their XML companion, zoomed onto an object when one is asked for), its documents,
// PDF files named by a path and PDF bytes that other features hand over (help pages, a file the user
// picked). It downloads a file when needed, reads it beside the frames and hands it to the tab controller
// (PDFTabController), which opens its tab with a view of the views controller (PdfViewsController). It
// runs the PDF menu's commands (pages, zoom, search hits, the search in 3D) on the shown view, and applies
// the zoom gestures to it each frame (PdfGestureController: the wheel zooms drawings only).

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "attributes/panel/LinkHandler.h"
#include "core/ids/Guid.h"
#include "core/jobs/ExecutionController.h"
#include "engine/scene/Component.h"
#include "pid/controller/SorviPidSeams.h"
#include "pid/view/PdfGestureController.h"
#include "pid/view/ViewerServices.h"
#include "platform/access/RequestPath.h"

namespace qzr::attributes {
class ISearchInputItem;
}
namespace qzr::engine {
class RectTransform;
}

namespace qzr::model {
class ModelFilePathProvider;
}
namespace qzr::model::elements {
class MasterElementStorage;
}

namespace qzr::platform {
class IFileDownloaderFactory;
}

namespace qzr::pid {

class ClickableArea;
class PdfDrawingView;
class PDFTabController;
class PdfViewsController;

class PDFController final : public engine::Component, public attributes::IPdfLinkViewer {
public:
    using OpenedCallback = std::function<void(bool)>;

    // How long an object to focus on a drawing waits for the drawing's areas and first picture.
    static constexpr std::chrono::seconds FocusTimeout{60};
    // The zoom onto an object makes the larger side of its area this much smaller than the page's height.
    static constexpr float FocusZoomDivisor = 2.5F;

    // Questions and errors go to `services`' boxes; the mode of the shown PDF to its message bus and GUI
    // state. A search started in a drawing goes on in `searchInput`'s answer, the window's search panel
    // (none: it is not handed on).
    PDFController(ViewerServices services, std::function<attributes::ISearchInputItem*()> searchInput);
    ~PDFController() override;

    // A drawing's click areas stand for the 3D elements of `elements`, the registry of every element (not
    // kept alive by this controller).
    void SetServices(std::shared_ptr<platform::IFileDownloaderFactory> downloaders,
                     std::shared_ptr<const model::ModelFilePathProvider> paths, PdfViewsController* views,
                     PDFTabController* tabs,
                     std::weak_ptr<const model::elements::MasterElementStorage> elements);
    void SetTabBar(IPdfTabBar* tabBar);
    PdfViewsController* ViewsController() const { return _views; }
    PDFTabController* TabController() const { return _tabs; }

    // Opens the drawing with its clickable areas in its tab (or selects its open tab) and, with an object,
    // zooms onto that object's area once the areas are placed. `opened` learns whether a view was shown;
    // it is not called for a drawing without a file name.
    void OpenDrawing(const std::shared_ptr<DrawingElement>& drawing, std::optional<core::Guid> objectToFocus,
                     OpenedCallback opened);
    void OpenDocument(const std::shared_ptr<DrawingElement>& document, OpenedCallback opened);
    // Opens PDF bytes as a tab of `tabType` (a drawing element names the tab, else the identifier or the
    // name); an open tab of the same identity is selected and the bytes are not used.
    void OpenPDF(std::vector<std::uint8_t> pdfData, const std::string& tabName,
                 interaction::TabViewType tabType, const std::shared_ptr<DrawingElement>& drawingElement,
                 std::optional<core::Guid> identifier, std::optional<std::string> objectToFocus,
                 OpenedCallback callback);
    // Downloads the file, then opens it as above; with `xmlFilePath` the drawing's clickable areas are read
    // from it.
    void OpenPDF(const platform::RequestPath& pdfFilePath, std::optional<platform::RequestPath> xmlFilePath,
                 const std::string& tabName, interaction::TabViewType tabType,
                 const std::shared_ptr<DrawingElement>& drawingElement, std::optional<core::Guid> identifier,
                 std::optional<std::string> objectToFocus, OpenedCallback callback);

    // An attribute's link to a PDF of the package: a document tab named after the file's path (which tells
    // two files of the same name apart).
    bool OpenPdfLink(const std::string& url) override;

    // The view of the selected tab, or null while no PDF tab is selected.
    PdfDrawingView* GetPdfViewer() const;
    // The open view of an entry (shown or not), or null.
    PdfDrawingView* Find(const PdfTab& tab) const;
    std::vector<PdfDrawingView*> Views() const;

    // On the shown view; nothing (or 0) without one. `page` of GoToPage is 0-based; the current page is
    // 1-based.
    void GoToPage(std::int32_t page);
    std::int32_t GetMostVisiblePageIndex() const;
    std::int32_t GetPageCount() const;
    bool IsDrawingPdf() const;

    // The PDF menu's commands on the shown view. Page down moves to the following page and page up to the
    // preceding one, each wrapping round.
    void CurrentPDFPageDown();
    void CurrentPDFPageUp();
    void CurrentPDFZoomIn();
    void CurrentPDFZoomOut();
    void CurrentPDFZoomToFit();
    void OnPdfSearchNextButton();
    void OnPdfSearchPreviousButton();
    // Shows the 3D tab and searches the model for the shown PDF's last search text.
    void OnPdfSearch3DButton();

    // Zooms the shown drawing onto the area of an object (its Uid as text) and centres it; nothing when the
    // text is no Guid or the sheet has no area of it.
    void CurrentPDFZoomToObject(const std::string& objectToFocus);
    // Centres a view on a page's element (its centre) or, without one, on a position in points from the
    // page's top-left corner; `page` is 0-based.
    void CenterPageToObject(PdfDrawingView& viewer, std::int32_t page,
                            const engine::RectTransform* focusObject,
                            std::optional<math::types::Vector2> forcedFocusPosition);

    static constexpr const char* OpenErrorTerm = "App/PdfDrawings/TXT_OpenError";

protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    void OpenBytes(const PdfTab& tab, std::vector<std::uint8_t> bytes, std::optional<std::string> pdfFilePath,
                   std::optional<platform::RequestPath> xml, std::optional<std::string> objectToFocus,
                   OpenedCallback opened);
    bool ShowExistingView(const PdfTab& tab, const std::optional<std::string>& objectToFocus,
                          const OpenedCallback& opened);
    void ZoomToObject(const PdfTab& tab, const std::string& objectToFocus);
    IPdfTabBar* TabBar() const;

    std::shared_ptr<platform::IFileDownloaderFactory> _downloaders;
    std::shared_ptr<const model::ModelFilePathProvider> _paths;
    std::weak_ptr<const model::elements::MasterElementStorage> _elements;
    ViewerServices _services;
    std::function<attributes::ISearchInputItem*()> _searchInput;
    PdfViewsController* _views = nullptr;
    PDFTabController* _tabs = nullptr;
    PdfGestureController _gestures;
    std::vector<core::RoutineHandle> _loads;
};

}  // namespace qzr::pid
