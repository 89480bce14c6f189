#pragma once

// An attribute row dragged from the attributes panel and let go over the 3D view becomes a comment: on the
// selected object for a 3D attribute, on the sheet in front for a P&ID attribute.

#include <string>

#include "model/files/AttributeSource.h"

class QWidget;

namespace qzr::annotations {

// Makes the comment of a dropped attribute value; false (and the user told why) when none could be made.
// A sheet comment is a label of the attribute `key` (none: a plain note), which follows the attribute's
// value when it is a code list of the sheets' custom attributes.
bool CreateCommentFromAttribute(model::AttributeSource source, const std::string& value,
                                const std::string& key = {});

// Lets `view` take dropped attribute rows; the filter lives as long as the view.
void AcceptAttributeDrops(QWidget& view);

}  // namespace qzr::annotations
