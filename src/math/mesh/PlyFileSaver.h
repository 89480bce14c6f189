#pragma once

// A mesh as the lines of an ASCII PLY 1.0 file, so that exports can carry arbitrary meshes as text.

#include <cstddef>
#include <iterator>
#include <string>

namespace qzr::math {

class PseudoMesh;

class PlyFileSaver {
public:
    // The lines, without terminators, each produced when the consumer asks for it and read from the mesh
    // at that time; the mesh must outlive the sequence. The header lists normals, texture coordinates
    // and colours only when the mesh has them. Only whole triangles are written. Throws
    // base::ArgumentOutOfRangeError at a vertex that lacks an entry of a list the header announced.
    class LineSequence {
    public:
        class Iterator {
        public:
            using iterator_category = std::input_iterator_tag;
            using value_type = std::string;
            using difference_type = std::ptrdiff_t;
            using pointer = const std::string*;
            using reference = const std::string&;

            Iterator() = default;
            explicit Iterator(const PseudoMesh* mesh);

            const std::string& operator*() const { return _line; }
            const std::string* operator->() const { return &_line; }
            Iterator& operator++();
            void operator++(int) { ++*this; }
            bool operator==(std::default_sentinel_t) const { return _mesh == nullptr; }

        private:
            void Advance();

            const PseudoMesh* _mesh = nullptr;
            int _section = 0;
            std::size_t _index = 0;
            std::string _line;
        };

        explicit LineSequence(const PseudoMesh& mesh) : _mesh(&mesh) {}
        Iterator begin() const { return Iterator(_mesh); }
        std::default_sentinel_t end() const { return {}; }

    private:
        const PseudoMesh* _mesh;
    };

    PlyFileSaver() = delete;

    static LineSequence PlyString(const PseudoMesh& pseudoMesh);
    // The sequence reads the mesh while it is walked, so a temporary mesh would be gone by then.
    static LineSequence PlyString(const PseudoMesh&& pseudoMesh) = delete;
};

}  // namespace qzr::math
