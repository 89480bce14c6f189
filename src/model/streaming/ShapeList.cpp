#include "model/streaming/ShapeList.h"

#include <cstdint>
#include <limits>
#include <new>
#include <string>
#include <utility>

#include "base/Errors.h"
#include "math/conversions/CoordinateConversions.h"
#include "math/types/Quaternion.h"

namespace qzr::model::streaming {

namespace {

// Allocates the control block of a shared object with `Extra` bytes after it, so that the object can
// keep variable-length data behind itself in the one allocation.
template <class T>
struct TrailingBytes {
    using value_type = T;
    std::size_t Extra = 0;

    explicit TrailingBytes(std::size_t extra) noexcept : Extra(extra) {}
    template <class U>
    TrailingBytes(const TrailingBytes<U>& other) noexcept : Extra(other.Extra) {}  // NOLINT: rebinding

    T* allocate(std::size_t n) { return static_cast<T*>(::operator new(n * sizeof(T) + Extra)); }
    void deallocate(T* pointer, std::size_t /*n*/) noexcept { ::operator delete(pointer); }

    template <class U>
    friend bool operator==(const TrailingBytes& /*a*/, const TrailingBytes<U>& /*b*/) noexcept {
        return true;
    }
};

std::byte* AlignUp(std::byte* address, std::size_t alignment) {
    const auto value = reinterpret_cast<std::uintptr_t>(address);
    const auto aligned = (value + alignment - 1) & ~(static_cast<std::uintptr_t>(alignment) - 1);
    return address + (aligned - value);
}

std::size_t RoundUp(std::size_t offset, std::size_t alignment) {
    return (offset + alignment - 1) & ~(alignment - 1);
}

// The scales of the meshes and then the definitions, in the bytes that follow the object in its block.
class InlineShapeList final : public ShapeList {
public:
    // Where each definition is, from the object, and the scale of its mesh.
    struct Placed {
        std::uint32_t Offset = 0;
        float Scale[3] = {1.0F, 1.0F, 1.0F};
    };

    // The bytes to allocate behind the object for `slots`. The object lies at a multiple of its
    // alignment, so smaller alignments fall where this reckons; a larger one may take up to the
    // difference more.
    static std::size_t TrailingSize(std::span<const Slot> slots) {
        static_assert(alignof(Placed) <= alignof(InlineShapeList));
        constexpr std::size_t known = alignof(InlineShapeList);
        std::size_t offset = sizeof(InlineShapeList) + slots.size() * sizeof(Placed);
        for (const Slot& slot : slots) {
            const bool powerOfTwo = slot.Alignment != 0 && (slot.Alignment & (slot.Alignment - 1)) == 0;
            if (!powerOfTwo || slot.Alignment > alignof(std::max_align_t)) {
                throw base::ArgumentOutOfRangeError("A shape definition cannot be aligned to " +
                                                    std::to_string(slot.Alignment) + " bytes");
            }
            offset = slot.Alignment <= known ? RoundUp(offset, slot.Alignment)
                                             : RoundUp(offset, known) + (slot.Alignment - known);
            offset += slot.Size;
        }
        if (offset > std::numeric_limits<std::uint32_t>::max()) {
            throw base::ArgumentOutOfRangeError("The shapes of one part take " + std::to_string(offset) +
                                                " bytes, more than a part can hold");
        }
        return offset - sizeof(InlineShapeList);
    }

