#pragma once

// The rows of the attributes panel's list, as items of the panel's QTreeWidget: the row of one attribute's
// name and value (AttributeListItem, also the row an editable value of the user's own stands in), the
// collapsible category row (AttributeCategoryItem) and the rows of links, sheets, projection spheres and
// the 3D objects of P&ID elements (AttributeLinkItem, of a LinkItemType). The panel (AttributesPanel) makes
// them from what its AttributesViewController worked out and keeps the kind of each row in the row's data.

#include <QColor>
#include <QTreeWidgetItem>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "attributes/panel/AttributesViewController.h"

namespace qzr::attributes {

enum class LinkItemType : std::int32_t {
    Header = 0,
    Link = 1,
    Drawing = 2,
    SorviPid = 3,
    Document = 4,
    ProjectionSphere = 5,
    SorviPidTo3D = 6
};

// One attribute's row: the shown name and the value, each read whole in its tooltip (the name's tells the
// attribute's key); a value that is an address is shown in the link colour. The panel's click, copy, select
// and drag handling reads the key and the value kept here.
class AttributeListItem final : public QTreeWidgetItem {
public:
    AttributeListItem() = default;

    void Initialise(const std::string& key, const std::string& value, const std::string& displayName,
                    bool isLink, const QColor& linkColor);
    const std::string& Key() const { return _key; }
    const std::string& Value() const { return _value; }
    bool IsLink() const { return _isLink; }

    // A tooltip that shows `text` as typed (tooltips are rich text when they look like it).
    static QString PlainTooltip(const QString& text);

private:
    std::string _key;
    std::string _value;
    bool _isLink = false;
};

// A category row: its rows stand under it, shown while it is open. The names of the open categories are
// kept for every panel; a row that goes takes its name out, so the categories of the next view start
// closed.
class AttributeCategoryItem final : public QTreeWidgetItem {
public:
    AttributeCategoryItem() = default;
    ~AttributeCategoryItem() override;
    AttributeCategoryItem(const AttributeCategoryItem&) = delete;
    AttributeCategoryItem& operator=(const AttributeCategoryItem&) = delete;

    void Initialize(const std::string& title);
    // Once the row stands in its list: opens it when a category of its name is open.
    void Start();
    // Opens or closes the row and records the state under its name.
    void ToggleChanged(bool state);
    // Moves `item` under this row; its shown name loses every "<category>_".
    void AddChild(QTreeWidgetItem* item);
    const std::string& Key() const { return _key; }

    // Compared ordinally without regard to case.
    static bool IsCategoryOpen(const std::string& categoryName);
    static void SetCategoryOpenState(bool isOpen, const std::string& categoryName);

private:
    std::string _key;
};

// A row of a link, a sheet, a projection sphere or the 3D objects of P&ID elements. Its first column shows
// its text in LinkColor; a link row also shows its address in the second.
class AttributeLinkItem final : public QTreeWidgetItem {
public:
    QColor LinkColor{0x1a, 0x5f, 0xb4};
    // Cleared for sheet rows and the row of 3D objects: they open no address.
    bool IsLink = true;
    LinkItemType Type = LinkItemType::Link;
    // The elements the row belongs to or leads to.
    std::vector<ElementIdentifier> LinkedIds;
    // The sheet or document of a Drawing, SorviPid or Document row.
    std::optional<DrawingItem> Drawing;
    interaction::IProjectionSphere* Sphere = nullptr;

    // `text` is the address a click opens; `linkTemplate` the address before its placeholders were filled.
    void InitializeLink(std::vector<ElementIdentifier> parents, const std::string& text, LinkItemType type,
                        const std::string& linkTemplate = {});
    void InitializePanoramaListItem(const ElementIdentifier& parent, const SphereRow& sphereInfo);
    // Changes only the shown text.
    void SetAlias(const std::string& newAlias);
    void InitializeDrawing(const ElementIdentifier& parent, const DrawingItem& drawing, LinkItemType type);
    void IntializeSorvipidTo3d(std::vector<ElementIdentifier> linkedIds, const std::string& text);

    const std::string& LinkTarget() const { return _linkTarget; }
    const std::string& Template() const { return _template; }

    // The row type of a sheet of that kind.
    static LinkItemType TypeOf(DrawingItem::Kind kind);

private:
    void ShowText(const std::string& text);

    std::string _linkTarget;
    std::string _template;
};

}  // namespace qzr::attributes
