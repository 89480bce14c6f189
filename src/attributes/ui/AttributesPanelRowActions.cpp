// The context menu of the attributes panel's rows: copy the value (with its name or without) and select
// the objects that share it.
#include <QMenu>
#include <QPoint>
#include <QTreeWidget>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "attributes/search/SearchManagerFactory.h"
#include "attributes/ui/AttributesPanel.h"
#include "attributes/ui/AttributesPanelTexts.h"
#include "core/text/Utf8.h"
#include "platform/Clipboard.h"

namespace qzr::attributes {

using panel_text::Localize;
using panel_text::Q;

// A tree item carries just its kind and an index; the text comes from the controller's content at
// that index. For a row with key "Material" and value "Steel" this copies "Steel", or "Material:
// Steel" with the name.
void AttributesPanel::CopyValue(QTreeWidgetItem* item, bool withName) {
    const auto kind = static_cast<RowKind>(item->data(0, KindRole).toInt());
    const int index = item->data(0, IndexRole).toInt();
    const AttributesViewContent& content = _controller->Content();
    std::string text;
    if (kind == RowKind::Attribute && index >= 0 && static_cast<std::size_t>(index) < content.Rows.size()) {
        const ObjectAttribute& row = content.Rows[static_cast<std::size_t>(index)];
        // An attribute without a value copies as an empty text, or as the key and ": " with the
        // name.
        text = (withName ? row.Key + ": " : std::string()) + row.Value.value_or("");
    } else if (kind == RowKind::Link && index >= 0 &&
               static_cast<std::size_t>(index) < content.Links.size()) {
        const LinkRow& row = content.Links[static_cast<std::size_t>(index)];
        text = (withName ? row.Name + ": " : std::string()) + row.Url;
    } else {
        // Taken for other kinds of rows and for an index outside the content: the text shown in
        // the tree, column 0 if `withName` is set and column 1 if not.
        text = item->text(withName ? 0 : 1).toStdString();
    }
    platform::Clipboard::ToClipboard(text);
}

void AttributesPanel::ShowContextMenu(const QPoint& position) {
    // itemAt expects viewport coordinates and gives null for the empty space below the rows.
    QTreeWidgetItem* item = _list->itemAt(position);
    if (item == nullptr) {
        return;
    }
    const auto kind = static_cast<RowKind>(item->data(0, KindRole).toInt());
    if (kind != RowKind::Attribute && kind != RowKind::Link) {
        return;
    }
    // A secondary click never opens a link: the menu is all it does.
    ForgetClicks();
    // The menu can live on the stack because exec returns only once it is closed, after the chosen
    // action has run.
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
    // Mapped from the viewport, as `position` is relative to it; mapping from the list would shift
    // the menu by the frame and the header.
    menu.exec(_list->viewport()->mapToGlobal(position));
}

// Searches for the row's value, then selects only the result category named like the row's key.
// For "Material" with "Steel", hits for "Steel" in a category "Coating" are passed over.
void AttributesPanel::SelectByValue(QTreeWidgetItem* item) {
    const int index = item->data(0, IndexRole).toInt();
    const AttributesViewContent& content = _controller->Content();
    if (static_cast<RowKind>(item->data(0, KindRole).toInt()) != RowKind::Attribute || index < 0 ||
        static_cast<std::size_t>(index) >= content.Rows.size()) {
        return;
    }
    const ObjectAttribute& row = content.Rows[static_cast<std::size_t>(index)];
    const auto* factory = _services.SearchManagers();
    if (!row.Value || factory == nullptr) {
        return;
    }
    // A new search replaces (and aborts) the one before.
    _selectToken.reset();
    // The old token is dropped before the old manager is replaced, so a late callback of that
    // search finds its token expired and does nothing.
    _selectSearch =
        factory->Create(_source == AttributeSource::SorviPid ? SearchTypes::SorviPid : SearchTypes::Default);
    if (!_selectSearch) {
        return;
    }
    _selectToken = std::make_shared<int>(0);
    // The callback holds a bare pointer, since _selectSearch owns the manager. It must check
    // `alive` before it uses the pointer.
    ISearchManager* manager = _selectSearch.get();
    manager->StartSearch(
        *row.Value,
        [manager, key = row.Key,
         alive = std::weak_ptr<int>(_selectToken)](std::shared_ptr<SearchCategory> category) {
            // Categories arrive one per call, may be null, and are matched to the key without
            // regard to case.
            if (alive.expired() || !category || !core::Utf8::EqualsIgnoreCase(category->Name, key)) {
                return;
            }
            // The category has to be made active first, as the selection works on the active one.
            manager->SetActiveCategory(category, std::nullopt);
            manager->SelectActiveCategory();
        },
        [] {}, [](std::int32_t) {});
}

}  // namespace qzr::attributes
