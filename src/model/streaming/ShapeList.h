#pragma once

#include <cstddef>
#include <iterator>
#include <memory>
#include <span>
#include <vector>

#include "math/shapes/ShapeDefinition.h"
#include "math/types/Vector3.h"
#include "model/streaming/MeshTransform.h"
#include "model/streaming/ShapeWithTransform.h"

namespace qzr::model::streaming {

// The shapes of one procedural part, each with the transform that places its mesh: made once when the
// part is read and then only read, shared by every loaded level of the part. A list read from a node
// file holds its definitions in its own block, with only the scale of each mesh beside them (the rest of
// the transform follows from the definition's placement), so that a loaded part costs one allocation
// for all its shapes instead of one for each and one for the list.
class ShapeList {
public:
    struct Entry {
        // Owned by the list: valid while the list is.
        const math::ShapeDefinition* Definition = nullptr;
        MeshTransform Transform;
    };

    // Where one definition is built: its size and alignment.
    struct Slot {
        std::size_t Size = 0;
        std::size_t Alignment = alignof(std::max_align_t);
    };
    class Builder {
    public:
        virtual ~Builder() = default;
        // Builds definition `index` in `storage` (its slot's size and alignment) and returns it.
        virtual math::ShapeDefinition* Build(std::size_t index, void* storage) = 0;
        // The scale of the mesh of the definition built for `index`.
        virtual math::types::Vector3 ScaleOf(std::size_t index, const math::ShapeDefinition& definition) = 0;
    };

    class Iterator {
    public:
        using iterator_category = std::input_iterator_tag;
        using value_type = Entry;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = Entry;

        Iterator() = default;
        Iterator(const ShapeList* list, std::size_t index) : _list(list), _index(index) {}
        Entry operator*() const { return (*_list)[_index]; }
        Iterator& operator++() {
            ++_index;
            return *this;
        }
        Iterator operator++(int) {
            Iterator before = *this;
            ++_index;
            return before;
        }
        friend bool operator==(const Iterator& a, const Iterator& b) { return a._index == b._index; }

    private:
        const ShapeList* _list = nullptr;
        std::size_t _index = 0;
    };

    // The single-precision 180/pi the scene rotations are computed with.
    static constexpr double RadiansToDegrees = 57.295780181884766;

    virtual ~ShapeList() = default;
    ShapeList(const ShapeList&) = delete;
    ShapeList& operator=(const ShapeList&) = delete;

    // A list that holds its definitions in its own block, one per slot, in slot order, each mesh placed
    // by SceneTransform with its scale. A failure of the builder destroys what it built and reaches the
    // caller.
    static std::shared_ptr<const ShapeList> Build(std::span<const Slot> slots, Builder& builder);
    // A list of definitions made elsewhere, kept with their transforms as given (a null definition stays
    // null).
    static std::shared_ptr<const ShapeList> Make(std::vector<ShapeWithTransform> shapes);
    // Every shape of `list` as shared definitions that keep the list alive; none for no list.
    static std::vector<ShapeWithTransform> Shapes(const std::shared_ptr<const ShapeList>& list);

    // Where a mesh of `definition` goes in the scene: its translation in the scene's axes, its rotation
    // (radians about the engineering axes) as a scene rotation, and `scale`.
    static MeshTransform SceneTransform(const math::ShapeDefinition& definition,
                                        const math::types::Vector3& scale);

    std::size_t size() const { return _count; }
    bool empty() const { return _count == 0; }
    virtual Entry operator[](std::size_t index) const = 0;
    Entry front() const { return (*this)[0]; }
    Iterator begin() const { return {this, 0}; }
    Iterator end() const { return {this, _count}; }

protected:
    ShapeList() = default;
    std::size_t _count = 0;
};

}  // namespace qzr::model::streaming
