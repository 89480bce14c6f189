#pragma once

// Ties the PDF views to the tab bar: opens a new PDF tab (or selects the open one), follows the tab bar's
// changes and closes, and switches what depends on a PDF being shown: the PDF camera (which draws the views
// and takes their pointer input), the mode of the tab's kind on the message bus and the GUI state
// PdfTabActive.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/messages/Event.h"
#include "core/messages/MessageType.h"
#include "engine/scene/Component.h"
#include "pid/controller/SorviPidSeams.h"
#include "pid/view/ViewerServices.h"

namespace qzr::engine {
class Camera;
}

namespace qzr::pid {

class PdfDocument;
class PdfDrawingView;
class PdfViewsController;

class PDFTabController final : public engine::Component {
public:
    // The mode message of a tab kind that shows a PDF; none for Root and other kinds.
    static std::optional<core::MessageType> ModeMessageOf(interaction::TabViewType kind);

    // The tab kind's mode goes to `services`' message bus, the PDF state to its GUI state.
    explicit PDFTabController(ViewerServices services) : _services(std::move(services)) {}

    void SetViews(PdfViewsController* views) { _views = views; }
    void SetCamera(engine::Camera* camera) { _camera = camera; }
    // The tab bar whose changes and closes the views follow; its events are taken on the first tab opened.
    void SetTabBar(IPdfTabBar* tabBar);
    IPdfTabBar* TabBar() const { return _tabBar; }

    // Opens a tab with the view of a read document, or selects the tab when it is open (the document is
    // then not used). Without a tab bar nothing opens: false.
    bool CreateNewPdf(const PdfTab& tab, std::shared_ptr<PdfDocument> document,
                      std::shared_ptr<const std::vector<std::uint8_t>> bytes,
                      std::optional<std::string> pdfFilePath);
    void CloseTab(const PdfTab& tab);

    // Switches the PDF state on or off; with a tab, its kind's mode message is sent.
    void ActivateSelectorAndRaycaster(bool activate, const std::optional<PdfTab>& tab);
    bool Active() const { return _active; }

    // Raised on every tab change: the PDF tab now shown (none when the new tab shows no PDF) and the tab
    // switched to (none when it is no PDF tab).
    core::Event<const std::optional<PdfTab>&, const std::optional<PdfTab>&> OnPdfChanged;

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void Initialize();
    void OnTabChanged(const std::optional<PdfTab>& tab);

    ViewerServices _services;
    PdfViewsController* _views = nullptr;
    engine::Camera* _camera = nullptr;
    IPdfTabBar* _tabBar = nullptr;
    bool _initialized = false;
    bool _active = false;
    std::uint64_t _changedToken = 0;
    std::uint64_t _closedToken = 0;
};

}  // namespace qzr::pid
