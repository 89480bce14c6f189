/*
 * Shows the content that an AttributesViewController works out as rows of a tree, and turns clicks
 * on them into copying, opening or selecting. A change of view runs Rebuild, which deletes the
 * rows and makes them anew: spheres, links, drawings, the 3D objects of P&ID elements, attributes
 * and the editable custom values. A change of custom values alone replaces just their rows, a
 * little later. A row carries its kind and index in its data, by which later handlers find its
 * entry in the current content. Several members hold plain pointers to rows, so code that deletes
 * rows must drop those pointers first.
 */
#include "attributes/ui/AttributesPanel.h"

#include <QDesktopServices>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QResizeEvent>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "attributes/changeable/ChangeableAttributeRepository.h"
#include "attributes/keys_and_sets/AttributeServices.h"
#include "attributes/search/SearchManagerFactory.h"
#include "attributes/ui/AttributeListItems.h"
#include "attributes/ui/AttributesPanelTexts.h"
#include "attributes/ui/CustomAttributeInputItems.h"
#include "base/Ascii.h"
#include "core/json/OrderedJson.h"
#include "core/logging/IDebugLogger.h"
#include "core/services/Globals.h"
#include "core/services/InstanceLocator.h"
#include "core/text/Utf8.h"
#include "interaction/camera/CameraFittingController.h"
#include "interaction/selection/Selection.h"
#include "model/elements/MasterElementStorage.h"
#include "model/files/DocumentLinkCache.h"
#include "platform/Clipboard.h"
#include "platform/IBrowserClientServices.h"
#include "platform/access/IMessageBoxService.h"
#include "platform/access/IStatusBar.h"
#include "shell/ui/FileChooserManager.h"
#include "shell/ui/WrappingRowLayout.h"
#include "shell/ui/WrittenFileOpener.h"

namespace qzr::attributes {

using panel_text::Localize;
using panel_text::Q;

namespace {

// Tooltips are rich text when they look like it; a value's markup must show as typed.
QString PlainTooltip(const QString& text) {
    return AttributeListItem::PlainTooltip(text);
}

const QColor DefaultLinkColor(0x1a, 0x5f, 0xb4);

// A row of an attribute (or of an editable value of the user's own) of that kind and index; a name cut
// short in the list is read whole in its tooltip.
AttributeListItem* MakeRow(AttributesPanel::RowKind kind, int index, const std::string& key,
                           const std::string& displayName, const std::string& value, bool isLink) {
    auto* item = new AttributeListItem();
    item->Initialise(key, value, displayName, isLink, DefaultLinkColor);
    // Both values sit in column 0, where the click and drag handlers look for them. The index
    // counts within the list its kind belongs to, so it means nothing without the kind.
    item->setData(0, AttributesPanel::KindRole, static_cast<int>(kind));
    item->setData(0, AttributesPanel::IndexRole, index);
    return item;
}

// The rows' list; an attribute row dragged out of it carries its key and value, so that the 3D view can
// take it as a comment.
class AttributeList final : public QTreeWidget {
public:
    AttributeList(AttributeSource source, const AttributesViewController& controller, QWidget* parent)
        : QTreeWidget(parent), _source(source), _controller(controller) {
        setDragEnabled(true);
        // Rows can leave the list but nothing can be dropped into it, so the order made by Rebuild
        // stays.
        setDragDropMode(QAbstractItemView::DragOnly);
    }

protected:
    QStringList mimeTypes() const override { return {AttributesPanel::AttributeMimeType, "text/plain"}; }

    // The names take two fifths of a wider list, so that widening the panel shows more of them.
    void resizeEvent(QResizeEvent* event) override {
        QTreeWidget::resizeEvent(event);
        // A viewport 500 pixels wide gives the names 200; below 375 the minimum of 150 applies.
        // This runs at each resize, so it replaces a width the user dragged.
        setColumnWidth(0, std::max(150, viewport()->width() * 2 / 5));
    }

