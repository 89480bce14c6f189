#pragma once

// The objects of one package evaluation as rows of the 3D element storage, one bit a row: conditions over
// a model of millions of objects combine word by word, and no object needs its GUID until the end.
// Meant for storages where no two rows carry the same GUID, so that a row and a GUID name one object.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace qzr::model::elements {
class ElementStorage;
}

namespace qzr::packages {

class RowSet {
public:
    RowSet() = default;
    RowSet(const model::elements::ElementStorage& storage, std::int32_t rowCount)
        : _storage(&storage),
          _rowCount(rowCount > 0 ? rowCount : 0),
          _words((static_cast<std::size_t>(_rowCount) + 63) / 64, 0) {}

    const model::elements::ElementStorage* Storage() const { return _storage; }
    std::int32_t RowCount() const { return _rowCount; }

    // Rows outside the storage are left out.
    void Set(std::int32_t row) {
        if (row >= 0 && row < _rowCount) {
            _words[static_cast<std::size_t>(row) >> 6] |= std::uint64_t{1} << (row & 63);
        }
    }
    bool Test(std::int32_t row) const {
        return row >= 0 && row < _rowCount &&
               (_words[static_cast<std::size_t>(row) >> 6] >> (row & 63) & 1U) != 0;
    }
    // Every row not in the set, and none of those in it.
    void Complement() {
        for (auto& word : _words) {
            word = ~word;
        }
        ClearBeyondLastRow();
    }
    // Sets of one storage combine; the other set's extra rows, if it has more, are ignored.
    void UniteWith(const RowSet& other) {
        for (std::size_t i = 0; i < _words.size() && i < other._words.size(); ++i) {
            _words[i] |= other._words[i];
        }
    }
    void IntersectWith(const RowSet& other) {
        for (std::size_t i = 0; i < _words.size(); ++i) {
            _words[i] &= i < other._words.size() ? other._words[i] : 0;
        }
    }
    void Subtract(const RowSet& other) {
        for (std::size_t i = 0; i < _words.size() && i < other._words.size(); ++i) {
            _words[i] &= ~other._words[i];
        }
    }
    std::size_t Count() const {
        std::size_t count = 0;
        for (const auto word : _words) {
            count += static_cast<std::size_t>(std::popcount(word));
        }
        return count;
    }
    // The rows in the set in ascending order.
    template <typename Visit>
    void ForEach(Visit&& visit) const {
        for (std::size_t i = 0; i < _words.size(); ++i) {
            for (std::uint64_t word = _words[i]; word != 0; word &= word - 1) {
                visit(static_cast<std::int32_t>(i * 64 + static_cast<std::size_t>(std::countr_zero(word))));
            }
        }
    }

private:
    void ClearBeyondLastRow() {
        if (const int used = _rowCount & 63; used != 0 && !_words.empty()) {
            _words.back() &= (std::uint64_t{1} << used) - 1;
        }
    }

    const model::elements::ElementStorage* _storage = nullptr;
    std::int32_t _rowCount = 0;
    std::vector<std::uint64_t> _words;
};

}  // namespace qzr::packages
