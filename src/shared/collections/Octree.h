#pragma once

// A loose octree over items with axis-aligned boxes: the model's parts and the triangles of a mesh.
//
// Nodes and items live in two flat arrays; the children of a node are contiguous, and so are the items of
// a node. Every node is built over a cubic cell and keeps only its loose bounds: the cell grown to hold
// the boxes of every item below it (the cell itself is not needed once the tree is built; a large plant has
// a node for about every eight parts). Items are assigned to cells by the centre of their box, so a query
// that tests the loose bounds of a node never misses an item of it.

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <iterator>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "base/Errors.h"
#include "base/Generator.h"
#include "math/types/Bounds.h"
#include "math/types/Ray.h"
#include "math/types/Vector3.h"

namespace qzr::shared {

template <typename T>
struct BoundsWithItem {
    math::types::Bounds Bounds;
    T Item{};
    // Scratch field of the build (the child cell an item goes to); callers leave it as it is.
    int TemporaryChildIndex = -1;
};

// One field of the rows of another table, one row per item: an octree built over them reads them there
// instead of keeping a copy of its own. Holds the table alive.
template <typename Field>
class RowField {
public:
    RowField() = default;
    template <typename Row>
    RowField(std::shared_ptr<const std::vector<Row>> rows, Field Row::*member)
        : _count(rows ? rows->size() : 0), _stride(sizeof(Row)) {
        if (!rows) {
            throw base::ArgumentNullError("rows");
        }
        if (!rows->empty()) {
            _first = reinterpret_cast<const std::byte*>(&((*rows)[0].*member));
        }
        _owner = std::move(rows);
    }

    std::size_t Count() const { return _count; }
    bool HasTable() const { return _owner != nullptr; }
    const Field& operator[](std::size_t row) const {
        return *reinterpret_cast<const Field*>(_first + row * _stride);
    }

private:
    std::shared_ptr<const void> _owner;
    const std::byte* _first = nullptr;
    std::size_t _count = 0;
    std::size_t _stride = 0;
};

// The boxes of the items, in another table.
using RowBounds = RowField<math::types::Bounds>;

template <typename T>
class Octree {
public:
    static constexpr int MaxItemsPerNode = 64;
    // Beyond this depth a cell is no longer split by position (float cells would stop shrinking); its
    // items are dealt into sibling nodes of the same cell instead, so no node ever holds more than 64.
    static constexpr int MaxDepth = 20;

    struct OctreeNode {
        int _firstItemIndex = 0;
        int _itemsCount = 0;
        int _firstChildNodeIndex = 0;
        int _childNodesCount = 0;
        math::types::Bounds _looseBoundarys;

        const T& GetItem(int index, const Octree& octree) const {
            if (index < 0 || index >= _itemsCount) {
                throw base::ArgumentOutOfRangeError(
                    "Index was out of range. Must be non-negative and less than "
                    "the size of the collection. (Parameter 'index')");
            }
            return octree.Item(static_cast<std::size_t>(_firstItemIndex + index));
        }
    };
    static_assert(sizeof(OctreeNode) <= 40, "a large plant keeps a node for about every eight parts");

    // The items in the octree's order, wherever they are kept.
    class ItemsView {
    public:
        class const_iterator {
        public:
            using iterator_category = std::forward_iterator_tag;
            using value_type = T;
            using difference_type = std::ptrdiff_t;
            using pointer = const T*;
            using reference = const T&;

            const_iterator() = default;
            const_iterator(const Octree* octree, std::size_t index) : _octree(octree), _index(index) {}
            const T& operator*() const { return _octree->Item(_index); }
            const T* operator->() const { return &_octree->Item(_index); }
            const_iterator& operator++() {
                ++_index;
                return *this;
            }
            const_iterator operator++(int) {
                auto before = *this;
                ++_index;
                return before;
            }
            friend bool operator==(const const_iterator& a, const const_iterator& b) {
                return a._index == b._index;
            }

