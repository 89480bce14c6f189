#include "attributes/ui/AttributesPanel.h"

#include <QDesktopServices>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

#include "attributes/search/SearchManagerFactory.h"
#include "core/logging/IDebugLogger.h"
#include "core/services/Globals.h"
#include "core/services/InstanceLocator.h"
#include "core/text/Utf8.h"
#include "platform/Clipboard.h"
#include "platform/access/IMessageBoxService.h"
#include "platform/access/IStatusBar.h"

namespace qzr::attributes {

namespace {

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

std::string Localize(std::string_view term, std::string_view fallback) {
    const auto* localizer = core::InstanceLocator::Resolve<platform::ITermLocalizer>();
    std::string text = localizer ? localizer->Localize(term) : std::string();
    return text.empty() || text == term ? std::string(fallback) : text;
}

// Tooltips are rich text when they look like it; a value's markup must show as typed.
QString PlainTooltip(const QString& text) {
    return "<p>" + text.toHtmlEscaped() + "</p>";
}

const QColor DefaultLinkColor(0x1a, 0x5f, 0xb4);

QTreeWidgetItem* MakeRow(AttributesPanel::RowKind kind, int index, const QString& name,
                         const QString& value) {
    auto* item = new QTreeWidgetItem(QStringList{name, value});
    item->setData(0, AttributesPanel::KindRole, static_cast<int>(kind));
    item->setData(0, AttributesPanel::IndexRole, index);
    item->setToolTip(1, PlainTooltip(value));
    return item;
}

}  // namespace

bool QtUrlOpener::OpenUrl(const std::string& url) {
    return QDesktopServices::openUrl(QUrl(Q(url), QUrl::TolerantMode));
}

AttributesPanel::AttributesPanel(AttributeSource source, QWidget* parent)
    : QWidget(parent),
      _source(source),
      _controller(std::make_unique<AttributesViewController>(source)),
      _message(new QLabel(this)),
      _loading(new QLabel(this)),
      _list(new QTreeWidget(this)) {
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
    _list->setUniformRowHeights(true);
    _list->setSelectionMode(QAbstractItemView::SingleSelection);
    _list->setContextMenuPolicy(Qt::CustomContextMenu);
    _list->header()->setSectionResizeMode(0, QHeaderView::Interactive);
    _list->setColumnWidth(0, 150);
    _list->header()->setStretchLastSection(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(_message);
    layout->addWidget(_loading);
    layout->addWidget(_list, 1);

    _clickDelay.setSingleShot(true);
    _clickDelay.setInterval(ClickDelayMs);
    connect(&_clickDelay, &QTimer::timeout, this, [this] {
        QTreeWidgetItem* item = _pendingItem;
        _pendingItem = nullptr;
        if (item != nullptr) {
            OpenRow(item);
        }
    });
    connect(_list, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) { OnItemClicked(item); });
    connect(_list, &QWidget::customContextMenuRequested, this, &AttributesPanel::ShowContextMenu);
    _viewToken = _controller->ViewChanged.Subscribe([this] { Rebuild(); });
    _loadingToken = _controller->LoadingIndicatorChanged.Subscribe(
        [this](bool visible) { _loading->setVisible(visible); });
    Rebuild();
}

AttributesPanel::~AttributesPanel() {
    _controller->ViewChanged.Unsubscribe(_viewToken);
    _controller->LoadingIndicatorChanged.Unsubscribe(_loadingToken);
}

std::string AttributesPanel::PackageRoot() const {
    return _packageRoot ? *_packageRoot : core::Globals::LoadedProjectPath;
}

void AttributesPanel::Rebuild() {
    _clickDelay.stop();
    _pendingItem = nullptr;
    const AttributesViewContent& content = _controller->Content();
    _message->setText(Q(content.Message));
    _list->clear();
    if (!content.Links.empty()) {
        auto* header = MakeRow(RowKind::LinkHeader, -1,
                               Q(std::to_string(content.Links.size()) + " " +
                                 Localize("RightMenu/Attributes/TXT_LinksFound", "Links found")),
                               {});
        _list->addTopLevelItem(header);
        for (std::size_t i = 0; i < content.Links.size(); ++i) {
            auto* row = MakeRow(RowKind::Link, static_cast<int>(i), Q(content.Links[i].Name),
                                Q(content.Links[i].Url));
            row->setForeground(0, DefaultLinkColor);
            row->setForeground(1, DefaultLinkColor);
            header->addChild(row);
        }
        header->setExpanded(true);
    }
    for (std::size_t g = 0; g < content.Drawings.size(); ++g) {
        const DrawingGroup& group = content.Drawings[g];
        auto* header = MakeRow(RowKind::DrawingHeader, static_cast<int>(g), Q(group.Header), {});
        _list->addTopLevelItem(header);
        for (std::size_t i = 0; i < group.Items.size(); ++i) {
            auto* row =
                MakeRow(RowKind::Drawing, static_cast<int>(g * 100000 + i), Q(group.Items[i].Text), {});
            row->setForeground(0, DefaultLinkColor);
            header->addChild(row);
        }
        header->setExpanded(true);
    }
    QTreeWidgetItem* category = nullptr;
    for (std::size_t i = 0; i < content.Rows.size(); ++i) {
        const AttributeRow& attribute = content.Rows[i];
        auto* row = MakeRow(RowKind::Attribute, static_cast<int>(i), Q(attribute.DisplayName),
                            Q(attribute.Value.value_or("")));
        row->setToolTip(0, PlainTooltip(Q(attribute.Key)));
        if (attribute.IsLink) {
            row->setForeground(1, DefaultLinkColor);
        }
        if (attribute.Category.empty()) {
            category = nullptr;
            _list->addTopLevelItem(row);
            continue;
        }
        if (category == nullptr || category->text(0) != Q(attribute.Category)) {
            // Categories of a new view start closed.
            category = MakeRow(RowKind::Category, -1, Q(attribute.Category), {});
            _list->addTopLevelItem(category);
        }
        category->addChild(row);
    }
}

void AttributesPanel::OnItemClicked(QTreeWidgetItem* item) {
    if (_pendingItem != nullptr && _clickDelay.isActive()) {
        _clickDelay.stop();
        _pendingItem = nullptr;
        CopyValue(item, false);
        return;
    }
    const auto kind = static_cast<RowKind>(item->data(0, KindRole).toInt());
    const int index = item->data(0, IndexRole).toInt();
    const auto& rows = _controller->Content().Rows;
    const bool opens =
        kind == RowKind::Link || kind == RowKind::Drawing ||
        (kind == RowKind::Attribute && index >= 0 && static_cast<std::size_t>(index) < rows.size() &&
         rows[static_cast<std::size_t>(index)].IsLink);
    if (opens) {
        _pendingItem = item;
        _clickDelay.start();
    }
}

void AttributesPanel::OpenRow(QTreeWidgetItem* item) {
    const auto kind = static_cast<RowKind>(item->data(0, KindRole).toInt());
    const int index = item->data(0, IndexRole).toInt();
    const AttributesViewContent& content = _controller->Content();
    std::string link;
    if (kind == RowKind::Drawing) {
        const auto group = static_cast<std::size_t>(index / 100000);
        const auto at = static_cast<std::size_t>(index % 100000);
        if (group < content.Drawings.size() && at < content.Drawings[group].Items.size()) {
            if (auto* drawings = core::InstanceLocator::Resolve<IElementDrawings>()) {
                drawings->Open(content.Drawings[group].Items[at]);
            }
        }
        return;
    }
    if (kind == RowKind::Link && index >= 0 && static_cast<std::size_t>(index) < content.Links.size()) {
        link = content.Links[static_cast<std::size_t>(index)].Url;
    } else if (kind == RowKind::Attribute && index >= 0 &&
               static_cast<std::size_t>(index) < content.Rows.size() &&
               content.Rows[static_cast<std::size_t>(index)].IsLink) {
        link = content.Rows[static_cast<std::size_t>(index)].Value.value_or("");
    } else {
        return;
    }
    LinkHandler::ExecuteUrl(link, PackageRoot(), *_opener, [this](const std::string& text) { Refuse(text); });
}

void AttributesPanel::Refuse(const std::string& text) {
    core::Logger().LogWarning(text);
    emit linkRefused(Q(text));
    if (auto* boxes = core::InstanceLocator::Resolve<platform::IMessageBoxService>()) {
        boxes->ShowError(text);
    }
}

void AttributesPanel::CopyValue(QTreeWidgetItem* item, bool withName) {
    const auto kind = static_cast<RowKind>(item->data(0, KindRole).toInt());
    const int index = item->data(0, IndexRole).toInt();
    const AttributesViewContent& content = _controller->Content();
    std::string text;
    if (kind == RowKind::Attribute && index >= 0 && static_cast<std::size_t>(index) < content.Rows.size()) {
        const AttributeRow& row = content.Rows[static_cast<std::size_t>(index)];
        text = (withName ? row.Key + ": " : std::string()) + row.Value.value_or("");
    } else if (kind == RowKind::Link && index >= 0 &&
               static_cast<std::size_t>(index) < content.Links.size()) {
        const LinkRow& row = content.Links[static_cast<std::size_t>(index)];
        text = (withName ? row.Name + ": " : std::string()) + row.Url;
    } else {
        text = item->text(withName ? 0 : 1).toStdString();
    }
    platform::Clipboard::ToClipboard(text);
}

void AttributesPanel::ShowContextMenu(const QPoint& position) {
    QTreeWidgetItem* item = _list->itemAt(position);
    if (item == nullptr) {
        return;
    }
    const auto kind = static_cast<RowKind>(item->data(0, KindRole).toInt());
    if (kind != RowKind::Attribute && kind != RowKind::Link) {
        return;
    }
    // A secondary click never opens a link: the menu is all it does.
    _clickDelay.stop();
    _pendingItem = nullptr;
    QMenu menu(this);
    menu.setObjectName("AttributeContextMenu");
    menu.addAction(Q(Localize("ContextMenu/TXT_CopyValue", "Copy value")), this,
                   [this, item] { CopyValue(item, false); });
    menu.addAction(Q(Localize("ContextMenu/TXT_CopyValueAndName", "Copy name and value")), this,
                   [this, item] { CopyValue(item, true); });
    if (kind == RowKind::Attribute) {
        menu.addAction(Q(Localize("Ferrowick/Scripts/FileBrowser/TXT_Select", "Select")), this,
                       [this, item] { SelectByValue(item); });
    }
    menu.exec(_list->viewport()->mapToGlobal(position));
}

void AttributesPanel::SelectByValue(QTreeWidgetItem* item) {
    const int index = item->data(0, IndexRole).toInt();
    const AttributesViewContent& content = _controller->Content();
    if (static_cast<RowKind>(item->data(0, KindRole).toInt()) != RowKind::Attribute || index < 0 ||
        static_cast<std::size_t>(index) >= content.Rows.size()) {
        return;
    }
    const AttributeRow& row = content.Rows[static_cast<std::size_t>(index)];
    const auto* factory = core::InstanceLocator::Resolve<SearchManagerFactory>();
    if (!row.Value || factory == nullptr) {
        return;
    }
    // A new search replaces (and aborts) the one before.
    _selectToken.reset();
    _selectSearch =
        factory->Create(_source == AttributeSource::SorviPid ? SearchTypes::SorviPid : SearchTypes::Default);
    if (!_selectSearch) {
        return;
    }
    _selectToken = std::make_shared<int>(0);
    ISearchManager* manager = _selectSearch.get();
    manager->StartSearch(
        *row.Value,
        [manager, key = row.Key,
         alive = std::weak_ptr<int>(_selectToken)](std::shared_ptr<SearchCategory> category) {
            if (alive.expired() || !category || !core::Utf8::EqualsIgnoreCase(category->Name, key)) {
                return;
            }
            manager->SetActiveCategory(category, std::nullopt);
            manager->SelectActiveCategory();
        },
        [] {}, [](std::int32_t) {});
}

}  // namespace qzr::attributes