    QMimeData* mimeData(const QList<QTreeWidgetItem*>& items) const override {
        // Qt starts no drag when this returns null, which is how rows other than attributes are
        // kept from being dragged.
        if (items.size() != 1) {
            return nullptr;
        }
        const QTreeWidgetItem* item = items.front();
        const int index = item->data(0, AttributesPanel::IndexRole).toInt();
        const auto& rows = _controller.Content().Rows;
        // The index is checked against the current content as well, since it is only a number
        // stored when the row was made.
        if (static_cast<AttributesPanel::RowKind>(item->data(0, AttributesPanel::KindRole).toInt()) !=
                AttributesPanel::RowKind::Attribute ||
            index < 0 || static_cast<std::size_t>(index) >= rows.size()) {
            return nullptr;
        }
        const ObjectAttribute& row = rows[static_cast<std::size_t>(index)];
        // The shown text, or the stored value when the shown one is blank.
        std::string value =
            item->text(1).trimmed().isEmpty() ? row.Value.value_or("") : item->text(1).toStdString();
        // The source goes along as its number, because a key alone does not tell which set of
        // attributes it belongs to.
        core::OrderedJson json{
            {"Key", row.Key}, {"Value", value}, {"Source", static_cast<std::int32_t>(_source)}};
        auto* data = new QMimeData();
        // By default dump throws on bytes that are not valid UTF-8; with this handler it writes a
        // replacement character for them and the drag still works.
        data->setData(
            AttributesPanel::AttributeMimeType,
            QByteArray::fromStdString(json.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)));
        // Targets that do not know the panel's own type, such as a text field, receive the bare
        // value.
        data->setText(Q(value));
        return data;
    }

private:
    AttributeSource _source;
    const AttributesViewController& _controller;
};

// The four components are red, green, blue and alpha; a link without a colour takes the default.
QColor LinkColor(const LinkRow& link) {
    if (link.Color) {
        return QColor((*link.Color)[0], (*link.Color)[1], (*link.Color)[2], (*link.Color)[3]);
    }
    return DefaultLinkColor;
}

}  // namespace

// Without a client function, without a client, or when the client declines, this is false and the
// callers open the target on this machine.
bool QtUrlOpener::ClientOpens(const std::string& url) const {
    auto* client = _client ? _client() : nullptr;
    return client != nullptr && client->HandleOpenUrl(url);
}

// The client is asked first, and the desktop only if it did not take the address. The tolerant
// mode lets Qt mend small errors, such as a blank in the address.
bool QtUrlOpener::OpenUrl(const std::string& url) {
    return ClientOpens(url) || QDesktopServices::openUrl(QUrl(Q(url), QUrl::TolerantMode));
}

bool QtUrlOpener::OpenWrittenFile(const std::string& path) {
    if (ClientOpens(path)) {
        return true;
    }
    const QUrl url(Q(path), QUrl::TolerantMode);
    return shell::OpenWrittenFile(url.isLocalFile() ? url.toLocalFile().toStdString() : path);
}