        private:
            const Octree* _octree = nullptr;
            std::size_t _index = 0;
        };
        using iterator = const_iterator;
        using value_type = T;
        using size_type = std::size_t;

        explicit ItemsView(const Octree& octree) : _octree(&octree) {}
        std::size_t size() const { return _octree->Count(); }
        bool empty() const { return size() == 0; }
        const T& operator[](std::size_t index) const { return _octree->Item(index); }
        const T& front() const { return _octree->Item(0); }
        const T& back() const { return _octree->Item(size() - 1); }
        const_iterator begin() const { return {_octree, 0}; }
        const_iterator end() const { return {_octree, size()}; }
        friend bool operator==(const ItemsView& a, const ItemsView& b) {
            return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
        }

    private:
        const Octree* _octree;
    };

    using RadiusFunction = std::function<float(float distanceAlongRay)>;
    using NodeInterceptor = std::function<bool(const OctreeNode&)>;

    // How the build is shared out: the nodes of one depth (and the first pass over the boxes) are worked
    // on by up to `threads` threads when they hold more than `minimumEntries` items; smaller trees are
    // built on the calling thread alone. The tree is the same either way.
    struct BuildSharing {
        unsigned threads = 1;
        std::size_t minimumEntries = 0;
    };
    // Up to four threads (fewer on a smaller machine) for depths of more than 65 536 items.
    static BuildSharing DefaultBuildSharing() {
        const unsigned hardware = std::thread::hardware_concurrency();
        return BuildSharing{std::clamp(hardware, 1U, 4U), std::size_t{1} << 16};
    }

    explicit Octree(std::vector<BoundsWithItem<T>> items) : Octree(std::move(items), DefaultBuildSharing()) {}
    Octree(std::vector<BoundsWithItem<T>> items, const BuildSharing& sharing);
    // Item i has the box of row i; the boxes stay in their table (4 bytes an item here instead of 24).
    Octree(std::vector<T> items, RowBounds bounds);
    // Item i and its box are fields of row i of one table, where both stay: the octree keeps only the
    // row of each of its items (4 bytes an item).
    Octree(RowField<T> items, RowBounds bounds);

    // The root's loose bounds: the box around every item (a zero box for an empty tree).
    const math::types::Bounds& Boundarys() const { return _boundarys; }

    std::size_t Count() const { return _rowItems.HasTable() ? _itemRows.size() : _items.size(); }
    const std::vector<OctreeNode>& Nodes() const { return _nodes; }
    ItemsView Items() const { return ItemsView(*this); }
    // The item by its index in Items().
    const T& Item(std::size_t itemIndex) const {
        return _rowItems.HasTable() ? _rowItems[_itemRows[itemIndex]] : _items[itemIndex];
    }
    // The row of the table that holds an item, by its index in Items(): only for an octree whose items
    // are fields of a table's rows (the constructor from a RowField).
    std::uint32_t ItemRow(std::size_t itemIndex) const { return _itemRows[itemIndex]; }
    // The box an item was stored with, by its index in Items().
    const math::types::Bounds& ItemBounds(std::size_t itemIndex) const {
        return _itemRows.empty() ? _itemBounds[itemIndex] : _rowBounds[_itemRows[itemIndex]];
    }

