/*
 * Builds tab identities from a name, a drawing or an identifier, and compares them by the
 * strongest of these that both sides have. Hashing follows the comparison by using only the kind.
 */
#include "shell/TabInfo.h"

#include <utility>

namespace qzr::shell {

TabInfo::TabInfo(shell::TabViewType kind, std::string name) : TabName(std::move(name)), TabViewType(kind) {}

// The name is read from `drawing` before the pointer is moved away. Members initialise in
// declaration order, so TabName must stay declared before DrawingElement.
TabInfo::TabInfo(shell::TabViewType kind,
                 std::shared_ptr<const model::SerializationModel::DrawingElement> drawing)
    : TabName(drawing && drawing->DisplayName ? *drawing->DisplayName : std::string()),
      TabViewType(kind),
      DrawingElement(std::move(drawing)) {}

TabInfo::TabInfo(shell::TabViewType kind, std::optional<core::Guid> identifier, std::string name)
    : TabName(std::move(name)), TabViewType(kind), Identifier(identifier) {}

bool TabInfo::IsValid() const {
    return DrawingElement != nullptr || Identifier.has_value() || !TabName.empty();
}

bool TabInfo::Equals(const TabInfo& other) const {
    if (TabViewType != other.TabViewType) {
        return false;
    }
    if (DrawingElement && other.DrawingElement) {
        return DrawingElement->Equals(*other.DrawingElement);
    }
    // When both have identifiers, these decide alone: different ones make different tabs even
    // under one name.
    if (Identifier && other.Identifier) {
        return *Identifier == *other.Identifier;
    }
    return !TabName.empty() && TabName == other.TabName;
}

std::size_t TabInfo::GetHashCode() const {
    return static_cast<std::size_t>(TabViewType);
}

}  // namespace qzr::shell