// The subscriptions made here capture the panel, and the destructor takes them back. The rows are
// built once at the end, because the subscriptions only report later changes.
AttributesPanel::AttributesPanel(AttributeSource source, interaction::Selection& selection,
                                 interaction::IMainCameraInterface* camera,
                                 interaction::CameraFittingController* fitting,
                                 AttributesPanelServices services, CustomAttributeEditServices edits,
                                 QWidget* parent)
    : QWidget(parent),
      _source(source),
      _services(std::move(services)),
      _selection(selection),
      _fitting(fitting),
      _controller(std::make_unique<AttributesViewController>(source, &selection, camera, _services)),
      _customValues(std::make_unique<CustomAttributeEditController>(source, nullptr, std::move(edits))),
      _changeable(std::make_unique<ChangeableAttributesViewController>(
          *_customValues, [this](QTreeWidgetItem& item) { ApplyFontSize(item); })),
      _message(new QLabel(this)),
      _loading(new QLabel(this)),
      _list(nullptr),
      _exportLinks(new QPushButton(this)),
      _importLinks(new QPushButton(this)) {
    // Created in the body and not in the initialiser list because it needs the finished
    // controller, from whose content a dragged row is read.
    _list = new AttributeList(source, *_controller, this);
    setObjectName("AttributesPanel");
    _message->setObjectName("MessageText");
    _message->setTextFormat(Qt::PlainText);
    _loading->setObjectName("LoadingIndicator");
    _loading->setTextFormat(Qt::PlainText);
    _loading->setText(
        Q(Localize("UIScripts/Menu/AttributesView/AttributesViewController/TXT_LoadingAttributes",
                   "Loading attributes…")));
    _loading->hide();
    _list->setObjectName("ListPanel");
    _list->setColumnCount(2);
    _list->setHeaderHidden(true);
    _list->setRootIsDecorated(true);
    // Lets the tree measure one row instead of all of them, which matters for long lists; in
    // return no row may be taller than the others.
    _list->setUniformRowHeights(true);
    _list->setSelectionMode(QAbstractItemView::SingleSelection);
    _list->setContextMenuPolicy(Qt::CustomContextMenu);
    _list->header()->setSectionResizeMode(0, QHeaderView::Interactive);
    _list->setColumnWidth(0, 150);
    _list->header()->setStretchLastSection(true);
    _exportLinks->setObjectName("ExportLinksButton");
    Retranslate();
    _importLinks->setObjectName("ImportLinksButton");
    // The link buttons take a second row rather than widen the panel in a long language.
    auto* buttonRow = new QWidget(this);
    auto* buttons = new shell::WrappingRowLayout(buttonRow, 4);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->addWidget(_exportLinks);
    buttons->addWidget(_importLinks);
    _message->setWordWrap(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(_message);
    layout->addWidget(_loading);
    layout->addWidget(_list, 1);
    layout->addWidget(buttonRow);
    connect(_exportLinks, &QPushButton::clicked, this, [this] {
        // The chooser may answer long after the click, when the panel may be gone, so the
        // callbacks hold a guarded pointer and do nothing once it is null. With neither chooser
        // set the click has no effect.
        const QPointer<AttributesPanel> self(this);
        if (_clientAwareChooser) {
            _clientAwareChooser(
                true, "json", "",
                [self](const std::string& path) {
                    if (self != nullptr) {
                        self->ExportLinks(path);
                    }
                },
                [self](const platform::RequestPath& target) {
                    if (self != nullptr) {
                        self->ExportLinksToClient(target);
                    }
                });
        } else if (_chooser) {
            _chooser(true, "json", [alive = QPointer<AttributesPanel>(this)](const std::string& path) {
                if (alive != nullptr) {
                    alive->ExportLinks(path);
                }
            });
        }
    });
    connect(_importLinks, &QPushButton::clicked, this, [this] {
        const QPointer<AttributesPanel> self(this);
        // The same choice as for the export, with `save` false: a picked path is read here, an
        // upload of the remote client goes its own way.
        if (_clientAwareChooser) {
            _clientAwareChooser(
                false, "json", "",
                [self](const std::string& path) {
                    if (self != nullptr) {
                        self->ImportLinks(path);
                    }
                },
                [self](const platform::RequestPath& upload) {
                    if (self != nullptr) {
                        self->ImportLinksOfClient(upload);
                    }
                });
        } else if (_chooser) {
            _chooser(false, "json", [alive = QPointer<AttributesPanel>(this)](const std::string& path) {
                if (alive != nullptr) {
                    alive->ImportLinks(path);
                }
            });
        }
    });

    _clickDelay.setSingleShot(true);
    _clickDelay.setInterval(ClickDelayMs);
    connect(&_clickDelay, &QTimer::timeout, this, [this] {
        // The pending row is cleared before it is opened, since opening can change the selection
        // and so delete the row. A row that only has a value reaches this point too, and then
        // nothing happens.
        QTreeWidgetItem* item = _pendingItem;
        _pendingItem = nullptr;
        if (item != nullptr && _pendingOpens) {
            OpenRow(item);
        }
    });
    connect(_list, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) { OnItemClicked(item); });
    connect(_list, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* item) { OnItemDoubleClicked(item); });
    // Mouse events arrive at the viewport and not at the tree itself, so a filter on the list
    // would miss the presses.
    _list->viewport()->installEventFilter(this);
    connect(_list, &QWidget::customContextMenuRequested, this, &AttributesPanel::ShowContextMenu);
    _controller->SetEditableCustomRows(true);
    _viewToken = _controller->ViewChanged.Subscribe([this] {
        // The editable custom values follow the elements the panel shows.
        _customValues->FollowStore();
        // Compared first, so that a mere refresh of the view does not restart the edit rows for
        // the same elements. This comes before Rebuild, which reads those rows.
        if (_customValues->Selection() != _controller->CurrentlySelectedObjects()) {
            _customValues->OnSelectionChanged(_controller->CurrentlySelectedObjects());
        }
        Rebuild();
    });
    // Later, not now: an editor that commits a value must not be destroyed while it still reports it.
    _customToken = _customValues->RowsChanged.Subscribe([this] {
        // Several changes before the event loop runs again lead to a single rebuild.
        if (!_rebuildPending) {
            _rebuildPending = true;
            QTimer::singleShot(0, this, [this] {
                // A full Rebuild in the meantime has already renewed the custom rows and cleared
                // the flag, so the queued call has nothing left to do.
                if (_rebuildPending) {
                    RebuildCustomRows();
                }
            });
        }
    });
    _loadingToken = _controller->LoadingIndicatorChanged.Subscribe(
        [this](bool visible) { _loading->setVisible(visible); });
    // Opening a category by the user and by code both end here, so the shared record matches what
    // the list shows.
    connect(_list, &QTreeWidget::itemExpanded, this, [](QTreeWidgetItem* item) {
        if (auto* category = dynamic_cast<AttributeCategoryItem*>(item)) {
            category->ToggleChanged(true);
        }
    });
    connect(_list, &QTreeWidget::itemCollapsed, this, [](QTreeWidgetItem* item) {
        if (auto* category = dynamic_cast<AttributeCategoryItem*>(item)) {
            category->ToggleChanged(false);
        }
    });
    // Without a stored size the member keeps the value it started with.
    if (const auto* state = _services.GuiState();
        state != nullptr && state->Get(core::ConfigKey::AttributePanelFontSize).HasValue()) {
        _fontSize = state->GetValue<std::int32_t>(core::ConfigKey::AttributePanelFontSize);
    }
    // This event is static and lives longer than the panel, so its token has to be kept for the
    // destructor.
    _guiToken = core::GuiStateHandler::OnGuiStateChanged().Subscribe(
        [this](core::GuiStateHandler& state, const core::GuiStateChangedEventArgs& e) {
            if (e.Key == core::ConfigKey::AttributePanelFontSize && e.HasNewValue()) {
                _fontSize = state.GetValue<std::int32_t>(core::ConfigKey::AttributePanelFontSize);
                UpdateFontSize();
            }
        });
    Rebuild();
    UpdateFontSize();
}