    // The items of every node whose loose bounds intersect `bounds`: all items whose own box
    // intersects it, and possibly others nearby.
    base::Generator<T> FindPossibleItemsIntersectingBounds(math::types::Bounds bounds) const;
    // Every item whose stored box the ray touches (only those: the stored boxes are tested too).
    base::Generator<T> FindPossibleItemsHitByRay(math::types::Ray ray) const;
    // Every item whose stored box comes within radius(distance along the ray) of the ray. The radius may
    // grow with the distance but must never shrink: a node is tested with the radius at the far end of
    // its extent along the ray.
    base::Generator<T> FindPossibleItemsHitBySphereRay(math::types::Ray ray, RadiusFunction radius) const;
    // The nodes from the root down; a node the interceptor rejects is left out together with everything
    // below it.
    base::Generator<OctreeNode> GetNodesRecursive(NodeInterceptor interceptor) const;

private:
    // The build works on one array of these, partitioned in place so that the items of a node are
    // contiguous and every pass over them reads memory in order.
    struct BuildEntry {
        math::types::Vector3 lo;
        math::types::Vector3 hi;
        math::types::Vector3 centre;
        std::uint32_t item;
    };
    struct BuildNode {
        std::size_t begin = 0;
        std::size_t end = 0;
        math::types::Vector3 cellMin;
        float cellSize = 0.0F;
        int depth = 0;
        bool dealt = false;  // a share of an unsplittable cell: holds its items, never splits
    };
    // What the pass over one node found: whether it splits by position, and then its eight child ranges
    // (cut i to cut i + 1 of the entries).
    struct NodeSplit {
        bool byPosition = false;
        std::array<std::uint32_t, 9> cuts{};
    };

    // Builds the nodes over `count` boxes; keep(i) stores item i (given in build order) as the next item.
    template <typename BoxOf, typename Keep>
    void Build(std::size_t count, const BoxOf& boxOf, const Keep& keep,
               const BuildSharing& sharing = DefaultBuildSharing());
    // Fills a node's bounds and, unless it keeps its items, partitions its range into its children's.
    static void SplitNode(const BuildNode& build, BuildEntry* entries, OctreeNode& node, NodeSplit& split);
    // Runs work(0) .. work(jobs - 1) on up to `threads` threads, the calling one among them, and returns
    // when all are done; the first exception of any job is thrown here.
    template <typename Work>
    static void RunShared(unsigned threads, std::size_t jobs, const Work& work);

    static math::types::Bounds Grown(const math::types::Vector3& lo, const math::types::Vector3& hi);
    static bool SphereRayReaches(const math::types::Bounds& box, const math::types::Ray& ray,
                                 const RadiusFunction& radius);

