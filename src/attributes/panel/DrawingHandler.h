#pragma once

// The drawing rows of the attributes panel: the drawings, documents and P&ID sheets on which every
// selected element appears, each kind under a header with its count, and in the P&ID panel the row that
// leads to the 3D objects the selected P&ID elements stand for. Made by its panel and living as long.

#include <string>
#include <vector>

#include "attributes/panel/AttributesViewController.h"

namespace qzr::attributes {

class DrawingHandler {
public:
    explicit DrawingHandler(AttributesViewController& controller) : _controller(controller) {}

    // The drawings, the documents and the P&ID sheets common to `ids`, in this order, then the P&ID-to-3D
    // row.
    void AddCommonDrawingItems(const std::vector<ElementIdentifier>& ids);
    // One group: the sheets of `linkItemType` that every element of `ids` appears on, each taken once in
    // the order first found. Nothing without a drawings source.
    void AddCommonDrawingItems(const std::vector<ElementIdentifier>& ids,
                               const IElementDrawings& drawingsRepository, DrawingItem::Kind linkItemType,
                               const std::string& headerLabel);
    // A header with the number of `drawings` and `headerLabel`, then a row for each; nothing without any.
    void AddDrawings(const std::vector<DrawingItem>& drawings, const std::vector<ElementIdentifier>& ids,
                     DrawingItem::Kind linkItemType, const std::string& headerLabel);
    // In the P&ID panel: one row with the 3D objects linked to the elements of `ids`, when there are any.
    void AddSorviPidTo3D(const std::vector<ElementIdentifier>& ids);

private:
    AttributesViewController& _controller;
};

}  // namespace qzr::attributes