// The handlers would otherwise run on a destroyed panel. The token of the static event is
// optional, hence the check.
AttributesPanel::~AttributesPanel() {
    if (_guiToken) {
        core::GuiStateHandler::OnGuiStateChanged().Unsubscribe(*_guiToken);
    }
    _controller->ViewChanged.Unsubscribe(_viewToken);
    _controller->LoadingIndicatorChanged.Unsubscribe(_loadingToken);
    _customValues->RowsChanged.Unsubscribe(_customToken);
}

void AttributesPanel::Retranslate() {
    _exportLinks->setText(Q(Localize("App/AttributesPanel/TXT_ExportLinks", "Export links…")));
    _importLinks->setText(Q(Localize("App/AttributesPanel/TXT_ImportLinks", "Import links…")));
}

// Evaluated at each use, so that without a root of its own the panel follows whichever project is
// loaded at that moment.
std::string AttributesPanel::PackageRoot() const {
    return _packageRoot ? *_packageRoot : core::Globals::LoadedProjectPath;
}

// The pointer is kept for later font changes and stays valid only until the list is cleared.
void AttributesPanel::RegisterAttributeObject(QTreeWidgetItem* item) {
    _attributeObjects.push_back(item);
    ApplyFontSize(*item);
}

void AttributesPanel::RegisterChangeableAttributeObject(QTreeWidgetItem* item) {
    _changeable->Register(item);
}

void AttributesPanel::ClearAttributes() {
    // A value under edit keeps its edit only when the new view shows its row again.
    _changeable->ClearEditMode(true);
    // The pointers are dropped before the list deletes the rows they point to; in the other order
    // a font change could reach deleted items.
    _attributeObjects.clear();
    _changeable->Clear();
    _list->clear();
}

QFont AttributesPanel::RowFont() const {
    // 3, the default, is the list's own size; each step more or less a tenth of it.
    QFont font = _list->font();
    // A font sized in pixels reports a point size of -1, and 9 points stand in for it.
    const double base = font.pointSizeF() > 0 ? font.pointSizeF() : 9.0;
    // Sizes are limited to 1 to 10, so the factor runs from 0.8 to 1.7. With a base of 10 points,
    // size 3 gives 10 and size 5 gives 12.
    font.setPointSizeF(base * (7 + std::clamp(_fontSize, 1, 10)) / 10.0);
    return font;
}

void AttributesPanel::ApplyFontSize(QTreeWidgetItem& item) const {
    const QFont font = RowFont();
    for (int column = 0; column < 2; ++column) {
        item.setFont(column, font);
        // An editor placed over a cell does not take the item's font, so it has to be given the
        // font itself.
        if (QWidget* editor = _list->itemWidget(&item, column)) {
            editor->setFont(font);
        }
    }
}

