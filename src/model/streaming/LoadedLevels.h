#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/collections/SmallList.h"
#include "model/streaming/MeshRequestResult.h"
#include "model/streaming/PartLevelMasks.h"

namespace qzr::model::streaming {

// A loaded level as the mesh controller books it: the record it came in and the indexes of the shape
// renderer's instances drawn of it (none for a level the combiner draws).
struct LoadedLevel : MeshRequestResult {
    LoadedLevel() = default;
    explicit LoadedLevel(const MeshRequestResult& level) : MeshRequestResult(level) {}
    explicit LoadedLevel(MeshRequestResult&& level) : MeshRequestResult(std::move(level)) {}

    core::SmallList<std::int32_t, 3> ShapeInstances;
};

// The loaded levels of one part in ascending level. Most parts have one level loaded, which the list holds
// in itself; while a part has more (a finer level arrives before the coarser one goes) they are in a
// vector of their own, and the last one left moves back in.
class LoadedLevels {
public:
    using value_type = LoadedLevel;
    using iterator = LoadedLevel*;
    using const_iterator = const LoadedLevel*;

    LoadedLevels() {}  // NOLINT(modernize-use-equals-default): the union holds nothing yet
    LoadedLevels(const LoadedLevels&) = delete;
    LoadedLevels& operator=(const LoadedLevels&) = delete;
    ~LoadedLevels() {
        if (_state == State::Many) {
            delete _many;
        } else if (_state == State::One) {
            _one.~LoadedLevel();
        }
    }

    std::size_t size() const {
        return _state == State::Many ? _many->size() : static_cast<std::size_t>(_state == State::One);
    }
    bool empty() const { return _state == State::None; }
    LoadedLevel* begin() { return _state == State::Many ? _many->data() : &_one; }
    LoadedLevel* end() { return begin() + size(); }
    const LoadedLevel* begin() const { return _state == State::Many ? _many->data() : &_one; }
    const LoadedLevel* end() const { return begin() + size(); }
    LoadedLevel& operator[](std::size_t index) { return begin()[index]; }
    const LoadedLevel& operator[](std::size_t index) const { return begin()[index]; }
    LoadedLevel& front() { return *begin(); }
    const LoadedLevel& front() const { return *begin(); }

    // Puts `level` before `at` (a position in this list); returns where it now is.
    LoadedLevel* insert(const LoadedLevel* at, LoadedLevel level) {
        const auto index = static_cast<std::ptrdiff_t>(at - begin());
        switch (_state) {
            case State::Many:
                return &*_many->insert(_many->begin() + index, std::move(level));
            case State::None:
                new (&_one) LoadedLevel(std::move(level));
                _state = State::One;
                return &_one;
            case State::One:
                break;
        }
        auto many = std::make_unique<std::vector<LoadedLevel>>();
        many->reserve(2);
        many->push_back(std::move(_one));
        many->insert(many->begin() + index, std::move(level));
        _one.~LoadedLevel();
        _many = many.release();
        _state = State::Many;
        return _many->data() + index;
    }
    // Adds a level at the end, made as a record from `args`.
    template <typename... Args>
    LoadedLevel& emplace_back(Args&&... args) {
        return *insert(end(), LoadedLevel(MeshRequestResult(std::forward<Args>(args)...)));
    }
    // Takes out the level at `at`; returns the position after it.
    LoadedLevel* erase(const LoadedLevel* at) {
        const auto index = static_cast<std::ptrdiff_t>(at - begin());
        if (_state == State::One) {
            _one.~LoadedLevel();
            _state = State::None;
            return &_one;
        }
        _many->erase(_many->begin() + index);
        if (_many->size() == 1) {
            std::unique_ptr<std::vector<LoadedLevel>> many(_many);
            new (&_one) LoadedLevel(std::move(many->front()));
            _state = State::One;
        }
        return begin() + index;
    }

private:
    enum class State : std::uint8_t { None, One, Many };

    union {
        LoadedLevel _one;
        // The levels while there are two or more.
        std::vector<LoadedLevel>* _many;
    };
    State _state = State::None;
};

// The mesh controller's book of loaded levels. A level with something to draw is kept as its record, in
// the part's list of records in ascending level; a level that draws nothing is kept as a bit of the part
// in a compact set, since a large plant seen whole has hundreds of thousands of them (a level booked a
// second time, or one beyond the bits, goes to the records). A part with no loaded level is in neither.
class LoadedMeshParts {
public:
    using Records = std::unordered_map<PartIdentifier, LoadedLevels>;

    Records& Drawn() { return _drawn; }
    const Records& Drawn() const { return _drawn; }
    PartLevelMasks& NothingDrawn() { return _nothingDrawn; }
    const PartLevelMasks& NothingDrawn() const { return _nothingDrawn; }

    bool contains(const PartIdentifier& part) const {
        return _nothingDrawn.Levels(part) != 0 || _drawn.contains(part);
    }
    bool empty() const { return _drawn.empty() && _nothingDrawn.empty(); }
    void reserve(std::size_t parts) {
        _drawn.reserve(parts);
        _nothingDrawn.reserve(parts);
    }
    void swap(LoadedMeshParts& other) noexcept {
        _drawn.swap(other._drawn);
        _nothingDrawn.swap(other._nothingDrawn);
    }

    // Calls `action(level)` with the identifier of each loaded level of `part`: its records first, then
    // the levels that draw nothing.
    template <typename Action>
    void ForEachLevelOf(const PartIdentifier& part, const Action& action) const {
        if (auto records = _drawn.find(part); records != _drawn.end()) {
            for (const LoadedLevel& level : records->second) {
                action(level.MeshIdentifier);
            }
        }
        ForEachBit(part, _nothingDrawn.Levels(part), action);
    }
    // Calls `action(level)` with the identifier of every loaded level.
    template <typename Action>
    void ForEachLevel(const Action& action) const {
        for (const auto& [part, levels] : _drawn) {
            for (const LoadedLevel& level : levels) {
                action(level.MeshIdentifier);
            }
        }
        _nothingDrawn.ForEach(
            [&](const PartIdentifier& part, std::uint8_t levels) { ForEachBit(part, levels, action); });
    }

private:
    template <typename Action>
    static void ForEachBit(const PartIdentifier& part, std::uint8_t levels, const Action& action) {
        for (std::int32_t lod = 0; levels != 0; ++lod, levels = static_cast<std::uint8_t>(levels >> 1U)) {
            if ((levels & 1U) != 0) {
                action(MeshIdentifier(part, lod));
            }
        }
    }

    Records _drawn;
    PartLevelMasks _nothingDrawn;
};

}  // namespace qzr::model::streaming
