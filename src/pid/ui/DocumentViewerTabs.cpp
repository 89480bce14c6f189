/*
 * Shows text, JSON and picture documents in widgets laid over the view and keeps them in step with
 * the tab bar. OpenDocument connects to the bar on first use, builds and stores the viewer and
 * only then adds the tab, so a change event raised by the new tab already finds its viewer. From
 * then on the bar's events drive the views: a change shows one viewer or hides all of them, and a
 * close deletes the viewer. Tab and viewer are matched by their TabInfo, and viewers are held
 * through QPointer because the view, their Qt parent, may delete them first.
 */
#include "pid/ui/DocumentViewerTabs.h"

#include <QEvent>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

#include "base/Errors.h"
#include "core/json/JsonSerializerSettings.h"
#include "core/json/OrderedJson.h"
#include "core/logging/IDebugLogger.h"
#include "core/services/InstanceLocator.h"
#include "shell/ui/TabButtonController.h"

namespace qzr::pid {

namespace {

// Keeps the viewers over the whole view as it is resized, and zooms a picture with Ctrl and the wheel.
class ViewerFitter final : public QObject {
public:
    // The viewer is the parent, so this filter is deleted with it and Qt then drops it from the
    // view's filters.
    ViewerFitter(QWidget* view, QWidget* viewer) : QObject(viewer), _viewer(viewer) {
        view->installEventFilter(this);
        _viewer->setGeometry(view->rect());
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Resize && _viewer != nullptr) {
            _viewer->setGeometry(static_cast<QWidget*>(watched)->rect());
        }
        // The resize is only observed; the view still handles it itself.
        return QObject::eventFilter(watched, event);
    }

private:
    QPointer<QWidget> _viewer;
};

class PictureZoom final : public QObject {
public:
    PictureZoom(QScrollArea* area, QLabel* picture) : QObject(area), _area(area), _picture(picture) {
        area->viewport()->installEventFilter(this);
    }
    // The picture's size before any zoom, from which the zoom scales it.
    void SetBaseSize(const QSize& size) {
        // A new base starts again at zoom 1, so an earlier zoom does not carry over to it.
        _base = size;
        _zoom = 1.0;
        Apply();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Wheel) {
            auto* wheel = static_cast<QWheelEvent*>(event);
            if (wheel->modifiers().testFlag(Qt::ControlModifier) && wheel->angleDelta().y() != 0) {
                // One step down undoes one step up: 1.0 goes to 1.25 and back to 1.0.
                _zoom *= wheel->angleDelta().y() > 0 ? DocumentViewerViewsController::PictureZoomStep
                                                     : 1.0 / DocumentViewerViewsController::PictureZoomStep;
                // Fourteen steps up from 1.0 would give about 22.7 and stop at 20; the lower limit
                // keeps the picture from shrinking to nothing.
                _zoom = std::clamp(_zoom, 0.1, 20.0);
                Apply();
                // The event ends here, so the area does not scroll while it zooms. A wheel turn
                // without Ctrl goes on and scrolls as usual.
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void Apply() {
        // Before a base size is set, or when the picture could not be read, there is nothing to
        // scale. Sizes come from the base each time, so rounding errors do not add up over many
        // steps.
        if (_picture != nullptr && !_base.isEmpty()) {
            _picture->setFixedSize(static_cast<int>(std::lround(_base.width() * _zoom)),
                                   static_cast<int>(std::lround(_base.height() * _zoom)));
        }
    }

    QPointer<QScrollArea> _area;
    QPointer<QLabel> _picture;
    QSize _base;
    double _zoom = 1.0;
};

}  // namespace

DocumentViewerViewsController::~DocumentViewerViewsController() {
    // The viewers are children of the view. If it went first, the QPointers are null and deleting
    // null does nothing.
    for (auto& [tab, viewer] : _documents) {
        delete viewer.data();
    }
}

std::string DocumentViewerViewsController::FormatJson(std::string_view rawJson) {
    // A depth of exactly MaxJsonDepth still passes.
    if (core::JsonNestingDepth(rawJson) > MaxJsonDepth) {
        throw base::FormatError("the JSON text is nested deeper than " + std::to_string(MaxJsonDepth) +
                                " levels");
    }
    try {
        // Parsing and writing share the try block, so an error from either one reaches the caller
        // as a FormatError.
        return core::OrderedJson::parse(rawJson).dump(2);
    } catch (const core::OrderedJson::exception& e) {
        throw base::FormatError(std::string("the text is no valid JSON: ") + e.what());
    }
}

QWidget* DocumentViewerViewsController::MakeTextViewer(const QString& text) {
    auto* viewer = new QPlainTextEdit(_view);
    viewer->setObjectName("DocumentTextViewer");
    viewer->setReadOnly(true);
    viewer->setLineWrapMode(QPlainTextEdit::NoWrap);
    viewer->setPlainText(text);
    return viewer;
}

QWidget* DocumentViewerViewsController::MakePictureViewer(std::span<const std::uint8_t> data) {
    auto* area = new QScrollArea(_view);
    area->setObjectName("DocumentImageViewer");
    area->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    auto* picture = new QLabel(area);
    picture->setObjectName("DocumentImage");
    // The label stretches its pixmap to its own size, so zooming only has to resize the label and
    // the pixmap stays as loaded.
    picture->setScaledContents(true);
    QImage image;
    // Bytes that are no readable picture leave an empty viewer.
    if (!image.loadFromData(data.data(), static_cast<int>(std::min<std::size_t>(data.size(), INT32_MAX)))) {
        core::Logger().LogWarning("The picture of the document tab cannot be read.");
    }
    picture->setPixmap(QPixmap::fromImage(image));
    area->setWidget(picture);
    auto* zoom = new PictureZoom(area, picture);
    // Once the viewer has its size: the picture fills its width, keeps its aspect and shows its top.
    QTimer::singleShot(0, area, [area, zoom, size = image.size()] {
        if (size.isEmpty()) {
            return;
        }
        // Room for the vertical scroll bar is set aside, so that a tall picture does not need a
        // horizontal one as well. At least one pixel remains in a very narrow view.
        const int w =
            std::max(1, area->contentsRect().width() - area->verticalScrollBar()->sizeHint().width());
        // A 400 by 300 picture in a width of 600 gets the height 600 / 400 * 300 = 450.
        const double h = static_cast<double>(w) / size.width() * size.height();
        zoom->SetBaseSize(QSize(w, static_cast<int>(std::lround(h))));
        area->verticalScrollBar()->setValue(area->verticalScrollBar()->minimum());
    });
    return area;
}

void DocumentViewerViewsController::OpenDocumentViewer(std::span<const std::uint8_t> data,
                                                       const shell::TabInfo& tab, DocumentTypes type) {
    if (_view == nullptr || Contains(tab)) {
        return;
    }
    QWidget* viewer = nullptr;
    if (type == DocumentTypes::Image) {
        viewer = MakePictureViewer(data);
    } else {
        std::string text(reinterpret_cast<const char*>(data.data()), data.size());
        if (type == DocumentTypes::Json) {
            try {
                text = FormatJson(text);
            } catch (const base::FormatError& e) {
                // The error is thrown again with the tab's name in front, before any widget exists
                // or anything is stored.
                throw base::FormatError("The document " + tab.TabName + " cannot be shown: " + e.what());
            }
        }
        viewer = MakeTextViewer(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
    }
    // Not a leak: the viewer owns the fitter, which also gives the viewer its first geometry.
    new ViewerFitter(_view, viewer);
    viewer->hide();
    _documents.emplace_back(tab, viewer);
}

QWidget* DocumentViewerViewsController::Viewer(const shell::TabInfo& tab) const {
    // An entry whose widget has been destroyed counts as absent, so callers never get a dangling
    // pointer.
    const auto found = std::find_if(_documents.begin(), _documents.end(),
                                    [&](const auto& d) { return d.first == tab && d.second != nullptr; });
    return found != _documents.end() ? found->second.data() : nullptr;
}

void DocumentViewerViewsController::SwitchTo(const shell::TabInfo& tab) {
    QWidget* viewer = Viewer(tab);
    // Selecting the tab that is already shown skips the hiding, so its viewer does not flicker.
    if (_previousDocument != nullptr && _previousDocument != viewer) {
        _previousDocument->hide();
    }
    if (viewer != nullptr) {
        viewer->show();
        viewer->raise();
    }
    // For an unknown tab this becomes null, and the view is left uncovered.
    _previousDocument = viewer;
}

void DocumentViewerViewsController::HideAll() {
    for (auto& [tab, viewer] : _documents) {
        if (viewer != nullptr) {
            viewer->hide();
        }
    }
    _previousDocument = nullptr;
}

void DocumentViewerViewsController::Remove(const shell::TabInfo& tab) {
    // Unlike Viewer, this also matches an entry whose widget is already gone, so that stale
    // entries are removed too.
    const auto found =
        std::find_if(_documents.begin(), _documents.end(), [&](const auto& d) { return d.first == tab; });
    if (found == _documents.end()) {
        return;
    }
    QWidget* viewer = found->second.data();
    // The entry goes before the widget, so a lookup made during the deletion cannot find it.
    _documents.erase(found);
    if (_previousDocument == viewer) {
        _previousDocument = nullptr;
    }
    delete viewer;
}

DocumentViewerTabController::DocumentViewerTabController(QWidget* view) : _view(view) {}

DocumentViewerTabController::~DocumentViewerTabController() {
    core::InstanceLocator::UnregisterInstance<DocumentViewerTabController>(this);
    // The raw pointer is used only while the reference still yields the same object. The handlers
    // capture this object, so they must be gone before it is.
    if (_tabs != nullptr && _tabsAlive.Get() == _tabs) {
        _tabs->OnTabChanged.Unsubscribe(_changed);
        _tabs->OnTabClosed.Unsubscribe(_closed);
    }
}

// Called on each OpenDocument, so the tab bar may appear after this controller was built. It does
// its work once for a given bar; false means there is no bar or the view is gone.
bool DocumentViewerTabController::Initialize() {
    shell::TabButtonController* tabs = shell::TabButtonController::Instance();
    if (tabs == nullptr || _view == nullptr) {
        return false;
    }
    if (tabs == _tabs) {
        return true;
    }
    _tabs = tabs;
    _tabsAlive = tabs;
    _views = std::make_unique<DocumentViewerViewsController>(_view);
    _changed = tabs->OnTabChanged.Subscribe([this](const shell::TabChangedEventArgs& e) {
        const auto* tab = e.NewValue;
        if (tab != nullptr && _views->Contains(tab->TabIdentifier)) {
            _views->SwitchTo(tab->TabIdentifier);
        } else {
            // Another tab covers the view with its own content.
            _views->HideAll();
        }
    });
    _closed = tabs->OnTabClosed.Subscribe([this](const shell::TabClosedEventArgs& e) {
        if (e.Tab != nullptr) {
            _views->Remove(e.Tab->TabIdentifier);
        }
    });
    return true;
}

bool DocumentViewerTabController::OpenDocument(std::span<const std::uint8_t> data, const std::string& tabName,
                                               DocumentTypes type) {
    if (!Initialize()) {
        core::Logger().LogError("The document " + tabName + " cannot be opened: the window has no tab bar.");
        return false;
    }
    const shell::TabInfo tab(shell::TabViewType::DocumentViewer, tabName);
    // Checked before any viewer is built, so the data of an open document is not even parsed.
    if (_tabs->IsTabOpen(tab)) {
        _tabs->SwitchTo(tab);
        return true;
    }
    _views->OpenDocumentViewer(data, tab, type);
    _tabs->AddTab(tab, true, false);
    // Does not depend on AddTab having raised a change event; if it did, showing the same viewer
    // again changes nothing.
    _views->SwitchTo(tab);
    return true;
}

std::unique_ptr<DocumentViewerTabController> InstallDocumentViewerTabs(QWidget& view) {
    auto tabs = std::make_unique<DocumentViewerTabController>(&view);
    // The locator gets a plain pointer and the caller keeps ownership; the destructor takes the
    // registration back.
    core::InstanceLocator::RegisterInstance<DocumentViewerTabController>(tabs.get(), true);
    core::InstanceLocator::MarkLongLived<DocumentViewerTabController>();
    return tabs;
}

}  // namespace qzr::pid