// Goes over the registered rows only. The editable ones are left to the changeable controller,
// which calls back to ApplyFontSize.
void AttributesPanel::UpdateFontSize() {
    _message->setFont(RowFont());
    for (QTreeWidgetItem* item : _attributeObjects) {
        ApplyFontSize(*item);
    }
    _changeable->UpdateFontSize();
}

void AttributesPanel::Rebuild() {
    // The custom rows are renewed at the end of this method, so a rebuild still waiting in the
    // event loop is no longer needed.
    _rebuildPending = false;
    // The click state points to rows that are about to be deleted, and its timer could otherwise
    // fire on one of them.
    ForgetClicks();
    const AttributesViewContent& content = _controller->Content();
    _message->setText(Q(content.Message));
    ClearAttributes();
    const auto& selected = _controller->CurrentlySelectedObjects();
    // Rows for links, spheres and sheets belong to the first selected element; with nothing
    // selected a default identifier stands in.
    const ElementIdentifier first = selected.empty() ? ElementIdentifier() : selected.front();
    // Call this once the row has its final text, because the tooltips are copied from it. For a
    // link that is after SetAlias but before AddChild, so the tooltip keeps the name with its
    // category prefix.
    const auto mark = [](QTreeWidgetItem* item, RowKind kind, int index) {
        item->setData(0, KindRole, static_cast<int>(kind));
        item->setData(0, IndexRole, index);
        // A name cut short in the list is read whole in its tooltip.
        item->setToolTip(0, PlainTooltip(item->text(0)));
        item->setToolTip(1, PlainTooltip(item->text(1)));
    };
    for (std::size_t i = 0; i < content.Spheres.size(); ++i) {
        auto* row = new AttributeLinkItem();
        row->InitializePanoramaListItem(first, content.Spheres[i]);
        mark(row, RowKind::Sphere, static_cast<int>(i));
        _list->addTopLevelItem(row);
        RegisterAttributeObject(row);
    }
    if (!content.Links.empty()) {
        auto* header = new AttributeLinkItem();
        // Three links give a header reading "3 Links found" in the user's language. The header
        // type makes a click on it do nothing.
        header->InitializeLink({first},
                               std::to_string(content.Links.size()) + " " +
                                   Localize("RightMenu/Attributes/TXT_LinksFound", "Links found"),
                               LinkItemType::Header);
        // An index of -1 marks a row that stands for no single entry of the content.
        mark(header, RowKind::LinkHeader, -1);
        _list->addTopLevelItem(header);
        RegisterAttributeObject(header);
        AttributeCategoryItem* linkCategory = nullptr;
        for (std::size_t i = 0; i < content.Links.size(); ++i) {
            const LinkRow& link = content.Links[i];
            auto* row = new AttributeLinkItem();
            // Set before InitializeLink, which colours the row with it.
            row->LinkColor = LinkColor(link);
            row->InitializeLink({first}, link.Url, LinkItemType::Link, link.Template);
            // InitializeLink has put the address into both columns; this replaces the first with
            // the link's name and leaves the target alone.
            row->SetAlias(link.Name);
            mark(row, RowKind::Link, static_cast<int>(i));
            if (link.Category.empty()) {
                header->addChild(row);
            } else {
                // Only a change from the last category opens a new group: A, A, B gives two
                // groups, while A, B, A gives three. A link without a category goes straight under
                // the header and does not end the group.
                if (linkCategory == nullptr || linkCategory->Key() != link.Category) {
                    linkCategory = new AttributeCategoryItem();
                    linkCategory->Initialize(link.Category);
                    mark(linkCategory, RowKind::LinkCategory, -1);
                    header->addChild(linkCategory);
                    // The category is already under the header, which is in the list, so its open
                    // state can take effect.
                    linkCategory->Start();
                    RegisterAttributeObject(linkCategory);
                }
                linkCategory->AddChild(row);
            }
            RegisterAttributeObject(row);
        }
        header->setExpanded(true);
    }
    for (std::size_t g = 0; g < content.Drawings.size(); ++g) {
        const DrawingGroup& group = content.Drawings[g];
        auto* header = new AttributeLinkItem();
        header->InitializeLink({first}, group.Header, LinkItemType::Header);
        mark(header, RowKind::DrawingHeader, static_cast<int>(g));
        _list->addTopLevelItem(header);
        RegisterAttributeObject(header);
        for (std::size_t i = 0; i < group.Items.size(); ++i) {
            auto* row = new AttributeLinkItem();
            row->InitializeDrawing(first, group.Items[i], AttributeLinkItem::TypeOf(group.Items[i].Type));
            // The index counts within the group and so repeats from one group to the next. Opening
            // does not depend on it, since the row holds a copy of its drawing.
            mark(row, RowKind::Drawing, static_cast<int>(i));
            header->addChild(row);
            RegisterAttributeObject(row);
        }
        header->setExpanded(true);
    }
    if (content.PidTo3D) {
        auto* row = new AttributeLinkItem();
        row->IntializeSorvipidTo3d(content.PidTo3D->Linked, content.PidTo3D->Text);
        mark(row, RowKind::PidTo3D, 0);
        _list->addTopLevelItem(row);
        RegisterAttributeObject(row);
    }
    AttributeCategoryItem* category = nullptr;
    for (std::size_t i = 0; i < content.Rows.size(); ++i) {
        const ObjectAttribute& attribute = content.Rows[i];
        // A missing value is shown as an empty one. The index is the row's place in the content,
        // whatever category it ends up under.
        auto* row = MakeRow(RowKind::Attribute, static_cast<int>(i), attribute.Key, attribute.DisplayName,
                            attribute.Value.value_or(""), attribute.IsLink);
        if (attribute.Category.empty()) {
            // An attribute without a category stands at the top level and ends the group, so a
            // later one of the same category gets a new category row below it.
            category = nullptr;
            _list->addTopLevelItem(row);
        } else {
            if (category == nullptr || category->Key() != attribute.Category) {
                category = new AttributeCategoryItem();
                category->Initialize(attribute.Category);
                mark(category, RowKind::Category, -1);
                _list->addTopLevelItem(category);
                // This needs the category to be in the list already, and it comes before the rows
                // are added under it.
                category->Start();
                RegisterAttributeObject(category);
            }
            category->AddChild(row);
        }
        // The rows of a view of the user's own values are its editable rows.
        if (_controller->IsChangeable()) {
            RegisterChangeableAttributeObject(row);
        } else {
            RegisterAttributeObject(row);
        }
    }
    // Headers, drawings and link groups have no value: their text takes the whole row.
    for (QTreeWidgetItemIterator it(_list); *it != nullptr; ++it) {
        // An attribute with an empty value is left out, because its value column must stay a cell
        // of its own. The loop runs after the rows are in the list, as Qt ignores the spanning of
        // an item outside a tree.
        if ((*it)->text(1).isEmpty() &&
            static_cast<RowKind>((*it)->data(0, KindRole).toInt()) != RowKind::Attribute) {
            (*it)->setFirstColumnSpanned(true);
        }
    }
    AddOwnValueEditors();
    AddAttributeRow();
    RebuildCustomRows();
}

