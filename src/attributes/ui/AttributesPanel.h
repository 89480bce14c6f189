#pragma once

// The attributes panel beside the 3D view: the number of selected objects, then the document links of the
// selection, the drawings, documents and P&ID sheets it appears on, and its attribute rows, the rows of a
// category under a collapsible row of their own. A click on a link row opens it half a second later unless
// a second click follows, which copies the value instead; the secondary button offers copying. Values are
// shown as plain text whatever markup they hold.

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "attributes/customattributes/CustomAttributeEditController.h"
#include "attributes/panel/AttributesViewController.h"
#include "attributes/panel/LinkHandler.h"
#include "attributes/search/SearchManagers.h"
#include "attributes/ui/ChangeableAttributesViewController.h"
#include "core/state/GuiStateHandler.h"
#include "engine/scene/Ref.h"
#include "platform/access/RequestPath.h"

class QFont;
class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace qzr::interaction {
class CameraFittingController;
class IMainCameraInterface;
}  // namespace qzr::interaction

namespace qzr::attributes {

class AttributeLinkItem;

// Opens addresses with the desktop's handler (QDesktopServices), or on the side of the browser client
// holding remote control of a streaming instance (what `client` gives; none: the desktop's).
class QtUrlOpener final : public IUrlOpener {
public:
    explicit QtUrlOpener(std::function<platform::IBrowserClientServices*()> client)
        : _client(std::move(client)) {}

    bool OpenUrl(const std::string& url) override;
    bool OpenWrittenFile(const std::string& path) override;

private:
    // True when a browser client holding remote control opens it on its side.
    bool ClientOpens(const std::string& url) const;

    std::function<platform::IBrowserClientServices*()> _client;
};

class AttributesPanel : public QWidget {
    Q_OBJECT
public:
    // What a row of the list stands for (kept in the row's data).
    enum class RowKind {
        Attribute = 1,
        Category,
        LinkHeader,
        Link,
        DrawingHeader,
        Drawing,
        Sphere,
        PidTo3D,
        LinkCategory,
        // A changeable custom attribute of the selection, its value edited in the row.
        CustomValue,
        // The row that gives the selected objects of the user's own a new attribute (AddAttributeButton).
        AddAttribute
    };
    static constexpr int KindRole = Qt::UserRole + 1;
    static constexpr int IndexRole = Qt::UserRole + 2;
    static constexpr int ClickDelayMs = 500;
    // Takes the current language's texts for its own buttons.
    void Retranslate();

    // What a dragged attribute row carries: a JSON object {"Key", "Value", "Source"}.
    static constexpr const char* AttributeMimeType = AttributeRowMimeType;

    // Asks the user for a file through the program's chooser: `save` for a file to write, the file
    // extension without its dot; `chosen` hears the path when one was picked.
    using FileChooser = std::function<void(bool save, const std::string& extension,
                                           std::function<void(const std::string&)> chosen)>;

    // The 3D panel follows `selection`; a row that leads to 3D objects selects them there. Link templates
    // take the place of `camera`, the main camera (or none). Both outlive the panel. Objects it leads to
    // are fitted by `fitting` while that is there (none: the camera stays).
    // The open model's services come through `services`, those of the editing of custom values (own values
    // of a row) through `edits`.
    AttributesPanel(AttributeSource source, interaction::Selection& selection,
                    interaction::IMainCameraInterface* camera, interaction::CameraFittingController* fitting,
                    AttributesPanelServices services, CustomAttributeEditServices edits,
                    QWidget* parent = nullptr);
    ~AttributesPanel() override;

    AttributesViewController& Controller() { return *_controller; }
    CustomAttributeEditController& CustomValues() { return *_customValues; }
    QTreeWidget* ListPanel() const { return _list; }
    QPushButton* ExportLinksButton() const { return _exportLinks; }
    QPushButton* ImportLinksButton() const { return _importLinks; }
    QLabel* MessageText() const { return _message; }
    QLabel* LoadingIndicator() const { return _loading; }
    // The opener of links (not owned); null gives back the desktop's.
    void SetUrlOpener(IUrlOpener* opener) { _opener = opener != nullptr ? opener : &_desktopOpener; }
    // The package that relative document links belong to (a folder or an http(s) address).
    void SetPackageRoot(std::string root) { _packageRoot = std::move(root); }

    // Opens what the row shows: a link through the checks of LinkHandler, a sheet in its tab.
    void OpenRow(QTreeWidgetItem* item);
    // What a click on a row of a link, sheet, sphere or the 3D objects of P&ID elements does.
    void OnClick(AttributeLinkItem& item);

    // Enter a row into the rows of the view (an editable row of the user's own values, for the second):
    // it takes the panel's font size and goes with the view.
    void RegisterAttributeObject(QTreeWidgetItem* item);
    void RegisterChangeableAttributeObject(QTreeWidgetItem* item);
    const std::vector<QTreeWidgetItem*>& AttributeObjects() const { return _attributeObjects; }
    const std::vector<QTreeWidgetItem*>& ChangeableAttributeObjects() const {
        return _changeable->ActiveItems();
    }
    // The editable rows of the view and the end of an edit when the view is built again.
    ChangeableAttributesViewController& ChangeableAttributes() { return *_changeable; }
    // The message and every row take the GUI state's attribute panel font size (1 to 10; 3 is the list's
    // own size).
    void UpdateFontSize();
    void CopyValue(QTreeWidgetItem* item, bool withName);
    // Searches the row's value in the panel's attribute source and selects the hits of the row's key.
    void SelectByValue(QTreeWidgetItem* item);

