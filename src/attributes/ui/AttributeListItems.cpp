/*
 * Fills the rows of the attributes list and remembers, by name and for all panels together, which
 * categories are open. A category row reads that shared set in Start, once it stands in the list,
 * writes it in ToggleChanged and takes its name out when it is destroyed. Link, sheet and sphere
 * rows carry copies of what a click on them needs, apart from the sphere, which they only point
 * to.
 */
#include "attributes/ui/AttributeListItems.h"

#include <unordered_set>

#include "base/Errors.h"
#include "shared/collections/StringComparer.h"

namespace qzr::attributes {

void AttributeListItem::Initialise(const std::string& key, const std::string& value,
                                   const std::string& displayName, bool isLink, const QColor& linkColor) {
    _key = key;
    _value = value;
    _isLink = isLink;
    setText(0, QString::fromStdString(displayName));
    setText(1, QString::fromStdString(value));
    setToolTip(0, PlainTooltip(QString::fromStdString(key)));
    setToolTip(1, PlainTooltip(QString::fromStdString(value)));
    if (isLink) {
        setForeground(1, linkColor);
    }
}

// The paragraph tag makes Qt treat the text as rich text, and the escaping then makes its markup
// show as typed: "<b>x</b>" appears with its tags instead of a bold x.
QString AttributeListItem::PlainTooltip(const QString& text) {
    return "<p>" + text.toHtmlEscaped() + "</p>";
}

namespace {

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

// Main thread only, like the panels that read it.
std::unordered_set<std::string, shared::IgnoreCaseHash, shared::IgnoreCaseEqual>& OpenCategories() {
    static std::unordered_set<std::string, shared::IgnoreCaseHash, shared::IgnoreCaseEqual> open;
    return open;
}

}  // namespace

// The state belongs to the name, not to the row, so old rows must be deleted before new ones of
// the same name start, or this would wipe what those recorded.
AttributeCategoryItem::~AttributeCategoryItem() {
    SetCategoryOpenState(false, _key);
}

void AttributeCategoryItem::Initialize(const std::string& title) {
    setText(0, Q(title));
    _key = title;
}

// Qt ignores setExpanded on an item that is in no tree, so an earlier call would have no effect.
void AttributeCategoryItem::Start() {
    setExpanded(IsCategoryOpen(_key));
}

// The panel calls this from the list's expanded and collapsed signals, which setExpanded raises
// again; the comparison ends that loop after one round.
void AttributeCategoryItem::ToggleChanged(bool state) {
    if (isExpanded() != state) {
        setExpanded(state);
    }
    SetCategoryOpenState(state, _key);
}

void AttributeCategoryItem::AddChild(QTreeWidgetItem* item) {
    if (item == nullptr) {
        return;
    }
    // addChild refuses an item that still has a parent or a list, so the item is detached first.
    if (QTreeWidgetItem* parent = item->parent()) {
        parent->removeChild(item);
    } else if (QTreeWidget* tree = item->treeWidget()) {
        tree->takeTopLevelItem(tree->indexOfTopLevelItem(item));
    }
    // In category "Size" the name "Size_Width" becomes "Width". The tooltip is left as it was.
    QString shown = item->text(0);
    shown.remove(Q(_key + "_"));
    item->setText(0, shown);
    addChild(item);
}

bool AttributeCategoryItem::IsCategoryOpen(const std::string& categoryName) {
    return OpenCategories().contains(categoryName);
}

void AttributeCategoryItem::SetCategoryOpenState(bool isOpen, const std::string& categoryName) {
    if (isOpen) {
        OpenCategories().insert(categoryName);
    } else {
        OpenCategories().erase(categoryName);
    }
}

void AttributeLinkItem::ShowText(const std::string& text) {
    setText(0, Q(text));
    setForeground(0, LinkColor);
}

// LinkColor is read here, so a colour of the row's own has to be set before the call.
void AttributeLinkItem::InitializeLink(std::vector<ElementIdentifier> parents, const std::string& text,
                                       LinkItemType type, const std::string& linkTemplate) {
    LinkedIds = std::move(parents);
    Type = type;
    _template = linkTemplate;
    _linkTarget = text;
    setText(0, Q(text));
    if (type == LinkItemType::Link) {
        // The address stands beside the shown name.
        setText(1, Q(text));
        setForeground(0, LinkColor);
        setForeground(1, LinkColor);
    }
}

void AttributeLinkItem::InitializePanoramaListItem(const ElementIdentifier& parent,
                                                   const SphereRow& sphereInfo) {
    if (sphereInfo.Sphere == nullptr) {
        throw base::ArgumentNullError("sphere");
    }
    LinkedIds = {parent};
    Type = LinkItemType::ProjectionSphere;
    Sphere = sphereInfo.Sphere;
    ShowText(sphereInfo.Text);
}

void AttributeLinkItem::SetAlias(const std::string& newAlias) {
    setText(0, Q(newAlias));
}

void AttributeLinkItem::InitializeDrawing(const ElementIdentifier& parent, const DrawingItem& drawing,
                                          LinkItemType type) {
    LinkedIds = {parent};
    Type = type;
    Drawing = drawing;
    IsLink = false;
    ShowText(drawing.Text);
}

void AttributeLinkItem::IntializeSorvipidTo3d(std::vector<ElementIdentifier> linkedIds,
                                              const std::string& text) {
    LinkedIds = std::move(linkedIds);
    Type = LinkItemType::SorviPidTo3D;
    IsLink = false;
    ShowText(text);
}

// An unlisted value ends as a Drawing row too.
LinkItemType AttributeLinkItem::TypeOf(DrawingItem::Kind kind) {
    switch (kind) {
        case DrawingItem::Kind::Document:
            return LinkItemType::Document;
        case DrawingItem::Kind::SorviPid:
            return LinkItemType::SorviPid;
        case DrawingItem::Kind::Drawing:
            break;
    }
    return LinkItemType::Drawing;
}

}  // namespace qzr::attributes