// Runs at the end of Rebuild, or alone when only the custom values changed; the attribute rows
// then stay, with their open categories and the scroll position.
void AttributesPanel::RebuildCustomRows() {
    _rebuildPending = false;
    // The rows of the attributes, by key; the custom rows of before go.
    const AttributesViewContent& content = _controller->Content();
    std::map<std::string, QTreeWidgetItem*> byKey;
    std::vector<QTreeWidgetItem*> old;
    for (QTreeWidgetItemIterator it(_list); *it != nullptr; ++it) {
        const auto kind = static_cast<RowKind>((*it)->data(0, KindRole).toInt());
        const int index = (*it)->data(0, IndexRole).toInt();
        // Collected now and deleted after the walk, so that the iterator does not stand on a row
        // that goes.
        if (kind == RowKind::CustomValue) {
            old.push_back(*it);
        } else if (kind == RowKind::Attribute && index >= 0 &&
                   static_cast<std::size_t>(index) < content.Rows.size()) {
            // Keys are compared in lower case. If two attributes share a key, emplace keeps the
            // first row.
            byKey.emplace(base::Ascii::Lower(content.Rows[static_cast<std::size_t>(index)].Key), *it);
        }
    }
    if (!old.empty()) {
        // Comes before the deletion, which also destroys the editors standing in those rows.
        _changeable->ClearEditMode(true);
    }
    for (QTreeWidgetItem* item : old) {
        // A click may still be waiting on this row, and its timer would then open a deleted item.
        if (item == _pendingItem || item == _doubleClickedItem) {
            ForgetClicks();
        }
        // The controller of the editable rows holds the pointer as well, so it lets go before the
        // row is deleted. Deleting the item also takes it out of the list.
        _changeable->Forget(item);
        delete item;
    }
    if (_controller->CurrentlySelectedObjects().empty()) {
        // The end of the update is reported on this path too, so each call of this method closes
        // with it.
        _changeable->OnViewUpdateEnd();
        return;
    }
    // The changeable custom attributes, each below the row of its source attribute, edited in place.
    const auto& customs = _customValues->Rows();
    for (std::size_t i = 0; i < customs.size(); ++i) {
        const CustomAttributeEditRow& custom = customs[i];
        const auto& definition = custom.Attribute->Definition();
        auto* row =
            MakeRow(RowKind::CustomValue, static_cast<int>(i), definition.Name, definition.Name, {}, false);
        QTreeWidgetItem* source = nullptr;
        // The first source with a row in the list decides the place: with sources "Width" and
        // "Height" and only "height" shown, the custom row goes below "height".
        for (const auto& sourceDefinition : definition.SourceDefinitions) {
            if (const auto found = byKey.find(base::Ascii::Lower(sourceDefinition.SourceAttribute));
                found != byKey.end()) {
                source = found->second;
                break;
            }
        }
        QTreeWidgetItem* parent = source != nullptr ? source->parent() : nullptr;
        // Without a source row the value goes to the end of the list. A source without a parent is
        // a top-level row; otherwise the new row goes under the same category, directly after its
        // source.
        if (source == nullptr) {
            _list->addTopLevelItem(row);
        } else if (parent == nullptr) {
            _list->insertTopLevelItem(_list->indexOfTopLevelItem(source) + 1, row);
        } else {
            parent->insertChild(parent->indexOfChild(source) + 1, row);
        }
        QWidget* editor = MakeCustomValueEditor(_list, *_customValues, i, custom);
        editor->setToolTip(PlainTooltip(custom.Value ? Q(*custom.Value) : QString()));
        // The row has to be in the list before it can carry a widget, and the list then owns the
        // editor.
        _list->setItemWidget(row, 1, editor);
        _changeable->Register(row, i);
    }
    _changeable->OnViewUpdateEnd();
}

