#include "model/schema/DrawingElement.h"

#include "core/text/Utf8.h"
#include "model/schema/MeshSerializerImpl.h"
#include "shared/collections/StringComparer.h"

namespace qzr::model::SerializationModel {

namespace {

const std::string kEmpty;

bool NameEquals(const std::optional<std::string>& a, const std::optional<std::string>& b) {
    if (!a || !b) {
        return a.has_value() == b.has_value();
    }
    return core::Utf8::EqualsIgnoreCase(*a, *b);
}

std::uint32_t NameHash(const std::optional<std::string>& name) {
    return name ? static_cast<std::uint32_t>(shared::IgnoreCaseHash{}(*name)) : 0U;
}

}  // namespace

const std::string& DrawingElement::OriginalOrCurrentFileName() const {
    if (OriginalFileName) {
        return *OriginalFileName;
    }
    return FileName ? *FileName : kEmpty;
}

std::string DrawingElement::Path() const {
    return DrawingFolder.value_or(std::string()) + "\\" + OriginalOrCurrentFileName();
}

bool DrawingElement::Equals(const DrawingElement& other) const {
    if (this == &other) {
        return true;
    }
    return NameEquals(FileName, other.FileName) && NameEquals(DrawingFolder, other.DrawingFolder) &&
           NameEquals(DisplayName, other.DisplayName) && NameEquals(OriginalFileName, other.OriginalFileName);
}

std::int32_t DrawingElement::GetHashCode() const {
    std::uint32_t hash = NameHash(FileName);
    hash = hash * 397U ^ NameHash(DrawingFolder);
    hash = hash * 397U ^ NameHash(DisplayName);
    hash = hash * 397U ^ NameHash(OriginalFileName);
    return static_cast<std::int32_t>(hash);
}

bool DrawingElement::Equals(const DrawingElement* a, const DrawingElement* b) {
    if (a == nullptr || b == nullptr) {
        return a == b;
    }
    return a->Equals(*b);
}

std::size_t DrawingElementPtrHash::operator()(const std::shared_ptr<const DrawingElement>& element) const {
    return element ? static_cast<std::size_t>(static_cast<std::uint32_t>(element->GetHashCode())) : 0U;
}

}  // namespace qzr::model::SerializationModel

QZR_MESH_SERIALIZER_ROOT(qzr::model::SerializationModel::DrawingElement);