    // The chooser of the links file (set by the window); without one the link buttons do nothing.
    void SetFileChooser(FileChooser chooser) {
        _chooser = std::move(chooser);
        _clientAwareChooser = nullptr;
    }
    // A chooser that also knows a remote browser client in control: `forClient` then gets the client's
    // links file (its upload, or the file to send it) instead of `local` a path. The link buttons ask
    // the one of the two choosers set last.
    using ClientAwareFileChooser =
        std::function<void(bool save, const std::string& extension, const std::string& suggested,
                           std::function<void(const std::string& path)> local,
                           std::function<void(platform::RequestPath)> forClient)>;
    void SetClientAwareFileChooser(ClientAwareFileChooser chooser) {
        _clientAwareChooser = std::move(chooser);
        _chooser = nullptr;
    }
    // Writes the links the user added to this source (not those of the package) to a JSON file.
    void ExportLinks(const std::string& path);
    // Reads links from a JSON file written by ExportLinks and adds them to this source's links.
    void ImportLinks(const std::string& path);
    // The same with a browser client's links file: sent to it, or read from its upload.
    void ExportLinksToClient(const platform::RequestPath& target);
    void ImportLinksOfClient(const platform::RequestPath& upload);

signals:
    // A link was refused or could not be opened; the text says why.
    void linkRefused(const QString& text);
    // A links file was written or read, or could not be; the text says which and why.
    void linksFileDone(const QString& text, bool ok);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::string LinksText() const;
    void ReadLinks(const std::string& text, const std::string& name);

    void Rebuild();
    void ClearAttributes();
    QFont RowFont() const;
    void ApplyFontSize(QTreeWidgetItem& item) const;
    void ExecuteUrl(const std::string& link, const std::vector<core::Guid>& associated,
                    const std::optional<std::string>& linkTemplate);
    void RebuildCustomRows();
    // The values of a selected object of the user's own, edited in their rows.
    void AddOwnValueEditors();
    // Last, while the selection holds objects of the user's own: the row that adds an attribute to them.
    void AddAttributeRow();
    // The editor of an attribute row of the view's own store, or none when the element has no value of
    // its own under that name (the row stays plain).
    QWidget* CreateChangeableListItem(const ObjectAttribute& item, IElementAttributeProvider& store,
                                      const ElementIdentifier& element);
    void OnItemClicked(QTreeWidgetItem* item);
    void OnItemDoubleClicked(QTreeWidgetItem* item);
    // Whether a click on the row waits for a second one (which copies its value); `opens` tells whether
    // it opens something when none comes.
    bool WaitsForSecondClick(const QTreeWidgetItem& item, bool& opens) const;
    void ForgetClicks();
    void ShowContextMenu(const QPoint& position);
    void Refuse(const std::string& text);
    std::string PackageRoot() const;

    AttributeSource _source;
    AttributesPanelServices _services;
    interaction::Selection& _selection;
    engine::Ref<interaction::CameraFittingController> _fitting;
    std::unique_ptr<AttributesViewController> _controller;
    std::unique_ptr<CustomAttributeEditController> _customValues;
    std::unique_ptr<ChangeableAttributesViewController> _changeable;
    // The search of the last "Select"; its token goes first, so that late results of a search that was
    // replaced, or of a panel that is gone, find it expired.
    std::unique_ptr<ISearchManager> _selectSearch;
    std::shared_ptr<int> _selectToken;
    QLabel* _message;
    QLabel* _loading;
    QTreeWidget* _list;
    QPushButton* _exportLinks;
    QPushButton* _importLinks;
    FileChooser _chooser;
    ClientAwareFileChooser _clientAwareChooser;
    QtUrlOpener _desktopOpener{_services.BrowserClient};
    IUrlOpener* _opener = &_desktopOpener;
    std::optional<std::string> _packageRoot;
    QTimer _clickDelay;
    QPointer<QObject> _guard;
    QTreeWidgetItem* _pendingItem = nullptr;
    // Whether the pending row opens something once the click delay has passed.
    bool _pendingOpens = false;
    // The row of the last double click until the next press: the click its release makes is part of it,
    // however late that comes.
    QTreeWidgetItem* _doubleClickedItem = nullptr;
    core::Event<>::Token _viewToken = 0;
    core::Event<bool>::Token _loadingToken = 0;
    core::Event<>::Token _customToken = 0;
    bool _rebuildPending = false;
    std::vector<QTreeWidgetItem*> _attributeObjects;
    int _fontSize = 3;
    std::optional<core::GuiStateHandler::ChangedEvent::Token> _guiToken;
};

}  // namespace qzr::attributes