    std::vector<OctreeNode> _nodes;
    // Either the items themselves, or (with _rowItems) none: the rows of _rowItems hold them.
    std::vector<T> _items;
    RowField<T> _rowItems;
    // Either the items' own boxes, or the rows of _rowBounds that hold them.
    std::vector<math::types::Bounds> _itemBounds;
    std::vector<std::uint32_t> _itemRows;
    RowBounds _rowBounds;
    math::types::Bounds _boundarys;
};

// ---- implementation ----

template <typename T>
math::types::Bounds Octree<T>::Grown(const math::types::Vector3& lo, const math::types::Vector3& hi) {
    // A box stored as centre and extents does not give back its corners exactly; widen it by a few units
    // in the last place of its largest coordinate so that it always holds the boxes it was made from.
    float scale = 1.0F;
    for (int axis = 0; axis < 3; ++axis) {
        scale = std::max({scale, std::fabs(lo[axis]), std::fabs(hi[axis])});
    }
    const float margin = scale * 4.0F * std::numeric_limits<float>::epsilon();
    math::types::Bounds result;
    result.SetMinMax(lo - math::types::Vector3(margin, margin, margin),
                     hi + math::types::Vector3(margin, margin, margin));
    return result;
}

namespace detail {
// Component-wise and inline (the build calls these millions of times). A NaN coordinate (the bounds of
// an empty mesh) is passed over, so that one bad box cannot turn a node's bounds into NaN and hide
// every other item below it.
inline math::types::Vector3 MinOf(const math::types::Vector3& a, const math::types::Vector3& b) {
    return {b.x < a.x ? b.x : a.x, b.y < a.y ? b.y : a.y, b.z < a.z ? b.z : a.z};
}
inline math::types::Vector3 MaxOf(const math::types::Vector3& a, const math::types::Vector3& b) {
    return {b.x > a.x ? b.x : a.x, b.y > a.y ? b.y : a.y, b.z > a.z ? b.z : a.z};
}
}  // namespace detail

template <typename T>
Octree<T>::Octree(std::vector<BoundsWithItem<T>> items, const BuildSharing& sharing) {
    _itemBounds.reserve(items.size());
    Build(
        items.size(), [&](std::size_t i) -> const math::types::Bounds& { return items[i].Bounds; },
        [&](std::size_t i) {
            _items.push_back(std::move(items[i].Item));
            _itemBounds.push_back(items[i].Bounds);
        },
        sharing);
}

template <typename T>
Octree<T>::Octree(std::vector<T> items, RowBounds bounds) : _rowBounds(std::move(bounds)) {
    if (items.size() != _rowBounds.Count()) {
        throw base::ArgumentError("The octree needs one box for every item");
    }
    _itemRows.reserve(items.size());
    Build(
        items.size(), [&](std::size_t i) -> const math::types::Bounds& { return _rowBounds[i]; },
        [&](std::size_t i) {
            _items.push_back(std::move(items[i]));
            _itemRows.push_back(static_cast<std::uint32_t>(i));
        });
}

template <typename T>
Octree<T>::Octree(RowField<T> items, RowBounds bounds)
    : _rowItems(std::move(items)), _rowBounds(std::move(bounds)) {
    if (!_rowItems.HasTable()) {
        throw base::ArgumentNullError("items");
    }
    if (_rowItems.Count() != _rowBounds.Count()) {
        throw base::ArgumentError("The octree needs one box for every item");
    }
    _itemRows.reserve(_rowItems.Count());
    Build(
        _rowItems.Count(), [&](std::size_t i) -> const math::types::Bounds& { return _rowBounds[i]; },
        [&](std::size_t i) { _itemRows.push_back(static_cast<std::uint32_t>(i)); });
}

template <typename T>
template <typename Work>
void Octree<T>::RunShared(unsigned threads, std::size_t jobs, const Work& work) {
    const auto helpers = static_cast<std::size_t>(std::min<std::size_t>(threads, jobs)) - 1;
    if (helpers == 0 || jobs <= 1) {
        for (std::size_t job = 0; job < jobs; ++job) {
            work(job);
        }
        return;
    }
    std::atomic<std::size_t> next{0};
    std::atomic<bool> failed{false};
    std::mutex faultLock;
    std::exception_ptr fault;
    auto run = [&] {
        try {
            for (std::size_t job = next++; job < jobs && !failed; job = next++) {
                work(job);
            }
        } catch (...) {
            const std::scoped_lock lock(faultLock);
            if (!fault) {
                fault = std::current_exception();
            }
            failed = true;
        }
    };
    {
        // Joined at the end of this block, also when making one of them fails.
        std::vector<std::jthread> workers;
        workers.reserve(helpers);
        try {
            for (std::size_t i = 0; i < helpers; ++i) {
                workers.emplace_back(run);
            }
        } catch (...) {
            failed = true;
            throw;
        }
        run();
    }
    if (fault) {
        std::rethrow_exception(fault);
    }
}

template <typename T>
void Octree<T>::SplitNode(const BuildNode& build, BuildEntry* entries, OctreeNode& node, NodeSplit& split) {
    using detail::MaxOf;
    using detail::MinOf;
    using math::types::Vector3;
    BuildEntry* const first = entries + build.begin;
    BuildEntry* const last = entries + build.end;
    const Vector3 cellSize(build.cellSize, build.cellSize, build.cellSize);

    Vector3 lo = build.cellMin;
    Vector3 hi = build.cellMin + cellSize;
    Vector3 centreLo = Vector3::positiveInfinity;
    Vector3 centreHi = Vector3::negativeInfinity;
    for (auto entry = first; entry != last; ++entry) {
        lo = MinOf(lo, entry->lo);
        hi = MaxOf(hi, entry->hi);
        centreLo = MinOf(centreLo, entry->centre);
        centreHi = MaxOf(centreHi, entry->centre);
    }
    node._looseBoundarys = Grown(lo, hi);

    split.byPosition = false;
    const std::size_t itemCount = build.end - build.begin;
    if (itemCount <= static_cast<std::size_t>(MaxItemsPerNode) || build.dealt) {
        return;
    }
    const float half = build.cellSize * 0.5F;
    // Items whose centres coincide cannot be separated by position: they are dealt out instead.
    if (build.depth >= MaxDepth || !(half > 0.0F) || centreLo.Equals(centreHi)) {
        return;
    }
    const Vector3 middle = build.cellMin + Vector3(half, half, half);
    // Partition by x, then each half by y, then each quarter by z: eight ranges, lower halves first.
    std::array<BuildEntry*, 9> bounds{};
    bounds[0] = first;
    bounds[8] = last;
    bounds[4] = std::partition(first, last, [&](const BuildEntry& e) { return e.centre.x < middle.x; });
    for (int x = 0; x < 2; ++x) {
        bounds[4 * x + 2] = std::partition(bounds[4 * x], bounds[4 * x + 4],
                                           [&](const BuildEntry& e) { return e.centre.y < middle.y; });
        for (int y = 0; y < 2; ++y) {
            const int at = 4 * x + 2 * y;
            bounds[at + 1] = std::partition(bounds[at], bounds[at + 2],
                                            [&](const BuildEntry& e) { return e.centre.z < middle.z; });
        }
    }
    split.byPosition = true;
    for (std::size_t cut = 0; cut < bounds.size(); ++cut) {
        split.cuts[cut] = static_cast<std::uint32_t>(bounds[cut] - entries);
    }
}

template <typename T>
template <typename BoxOf, typename Keep>
void Octree<T>::Build(std::size_t count, const BoxOf& boxOf, const Keep& keep, const BuildSharing& sharing) {
    using detail::MaxOf;
    using detail::MinOf;
    using math::types::Vector3;
    if (!_rowItems.HasTable()) {
        _items.reserve(count);
    }
    if (count == 0) {
        _nodes.push_back(OctreeNode{});
        return;
    }
    if (count > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
        throw base::ArgumentOutOfRangeError("Too many items for an octree");
    }
    const unsigned threads = std::max(1U, sharing.threads);
    const auto shared = [&](std::size_t items) { return threads > 1 && items > sharing.minimumEntries; };

    // The entries and the root's box, in slices; the slices' boxes are joined in their order, which gives
    // the box of one pass over all (a NaN coordinate is passed over either way). The entries' memory is
    // left unwritten until a slice fills it, so that its first touch is shared out too.
    const auto release = [count](BuildEntry* memory) {
        std::allocator<BuildEntry>().deallocate(memory, count);
    };
    const std::unique_ptr<BuildEntry, decltype(release)> storage(std::allocator<BuildEntry>().allocate(count),
                                                                 release);
    BuildEntry* const entries = storage.get();
    const std::size_t slices = shared(count) ? threads : 1;
    std::vector<std::pair<Vector3, Vector3>> sliceBoxes(
        slices, {Vector3::positiveInfinity, Vector3::negativeInfinity});
    RunShared(threads, slices, [&](std::size_t slice) {
        Vector3 lo = Vector3::positiveInfinity;
        Vector3 hi = Vector3::negativeInfinity;
        const std::size_t stop = count * (slice + 1) / slices;
        for (std::size_t i = count * slice / slices; i < stop; ++i) {
            const auto& bounds = boxOf(i);
            std::construct_at(entries + i, BuildEntry{bounds.min(), bounds.max(), bounds.center,
                                                      static_cast<std::uint32_t>(i)});
            lo = MinOf(lo, entries[i].lo);
            hi = MaxOf(hi, entries[i].hi);
        }
        sliceBoxes[slice] = {lo, hi};
    });
    Vector3 rootLo = Vector3::positiveInfinity;
    Vector3 rootHi = Vector3::negativeInfinity;
    for (const auto& [lo, hi] : sliceBoxes) {
        rootLo = MinOf(rootLo, lo);
        rootHi = MaxOf(rootHi, hi);
    }
    float rootSize = std::max({rootHi.x - rootLo.x, rootHi.y - rootLo.y, rootHi.z - rootLo.z});
    if (!(rootSize > 0.0F) || !std::isfinite(rootSize)) {
        rootSize = std::isfinite(rootSize) ? 1.0F : std::numeric_limits<float>::max();
    }

    // Breadth first, so that the children of a node are created next to each other. The nodes of one
    // depth have ranges of their own: they are split side by side, then their children are added in
    // their order.
    std::vector<BuildNode> pending;
    pending.push_back(BuildNode{0, count, rootLo, rootSize, 0, false});
    _nodes.push_back(OctreeNode{});
    std::vector<NodeSplit> splits;
    for (std::size_t levelBegin = 0; levelBegin < pending.size();) {
        const std::size_t levelEnd = pending.size();
        std::size_t levelItems = 0;
        for (std::size_t index = levelBegin; index < levelEnd; ++index) {
            levelItems += pending[index].end - pending[index].begin;
        }
        splits.assign(levelEnd - levelBegin, NodeSplit{});
        RunShared(shared(levelItems) ? threads : 1, levelEnd - levelBegin, [&](std::size_t at) {
            SplitNode(pending[levelBegin + at], entries, _nodes[levelBegin + at], splits[at]);
        });

        for (std::size_t index = levelBegin; index < levelEnd; ++index) {
            const BuildNode build = pending[index];
            const NodeSplit& split = splits[index - levelBegin];
            OctreeNode& node = _nodes[index];
            const std::size_t itemCount = build.end - build.begin;
            if (itemCount <= static_cast<std::size_t>(MaxItemsPerNode) || build.dealt) {
                node._firstItemIndex = static_cast<int>(Count());
                node._itemsCount = static_cast<int>(itemCount);
                for (std::size_t entry = build.begin; entry < build.end; ++entry) {
                    keep(entries[entry].item);
                }
                continue;
            }
            node._firstChildNodeIndex = static_cast<int>(pending.size());
            if (split.byPosition) {
                const float half = build.cellSize * 0.5F;
                for (int range = 0; range < 8; ++range) {
                    if (split.cuts[range] == split.cuts[range + 1]) {
                        continue;
                    }
                    const Vector3 childMin(build.cellMin.x + ((range & 4) != 0 ? half : 0.0F),
                                           build.cellMin.y + ((range & 2) != 0 ? half : 0.0F),
                                           build.cellMin.z + ((range & 1) != 0 ? half : 0.0F));
                    pending.push_back(BuildNode{split.cuts[range], split.cuts[range + 1], childMin, half,
                                                build.depth + 1, false});
                }
            } else {
                for (std::size_t start = build.begin; start < build.end; start += MaxItemsPerNode) {
                    const std::size_t stop = std::min(build.end, start + MaxItemsPerNode);
                    pending.push_back(
                        BuildNode{start, stop, build.cellMin, build.cellSize, build.depth + 1, true});
                }
            }
            node._childNodesCount = static_cast<int>(pending.size()) - node._firstChildNodeIndex;
        }
        _nodes.resize(pending.size());
        levelBegin = levelEnd;
    }
    _boundarys = _nodes[0]._looseBoundarys;
}

template <typename T>
base::Generator<T> Octree<T>::FindPossibleItemsIntersectingBounds(math::types::Bounds bounds) const {
    if (Count() == 0) {
        co_return;
    }
    std::vector<int> stack{0};
    while (!stack.empty()) {
        const OctreeNode& node = _nodes[static_cast<std::size_t>(stack.back())];
        stack.pop_back();
        if (!node._looseBoundarys.Intersects(bounds)) {
            continue;
        }
        for (int i = 0; i < node._itemsCount; ++i) {
            co_yield Item(static_cast<std::size_t>(node._firstItemIndex + i));
        }
        for (int c = node._childNodesCount - 1; c >= 0; --c) {
            stack.push_back(node._firstChildNodeIndex + c);
        }
    }
}

template <typename T>
base::Generator<T> Octree<T>::FindPossibleItemsHitByRay(math::types::Ray ray) const {
    if (Count() == 0) {
        co_return;
    }
    std::vector<int> stack{0};
    while (!stack.empty()) {
        const OctreeNode& node = _nodes[static_cast<std::size_t>(stack.back())];
        stack.pop_back();
        if (!node._looseBoundarys.IntersectRay(ray)) {
            continue;
        }
        for (int i = 0; i < node._itemsCount; ++i) {
            const auto index = static_cast<std::size_t>(node._firstItemIndex + i);
            if (ItemBounds(index).IntersectRay(ray)) {
                co_yield Item(index);
            }
        }
        for (int c = node._childNodesCount - 1; c >= 0; --c) {
            stack.push_back(node._firstChildNodeIndex + c);
        }
    }
}

template <typename T>
bool Octree<T>::SphereRayReaches(const math::types::Bounds& box, const math::types::Ray& ray,
                                 const RadiusFunction& radius) {
    using math::types::Vector3;
    // The farthest the box reaches along the ray bounds the radius of any of its points.
    const Vector3& d = ray.direction();
    const Vector3 toCentre = box.center - ray.origin();
    const float far = Vector3::Dot(toCentre, d) + std::fabs(box.extents.x * d.x) +
                      std::fabs(box.extents.y * d.y) + std::fabs(box.extents.z * d.z);
    const float reach = radius(std::max(0.0F, far));
    if (!(reach >= 0.0F)) {
        return box.IntersectRay(ray);
    }
    // The box grown by the reach on every side holds the ball of that radius around each of its points.
    math::types::Bounds grown = box;
    const float margin = reach * (1.0F + 4.0F * std::numeric_limits<float>::epsilon());
    grown.extents = grown.extents + Vector3(margin, margin, margin);
    return grown.IntersectRay(ray);
}

template <typename T>
base::Generator<T> Octree<T>::FindPossibleItemsHitBySphereRay(math::types::Ray ray,
                                                              RadiusFunction radius) const {
    if (Count() == 0) {
        co_return;
    }
    std::vector<int> stack{0};
    while (!stack.empty()) {
        const OctreeNode& node = _nodes[static_cast<std::size_t>(stack.back())];
        stack.pop_back();
        if (!SphereRayReaches(node._looseBoundarys, ray, radius)) {
            continue;
        }
        for (int i = 0; i < node._itemsCount; ++i) {
            const auto index = static_cast<std::size_t>(node._firstItemIndex + i);
            if (SphereRayReaches(ItemBounds(index), ray, radius)) {
                co_yield Item(index);
            }
        }
        for (int c = node._childNodesCount - 1; c >= 0; --c) {
            stack.push_back(node._firstChildNodeIndex + c);
        }
    }
}

template <typename T>
base::Generator<typename Octree<T>::OctreeNode> Octree<T>::GetNodesRecursive(
    NodeInterceptor interceptor) const {
    std::vector<int> stack{0};
    while (!stack.empty()) {
        const OctreeNode node = _nodes[static_cast<std::size_t>(stack.back())];
        stack.pop_back();
        if (interceptor && !interceptor(node)) {
            continue;
        }
        co_yield node;
        for (int c = node._childNodesCount - 1; c >= 0; --c) {
            stack.push_back(node._firstChildNodeIndex + c);
        }
    }
}

}  // namespace qzr::shared