// Tells whether a single click on the row must wait, and sets `opens` to whether the row opens
// something after the wait. A plain attribute waits without opening, a link does both, and
// headers, spheres and the row of 3D objects do not wait.
bool AttributesPanel::WaitsForSecondClick(const QTreeWidgetItem& item, bool& opens) const {
    const auto kind = static_cast<RowKind>(item.data(0, KindRole).toInt());
    const int index = item.data(0, IndexRole).toInt();
    const auto& rows = _controller->Content().Rows;
    opens = kind == RowKind::Link || kind == RowKind::Drawing ||
            (kind == RowKind::Attribute && index >= 0 && static_cast<std::size_t>(index) < rows.size() &&
             rows[static_cast<std::size_t>(index)].IsLink);
    return opens || kind == RowKind::Attribute;
}

// Stopping the timer and clearing both pointers together leaves no trace of an unfinished click;
// call it before a row they may point to is deleted.
void AttributesPanel::ForgetClicks() {
    _clickDelay.stop();
    _pendingItem = nullptr;
    _doubleClickedItem = nullptr;
}

bool AttributesPanel::eventFilter(QObject* watched, QEvent* event) {
    // The second press of a double click arrives as MouseButtonDblClick, not as a press, so it
    // leaves the mark for the release that follows.
    if (watched == _list->viewport() && event->type() == QEvent::MouseButtonPress) {
        // A new press starts a new click: the double click before it has ended.
        _doubleClickedItem = nullptr;
    }
    // The press is only observed; it still goes on to the list, which selects the row and reports
    // the click.
    return QWidget::eventFilter(watched, event);
}

void AttributesPanel::OnItemClicked(QTreeWidgetItem* item) {
    if (item != nullptr && item == _doubleClickedItem) {
        // The release that ends a double click.
        _doubleClickedItem = nullptr;
        return;
    }
    // A second click before the delay has run out cancels the opening, and the row clicked last is
    // the one copied.
    if (_pendingItem != nullptr && _clickDelay.isActive()) {
        ForgetClicks();
        CopyValue(item, false);
        return;
    }
    const auto kind = static_cast<RowKind>(item->data(0, KindRole).toInt());
    // These rows have no value to copy, so they need not wait for a second click.
    if (kind == RowKind::Sphere || kind == RowKind::PidTo3D) {
        OpenRow(item);
        return;
    }
    // A row with a value waits for a second click, which copies the value; only a row that opens
    // something opens it once the delay has passed without one.
    bool opens = false;
    if (!WaitsForSecondClick(*item, opens)) {
        return;
    }
    // The decision to open is stored with the row, because the timer's handler runs later without
    // looking at the kind again.
    _pendingItem = item;
    _pendingOpens = opens;
    _clickDelay.start();
}

