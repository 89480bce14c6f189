#pragma once

// Many small lists (the vertex or index lists of the meshes of a model) kept in a few large shared
// blocks instead of one heap allocation each. A group is handed out as an ISynchronizeableList; when its
// last handle goes, its items are released, and a block whose released share exceeds 0.4 is compacted
// the next time a group is created (or on Compact()), which moves the items of the remaining groups.
//
// One reader-writer lock guards all blocks of a storage: single reads and synchronized views take it
// for reading, creating groups and compaction for writing. A thread that holds a synchronized view must
// therefore not create a group of the same storage.

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <span>
#include <type_traits>
#include <vector>

#include "base/Errors.h"
#include "shared/collections/ISynchronizeableList.h"

namespace qzr::shared {

template <typename T>
class GroupedList {
public:
    static constexpr std::size_t MinimumBlockSize = 1'048'576;
    static constexpr double CompactionShare = 0.4;

    GroupedList() : _storage(std::make_shared<Storage>()) {}

    // Copies exactly `count` items into a block and returns them as a new group.
    std::shared_ptr<ISynchronizeableList<T>> CreateGroup(std::span<const T> items, std::size_t count) {
        if (items.size() < count) {
            throw base::ArgumentError("Items does not contain enough elements");
        }
        if (items.size() > count) {
            throw base::ArgumentError("Items contains too many elements");
        }
        return WriteGroup(count,
                          [&](std::span<T> place) { std::copy(items.begin(), items.end(), place.begin()); });
    }
    // Makes a group of `count` items that `write(std::span<T>)` writes in their place, with no copy in
    // between. It runs while the storage is locked for writing, so it must be short and must not touch this
    // storage; if it throws, no group is made.
    template <typename Write>
    std::shared_ptr<ISynchronizeableList<T>> WriteGroup(std::size_t count, Write&& write) {
        std::unique_lock lock(_storage->lock);
        std::lock_guard books(_storage->books);
        _storage->CompactLocked();
        Block* block = nullptr;
        for (auto& candidate : _storage->blocks) {
            if (candidate->capacity - candidate->used >= count) {
                block = candidate.get();
                break;
            }
        }
        if (block == nullptr) {
            _storage->blocks.push_back(std::make_unique<Block>(std::max(MinimumBlockSize, count)));
            block = _storage->blocks.back().get();
        }
        auto state = _storage->TakeState();
        *state = GroupState{block, block->used, count};
        write(std::span<T>(block->Items() + block->used, count));
        block->used += count;
        ++block->liveGroups;
        GroupState* raw = state.get();
        block->groups.push_back(std::move(state));
        return std::make_shared<Group>(_storage, raw);
    }
    // Makes a group of `count` items whose values WriteLater writes afterwards. Until then the items are
    // undefined: the caller must keep every reader of the group waiting until they are written.
    std::shared_ptr<ISynchronizeableList<T>> ReserveGroup(std::size_t count) {
        return WriteGroup(count, [](std::span<T>) {});
    }
    // Writes the items of `group`, a group of this storage made by ReserveGroup, in their place through
    // `write(std::span<T>)`. The storage is held only for reading, as a reader's view holds it: these items
    // are nobody else's to read or write meanwhile, and compaction, which moves them, waits.
    template <typename Write>
    void WriteLater(const ISynchronizeableList<T>& group, Write&& write) {
        const auto* const own = dynamic_cast<const Group*>(&group);
        if (own == nullptr || own->_storage != _storage) {
            throw base::ArgumentError("The group does not belong to this storage");
        }
        std::shared_lock read(_storage->lock);
        GroupState& state = *own->_state;
        write(std::span<T>(state.block->Items() + state.offset, state.count));
    }
    std::shared_ptr<ISynchronizeableList<T>> CreateGroup(const std::vector<T>& items, std::size_t count) {
        return CreateGroup(std::span<const T>(items), count);
    }

    void Compact() {
        std::unique_lock write(_storage->lock);
        std::lock_guard books(_storage->books);
        _storage->CompactLocked();
    }

