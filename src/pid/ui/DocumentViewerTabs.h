#pragma once

// Documents that are not PDFs (text, JSON and pictures) in tabs of their own: each open document tab has a
// viewer over the whole view, shown while its tab is selected. JSON is shown indented; a picture fills the
// viewer's width and zooms with Ctrl and the wheel.

#include <QPointer>

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/scene/Ref.h"
#include "shell/TabInfo.h"

class QLabel;
class QScrollArea;
class QWidget;

namespace qzr::shell {
class TabButtonController;
}

namespace qzr::pid {

enum class DocumentTypes : std::int32_t { Text = 0, Image = 1, Json = 2 };

// The viewers of the open document tabs, children of the view they cover.
class DocumentViewerViewsController {
public:
    // Deeper nesting than this is refused before the JSON reader or writer recurses through it.
    static constexpr std::int32_t MaxJsonDepth = 256;
    // A step of the wheel with Ctrl zooms a picture by this factor.
    static constexpr double PictureZoomStep = 1.25;

    explicit DocumentViewerViewsController(QWidget* view) : _view(view) {}
    ~DocumentViewerViewsController();
    DocumentViewerViewsController(const DocumentViewerViewsController&) = delete;
    DocumentViewerViewsController& operator=(const DocumentViewerViewsController&) = delete;

    // Makes and fills the viewer of a tab (hidden until SwitchTo). JSON that is not one valid value (or
    // is nested too deep) is a base::FormatError naming the tab and the cause; no viewer is kept then.
    void OpenDocumentViewer(std::span<const std::uint8_t> data, const shell::TabInfo& tab,
                            DocumentTypes type);
    // Hides the viewer shown last and shows the tab's.
    void SwitchTo(const shell::TabInfo& tab);
    void HideAll();
    bool Contains(const shell::TabInfo& tab) const { return Viewer(tab) != nullptr; }
    void Remove(const shell::TabInfo& tab);
    QWidget* Viewer(const shell::TabInfo& tab) const;
    // The JSON text written again, two blanks a level; not one valid value is a base::FormatError.
    static std::string FormatJson(std::string_view rawJson);

private:
    QWidget* MakeTextViewer(const QString& text);
    QWidget* MakePictureViewer(std::span<const std::uint8_t> data);

    QPointer<QWidget> _view;
    std::vector<std::pair<shell::TabInfo, QPointer<QWidget>>> _documents;
    QPointer<QWidget> _previousDocument;
};

// Opens a document in a tab of the window's tab bar and follows the bar's changes and closes.
class DocumentViewerTabController {
public:
    explicit DocumentViewerTabController(QWidget* view);
    ~DocumentViewerTabController();
    DocumentViewerTabController(const DocumentViewerTabController&) = delete;
    DocumentViewerTabController& operator=(const DocumentViewerTabController&) = delete;

    // Opens the document in a new tab named `tabName`, or selects its open tab (the data is then not
    // used). Without the tab bar nothing opens: false. A JSON document that cannot be read is a
    // base::FormatError; no tab is added then.
    bool OpenDocument(std::span<const std::uint8_t> data, const std::string& tabName, DocumentTypes type);
    DocumentViewerViewsController* Views() const { return _views.get(); }

private:
    bool Initialize();

    QPointer<QWidget> _view;
    shell::TabButtonController* _tabs = nullptr;
    // Empty once those tabs have gone (their subscriptions with them).
    engine::Ref<shell::TabButtonController> _tabsAlive;
    std::unique_ptr<DocumentViewerViewsController> _views;
    std::uint64_t _changed = 0;
    std::uint64_t _closed = 0;
};

// Registers the document viewer tabs over `view` as a service while the result lives.
std::unique_ptr<DocumentViewerTabController> InstallDocumentViewerTabs(QWidget& view);

}  // namespace qzr::pid