void AttributesPanel::OnItemDoubleClicked(QTreeWidgetItem* item) {
    // A double click copies the value and opens nothing, however late its events come.
    bool opens = false;
    if (item == nullptr || !WaitsForSecondClick(*item, opens)) {
        return;
    }
    // This also clears the double-click mark, so the mark has to be set after it and not before.
    ForgetClicks();
    _doubleClickedItem = item;
    CopyValue(item, false);
}

void AttributesPanel::OpenRow(QTreeWidgetItem* item) {
    // Link, sheet, sphere and 3D rows hold their own target; the rest of the method serves
    // attribute rows whose value is an address.
    if (auto* linkItem = dynamic_cast<AttributeLinkItem*>(item)) {
        OnClick(*linkItem);
        return;
    }
    const auto kind = static_cast<RowKind>(item->data(0, KindRole).toInt());
    const int index = item->data(0, IndexRole).toInt();
    const auto& rows = _controller->Content().Rows;
    if (kind == RowKind::Attribute && index >= 0 && static_cast<std::size_t>(index) < rows.size() &&
        rows[static_cast<std::size_t>(index)].IsLink) {
        // An attribute belongs to the whole selection, so all selected elements go along, and
        // there is no template since the value is itself the address.
        ExecuteUrl(rows[static_cast<std::size_t>(index)].Value.value_or(""), _controller->SelectedUids(),
                   std::nullopt);
    }
}

void AttributesPanel::ExecuteUrl(const std::string& link, const std::vector<core::Guid>& associated,
                                 const std::optional<std::string>& linkTemplate) {
    // The opener must be set, as it is dereferenced without a check. The fitting may be gone, in
    // which case a null pointer is passed.
    LinkHandler::ExecuteUrl(link, associated, linkTemplate, PackageRoot(), *_opener, _services.Links,
                            _selection, _fitting.Get(),
                            // A command link may report after its search, when the panel may be gone.
                            [alive = QPointer<AttributesPanel>(this)](const std::string& text) {
                                if (alive != nullptr) {
                                    alive->Refuse(text);
                                }
                            });
}

void AttributesPanel::OnClick(AttributeLinkItem& item) {
    switch (item.Type) {
        case LinkItemType::Header:
            return;
        case LinkItemType::Link: {
            // A link row belongs to the first element it was made for.
            std::vector<core::Guid> associated;
            const auto* storage = _services.Elements();
            // Without element storage the link is still opened, just with no associated element.
            if (storage != nullptr && !item.LinkedIds.empty()) {
                associated.push_back(storage->GetUid(item.LinkedIds.front()));
            }
            ExecuteUrl(item.LinkTarget(), associated, item.Template());
            return;
        }
        case LinkItemType::Drawing:
        case LinkItemType::SorviPid:
        case LinkItemType::Document:
            // Both the service and the row's copy of the drawing are needed; if either is missing
            // the click does nothing.
            if (auto* drawings = _services.Drawings(); drawings && item.Drawing) {
                drawings->Open(*item.Drawing);
            }
            return;
        case LinkItemType::ProjectionSphere:
            if (auto* spheres = _services.ProjectionSpheres()) {
                spheres->SetActiveSphere(item.Sphere, true, true);
            }
            return;
        case LinkItemType::SorviPidTo3D: {
            // Copied: the selection change rebuilds the rows.
            const std::vector<ElementIdentifier> linked = item.LinkedIds;
            // The row itself may be deleted during this call, so nothing after it may use `item`.
            _selection.SetSelection(std::span<const ElementIdentifier>(linked),
                                    interaction::SelectOperation::Exclusive);
            // If none of the linked elements could be selected, the camera and the current tab
            // stay as they are.
            if (_selection.SelectedObjectsCount() > 0) {
                if (auto* fitting = _fitting.Get()) {
                    fitting->FitObjects(linked, true);
                }
                if (auto* tabs = _services.ThreeDTabs()) {
                    tabs->SwitchTo3DTab();
                }
            }
            return;
        }
    }
}

// The log entry and the signal come in any case; the message box is shown only when that service
// is available.
void AttributesPanel::Refuse(const std::string& text) {
    core::Logger().LogWarning(text);
    emit linkRefused(Q(text));
    if (auto* boxes = _services.MessageBoxes()) {
        boxes->ShowError(text);
    }
}

}  // namespace qzr::attributes
