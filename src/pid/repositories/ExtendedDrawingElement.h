#pragma once

#include <memory>
#include <string>
#include <vector>

#include "model/ids/ElementIdentifier.h"
#include "model/schema/DrawingElement.h"

namespace qzr::pid {

using model::SerializationModel::DrawingElement;

// A drawing entry as the repositories hold it: marked as a P&ID sheet or a document, with the display name
// that tells the sheets of one drawing apart.
struct ExtendedDrawingElement : DrawingElement {
    ExtendedDrawingElement(const DrawingElement& element, bool isSorviPid, bool isDocument);

    bool IsSorviPid = false;
    bool IsDocument = false;

    // "P-100.sha" of the file "P-100-Sheet2" reads "P-100(2).sha"; sheet 1 keeps its name.
    std::string ConvertDisplayName(const std::string& name) const;
    std::string ConvertSuffix(const std::string& name, const std::string& suffix) const;

    // Equal only to entries of the same kind; collections compare any two entries by their names
    // (DrawingElement::Equals).
    friend bool operator==(const ExtendedDrawingElement& a, const ExtendedDrawingElement& b) {
        return a.Equals(b);
    }
    friend bool operator==(const ExtendedDrawingElement&, const DrawingElement&) = delete;
};

// One sheet handed to the sheet exports.
struct DrawingSheetData {
    DrawingSheetData(std::shared_ptr<DrawingElement> element, std::string name)
        : Element(std::move(element)), Name(std::move(name)) {}

    std::shared_ptr<DrawingElement> Element;
    std::string Name;
    std::vector<model::elements::ElementIdentifier> SelectionIds;
    std::string PdfFilePath;
};

}  // namespace qzr::pid
