#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <tuple>

#include "model/schema/FieldTable.h"

namespace qzr::model::SerializationModel {

// One PDF drawing or P&ID sheet: the identity by which viewers, trees, comments, markups and mappings
// refer to it. Two elements naming the same file, folder and display name in any letter case are the
// same drawing.
struct DrawingElement {
    std::optional<std::string> FileName;
    // When present (even empty) it stands for FileName in the path.
    std::optional<std::string> OriginalFileName;
    // Empty for the top level of the document tree.
    std::optional<std::string> DrawingFolder;
    std::optional<std::string> DisplayName;
    bool HideInTree = false;

    const std::string& OriginalOrCurrentFileName() const;
    // Folder, a backslash (also when the folder is empty) and the file name.
    std::string Path() const;

    // Names compared ordinally ignoring case; HideInTree takes no part.
    bool Equals(const DrawingElement& other) const;
    std::int32_t GetHashCode() const;
    friend bool operator==(const DrawingElement& a, const DrawingElement& b) { return a.Equals(b); }

    // Null-safe: two absent elements are equal, an absent and a present one are not.
    static bool Equals(const DrawingElement* a, const DrawingElement* b);
};

// For maps and sets keyed by shared drawings: by value, null-safe.
struct DrawingElementPtrHash {
    std::size_t operator()(const std::shared_ptr<const DrawingElement>& element) const;
};
struct DrawingElementPtrEqual {
    bool operator()(const std::shared_ptr<const DrawingElement>& a,
                    const std::shared_ptr<const DrawingElement>& b) const {
        return DrawingElement::Equals(a.get(), b.get());
    }
};

}  // namespace qzr::model::SerializationModel

template <>
struct std::hash<qzr::model::SerializationModel::DrawingElement> {
    std::size_t operator()(const qzr::model::SerializationModel::DrawingElement& element) const noexcept {
        return static_cast<std::size_t>(static_cast<std::uint32_t>(element.GetHashCode()));
    }
};

namespace qzr::model::wire {

// The source file name came later and has number 5.
template <>
struct MessageTable<SerializationModel::DrawingElement> {
    using T = SerializationModel::DrawingElement;
    static inline const auto Fields =
        std::tuple{WhenPresent<String>(1, &T::FileName), WhenPresent<String>(2, &T::DrawingFolder),
                   WhenPresent<String>(3, &T::DisplayName), NonDefault<Bool>(4, &T::HideInTree),
                   WhenPresent<String>(5, &T::OriginalFileName)};
};

}  // namespace qzr::model::wire