    std::size_t BlockCount() const {
        std::lock_guard books(_storage->books);
        return _storage->blocks.size();
    }
    // Items held by live groups and items released but not yet compacted away.
    std::size_t UsedItems() const {
        std::lock_guard books(_storage->books);
        std::size_t used = 0;
        for (const auto& block : _storage->blocks) {
            used += block->used;
        }
        return used;
    }

private:
    struct Block;
    struct GroupState {
        Block* block;
        std::size_t offset;
        std::size_t count;
        bool released = false;  // its group has gone; the entry leaves at the next compaction
    };
    // The items are plain values kept in raw memory: a new block is not cleared first, since every
    // item is written when its group is made and read only through it.
    static_assert(std::is_trivially_copyable_v<T> && alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);
    struct Block {
        explicit Block(std::size_t capacity)
            : bytes(std::make_unique_for_overwrite<std::byte[]>(capacity * sizeof(T))), capacity(capacity) {}
        T* Items() { return reinterpret_cast<T*>(bytes.get()); }
        const T* Items() const { return reinterpret_cast<const T*>(bytes.get()); }
        // Never moved: readers of other groups read it while a group is added.
        std::unique_ptr<std::byte[]> bytes;
        std::size_t capacity;
        std::size_t used = 0;
        std::size_t released = 0;
        std::size_t liveGroups = 0;
        std::vector<std::unique_ptr<GroupState>> groups;  // in the order of their offsets, released ones too
    };
    struct Storage {
        std::shared_mutex lock;  // guards the item data and the offsets
        std::mutex books;        // guards the group lists and counters
        std::vector<std::unique_ptr<Block>> blocks;
        // The entries of compacted-away groups, kept for the next groups (a storage of many small meshes
        // makes and drops groups all the time), up to MaxSpareStates.
        std::vector<std::unique_ptr<GroupState>> spare;
        static constexpr std::size_t MaxSpareStates = 4096;

        std::unique_ptr<GroupState> TakeState() {
            if (spare.empty()) {
                return std::make_unique<GroupState>();
            }
            auto state = std::move(spare.back());
            spare.pop_back();
            return state;
        }
        void Recycle(std::unique_ptr<GroupState> state) {
            if (spare.size() < MaxSpareStates) {
                spare.push_back(std::move(state));
            }
        }

        void CompactLocked() {
            for (auto it = blocks.begin(); it != blocks.end();) {
                Block& block = **it;
                if (block.liveGroups == 0 && blocks.size() > 1) {
                    for (auto& group : block.groups) {
                        Recycle(std::move(group));
                    }
                    it = blocks.erase(it);
                    continue;
                }
                if (static_cast<double>(block.released) >
                    CompactionShare * static_cast<double>(block.capacity)) {
                    std::size_t kept = 0;
                    for (std::size_t i = 0; i < block.groups.size(); ++i) {
                        if (block.groups[i]->released) {
                            Recycle(std::move(block.groups[i]));
                        } else if (i != kept) {
                            block.groups[kept++] = std::move(block.groups[i]);
                        } else {
                            ++kept;
                        }
                    }
                    block.groups.resize(kept);
                    std::size_t next = 0;
                    for (auto& group : block.groups) {
                        if (group->offset != next) {
                            std::memmove(block.Items() + next, block.Items() + group->offset,
                                         group->count * sizeof(T));
                            group->offset = next;
                        }
                        next += group->count;
                    }
                    block.used = next;
                    block.released = 0;
                }
                ++it;
            }
        }
    };

    class Group final : public ISynchronizeableList<T> {
    public:
        Group(std::shared_ptr<Storage> storage, GroupState* state)
            : _storage(std::move(storage)), _state(state) {}
        ~Group() override {
            // Only the books are touched: the items stay where they are until the next compaction, so a
            // group may go away while its thread holds a view of another group.
            std::lock_guard books(_storage->books);
            Block* block = _state->block;
            block->released += _state->count;
            --block->liveGroups;
            _state->released = true;
        }
        Group(const Group&) = delete;
        Group& operator=(const Group&) = delete;

        int Count() const override { return static_cast<int>(_state->count); }
        T operator[](int index) const override {
            std::shared_lock read(_storage->lock);
            if (index < 0 || static_cast<std::size_t>(index) >= _state->count) {
                detail::ThrowIndexOutOfRange();
            }
            return _state->block->Items()[_state->offset + static_cast<std::size_t>(index)];
        }
        SynchronizedList<T> Synchronized() const override {
            std::shared_lock read(_storage->lock);
            const T* data = _state->block->Items() + _state->offset;
            return SynchronizedList<T>(std::move(read), data, _state->count);
        }

    private:
        friend class GroupedList;
        std::shared_ptr<Storage> _storage;
        GroupState* _state;
    };

    std::shared_ptr<Storage> _storage;
};

}  // namespace qzr::shared
