#pragma once

// An attribute row dragged from the attributes panel and let go over the 3D view becomes a comment: on the
// selected object for a 3D attribute, on the sheet in front for a P&ID attribute.

#include <functional>
#include <string>

#include "model/files/AttributeSource.h"

class QWidget;

namespace qzr::platform {
class IMessageBoxService;
}
namespace qzr::trees {
class TreeManager;
}

namespace qzr::annotations {

class CommentManager;
class SheetSketchObjects;

// What a dropped attribute reaches: the loaded model's comment manager, the user object tree with its
// sheet sketch objects, and the window's message boxes; each null while there is none.
struct AttributeCommentServices {
    std::function<CommentManager*()> Comments;
    std::function<trees::TreeManager*()> Tree;
    std::function<const SheetSketchObjects*()> SketchObjects;
    std::function<platform::IMessageBoxService*()> MessageBoxes;
};

// The services as the program registers them, each asked for when it is used.
AttributeCommentServices RegisteredAttributeCommentServices();

// Makes the comment of a dropped attribute value; false (and the user told why) when none could be made.
// A sheet comment is a label of the attribute `key` (none: a plain note), which follows the attribute's
// value when it is a code list of the sheets' custom attributes.
bool CreateCommentFromAttribute(const AttributeCommentServices& services, model::AttributeSource source,
                                const std::string& value, const std::string& key = {});

// Lets `view` take dropped attribute rows; the filter lives as long as the view.
void AcceptAttributeDrops(QWidget& view, AttributeCommentServices services);

}  // namespace qzr::annotations