    InlineShapeList(std::span<const Slot> slots, Builder& builder) {
        std::byte* const self = reinterpret_cast<std::byte*>(this);
        auto* placed = reinterpret_cast<Placed*>(self + sizeof(InlineShapeList));
        std::byte* cursor = reinterpret_cast<std::byte*>(placed + slots.size());
        try {
            for (std::size_t i = 0; i < slots.size(); ++i) {
                std::byte* storage = AlignUp(cursor, slots[i].Alignment);
                const math::ShapeDefinition* definition = builder.Build(i, storage);
                cursor = storage + slots[i].Size;
                new (&placed[i]) Placed{
                    static_cast<std::uint32_t>(reinterpret_cast<const std::byte*>(definition) - self), {}};
                ++_count;
                const math::types::Vector3 scale = builder.ScaleOf(i, *definition);
                placed[i].Scale[0] = scale.x;
                placed[i].Scale[1] = scale.y;
                placed[i].Scale[2] = scale.z;
            }
        } catch (...) {
            DestroyDefinitions();
            throw;
        }
    }
    ~InlineShapeList() override { DestroyDefinitions(); }
    InlineShapeList(const InlineShapeList&) = delete;
    InlineShapeList& operator=(const InlineShapeList&) = delete;

    Entry operator[](std::size_t index) const override {
        const Placed& at = Places()[index];
        const math::ShapeDefinition& definition = DefinitionAt(at);
        return {&definition,
                SceneTransform(definition, math::types::Vector3(at.Scale[0], at.Scale[1], at.Scale[2]))};
    }

private:
    const Placed* Places() const {
        return reinterpret_cast<const Placed*>(reinterpret_cast<const std::byte*>(this) +
                                               sizeof(InlineShapeList));
    }
    const math::ShapeDefinition& DefinitionAt(const Placed& at) const {
        return *reinterpret_cast<const math::ShapeDefinition*>(reinterpret_cast<const std::byte*>(this) +
                                                               at.Offset);
    }
    void DestroyDefinitions() noexcept {
        while (_count > 0) {
            --_count;
            DefinitionAt(Places()[_count]).~ShapeDefinition();
        }
    }
};

// Definitions made elsewhere, held by their shared pointers.
class SharedShapeList final : public ShapeList {
public:
    explicit SharedShapeList(std::vector<ShapeWithTransform> shapes) {
        _owned.reserve(shapes.size());
        _ownedEntries.reserve(shapes.size());
        for (ShapeWithTransform& shape : shapes) {
            _ownedEntries.push_back(Entry{shape.ShapeDefinition.get(), shape.Transform});
            _owned.push_back(std::move(shape.ShapeDefinition));
        }
        _count = _ownedEntries.size();
    }

    Entry operator[](std::size_t index) const override { return _ownedEntries[index]; }

private:
    std::vector<std::shared_ptr<const math::ShapeDefinition>> _owned;
    std::vector<Entry> _ownedEntries;
};

}  // namespace

std::shared_ptr<const ShapeList> ShapeList::Build(std::span<const Slot> slots, Builder& builder) {
    return std::allocate_shared<InlineShapeList>(
        TrailingBytes<InlineShapeList>(InlineShapeList::TrailingSize(slots)), slots, builder);
}

std::shared_ptr<const ShapeList> ShapeList::Make(std::vector<ShapeWithTransform> shapes) {
    return std::make_shared<SharedShapeList>(std::move(shapes));
}

MeshTransform ShapeList::SceneTransform(const math::ShapeDefinition& definition,
                                        const math::types::Vector3& scale) {
    const auto position = math::Extensions::ToSceneCoordinates(definition.Translation());
    const auto radians = definition.Rotation();
    const auto degrees = math::Extensions::ToSceneRotation(
        radians.X * RadiansToDegrees, radians.Y * RadiansToDegrees, radians.Z * RadiansToDegrees);
    return {position, math::types::Quaternion::Euler(degrees), scale};
}

std::vector<ShapeWithTransform> ShapeList::Shapes(const std::shared_ptr<const ShapeList>& list) {
    std::vector<ShapeWithTransform> shapes;
    if (!list) {
        return shapes;
    }
    shapes.reserve(list->size());
    for (const Entry& entry : *list) {
        std::shared_ptr<const math::ShapeDefinition> definition;
        if (entry.Definition != nullptr) {
            definition = std::shared_ptr<const math::ShapeDefinition>(list, entry.Definition);
        }
        shapes.emplace_back(std::move(definition), entry.Transform);
    }
    return shapes;
}

}  // namespace qzr::model::streaming
