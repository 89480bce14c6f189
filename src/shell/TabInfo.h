#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "core/ids/Guid.h"
#include "interaction/input/UiIds.h"
#include "model/schema/DrawingElement.h"

namespace qzr::shell {

using TabViewType = interaction::TabViewType;

// The identity of a tab: its kind and, in this order of precedence, the drawing it shows, the identifier
// of the object it shows, or its name.
struct TabInfo {
    std::string TabName;
    shell::TabViewType TabViewType = shell::TabViewType::Root;
    std::shared_ptr<const model::SerializationModel::DrawingElement> DrawingElement;
    std::optional<core::Guid> Identifier;

    TabInfo() = default;
    TabInfo(shell::TabViewType kind, std::string name);
    // Named after the drawing's display name.
    TabInfo(shell::TabViewType kind,
            std::shared_ptr<const model::SerializationModel::DrawingElement> drawing);
    TabInfo(shell::TabViewType kind, std::optional<core::Guid> identifier, std::string name);

    bool IsValid() const;
    // Same kind, then: both drawings equal, else both identifiers equal, else both names non-empty and
    // equal (two empty names are different tabs).
    bool Equals(const TabInfo& other) const;
    friend bool operator==(const TabInfo& a, const TabInfo& b) { return a.Equals(b); }
    // On the kind alone: records equal by drawing, identifier or name must land in one bucket, and a
    // record built by name may equal one built from a drawing of that name.
    std::size_t GetHashCode() const;
};

// The record's type name: what log lines write for a tab.
inline constexpr const char* kTabInfoText = "TabInfo";

}  // namespace qzr::shell

template <>
struct std::hash<qzr::shell::TabInfo> {
    std::size_t operator()(const qzr::shell::TabInfo& info) const noexcept { return info.GetHashCode(); }
};
