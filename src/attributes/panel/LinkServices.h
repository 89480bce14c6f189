#pragma once

// What opening a link reaches of the program, each getter asked when a link opens (none, or an unset
// getter: it is not there): the program's own PDF viewer, the messages that tell of a clicked link, and
// the search of the objects a command link names.

#include <functional>

namespace qzr::core {
class MessageManager;
}
namespace qzr::model {
class ILinkConditionSearch;
}

namespace qzr::attributes {

class IPdfLinkViewer;

struct LinkServices {
    std::function<IPdfLinkViewer*()> PdfViewer;
    std::function<core::MessageManager*()> Messages;
    std::function<model::ILinkConditionSearch*()> Conditions;
};

}  // namespace qzr::attributes
