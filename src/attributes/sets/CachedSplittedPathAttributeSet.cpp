#include "attributes/sets/CachedSplittedPathAttributeSet.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <condition_variable>
#include <deque>
#include <exception>
#include <limits>
#include <mutex>
#include <new>
#include <span>
#include <system_error>
#include <thread>

#include "attributes/sets/ElementValueTable.h"
#include "base/Ascii.h"
#include "base/Errors.h"
#include "core/logging/IDebugLogger.h"
#include "core/text/Utf8.h"

namespace qzr::attributes {

namespace {

// Part texts found by their hash: open addressing, each slot the part's number + 1 (0: free) in its high
// half and the low half of the part's hash in its low half. The texts are numbered in the order they come.
class PartTable {
public:
    PartTable(std::vector<std::string>& strings, bool keepHashes)
        : _strings(strings), _keepHashes(keepHashes) {}

    static std::uint32_t HashOf(std::string_view part) {
        return static_cast<std::uint32_t>(std::hash<std::string_view>()(part));
    }
    std::int32_t Index(std::string_view part) { return Index(part, HashOf(part), nullptr); }
    // The number of the text with that hash; a new one is added, moved from `owned` when given (which
    // `part` then views).
    std::int32_t Index(std::string_view part, std::uint32_t hash, std::string* owned) {
        if ((_strings.size() + 1) * 2 > _slots.size()) {
            Grow(std::max<std::size_t>(1024, _slots.size() * 2));
        }
        const std::size_t mask = _slots.size() - 1;
        std::size_t slot = hash & mask;
        for (; _slots[slot] != 0; slot = (slot + 1) & mask) {
            const std::uint64_t entry = _slots[slot];
            if (static_cast<std::uint32_t>(entry) == hash) {
                const auto index = static_cast<std::size_t>((entry >> 32) - 1);
                if (_strings[index] == part) {
                    return static_cast<std::int32_t>(index);
                }
            }
        }
        const auto index = static_cast<std::int32_t>(_strings.size());
        if (owned != nullptr) {
            _strings.push_back(std::move(*owned));
        } else {
            _strings.emplace_back(part);
        }
        if (_keepHashes) {
            _hashes.push_back(hash);
        }
        _slots[slot] = (static_cast<std::uint64_t>(index) + 1) << 32 | hash;
        return index;
    }
    // The hashes of the texts in their order, when kept.
    std::vector<std::uint32_t> TakeHashes() { return std::move(_hashes); }

private:
    void Grow(std::size_t size) {
        std::vector<std::uint64_t> slots(size, 0);
        const std::size_t mask = size - 1;
        for (const std::uint64_t entry : _slots) {
            if (entry == 0) {
                continue;
            }
            std::size_t slot = static_cast<std::uint32_t>(entry) & mask;
            while (slots[slot] != 0) {
                slot = (slot + 1) & mask;
            }
            slots[slot] = entry;
        }
        _slots = std::move(slots);
    }

    std::vector<std::string>& _strings;
    const bool _keepHashes;
    std::vector<std::uint32_t> _hashes;
    std::vector<std::uint64_t> _slots;
};

// Splits paths one after another into part numbers of one table. Paths come sorted, so the next one
// mostly starts with the same parts as the one before.
class PathSplitter {
public:
    // The numbers of the path's parts, in their order.
    const std::vector<std::int32_t>& Indexes() const { return _indexes; }

    void Split(std::string_view path, const std::vector<std::string>& separators, char16_t separatorKey,
               PartTable& table) {
        auto& parts = _previousParts;
        // Separators of one byte each are looked up in a table; longer ones are compared at each byte,
        // the first in their order that matches winning.
        bool singleBytes = true;
        std::array<bool, 256> isSeparator{};
        for (const auto& separator : separators) {
            singleBytes = singleBytes && separator.size() == 1;
            if (separator.size() == 1) {
                isSeparator[static_cast<unsigned char>(separator[0])] = true;
            }
        }
        // With one-byte separators the parts up to the last separator within the text this path shares
        // with the previous one are the previous path's parts.
        std::size_t start = 0;
        std::size_t kept = 0;
        if (singleBytes && _hasPrevious && _previousSeparator == separatorKey) {
            const auto& previous = _previousPath;
            const std::size_t common = static_cast<std::size_t>(
                std::mismatch(path.begin(), path.begin() + std::min(path.size(), previous.size()),
                              previous.begin())
                    .first -
                path.begin());
            while (kept < parts.size() && parts[kept].End <= common && parts[kept].End > 0 &&
                   parts[kept].End <= path.size() &&
                   isSeparator[static_cast<unsigned char>(path[parts[kept].End - 1])]) {
                ++kept;
            }
            start = kept > 0 ? parts[kept - 1].End : 0;
        }
        parts.resize(kept);
        // A part between two separators; an empty one reads "NULL" and names nothing.
        const auto part = [&](std::string_view text, std::size_t end) {
            if (text.empty()) {
                parts.push_back({end, table.Index(NullText), false});
            } else {
                parts.push_back({end, table.Index(text), true});
            }
        };
        std::size_t i = start;
        while (i < path.size()) {
            std::size_t separatorLength = 0;
            if (singleBytes) {
                separatorLength = isSeparator[static_cast<unsigned char>(path[i])] ? 1 : 0;
            } else {
                for (const auto& separator : separators) {
                    if (!separator.empty() && path.substr(i, separator.size()) == separator) {
                        separatorLength = separator.size();
                        break;
                    }
                }
            }
            if (separatorLength > 0) {
                part(path.substr(start, i - start), i + separatorLength);
                i += separatorLength;
                start = i;
            } else {
                ++i;
            }
        }
        // The last part ends with the path: it is never taken again as a whole part of a longer path.
        if (start < path.size()) {
            part(path.substr(start), 0);
        }
        _previousPath.assign(path.data(), path.size());
        _previousSeparator = separatorKey;
        _hasPrevious = true;

        _indexes.clear();
        // Empty parts before the first and after the last named part are dropped.
        std::size_t first = parts.size();
        std::size_t last = 0;
        for (std::size_t k = 0; k < parts.size(); ++k) {
            if (parts[k].Named) {
                first = std::min(first, k);
                last = k;
            }
        }
        if (first == parts.size()) {
            _indexes.assign(1, table.Index(NullText));
            return;
        }
        for (std::size_t k = first; k <= last; ++k) {
            _indexes.push_back(parts[k].Index);
        }
    }

private:
    // The parts of the path split last, as found before the outer empty ones are dropped: where each
    // part's separator ends in the path, its number and whether it names something.
    struct SplitPart {
        std::size_t End = 0;
        std::int32_t Index = 0;
        bool Named = false;
    };
    std::string _previousPath;
    char16_t _previousSeparator = 0;
    bool _hasPrevious = false;
    std::vector<SplitPart> _previousParts;
    std::vector<std::int32_t> _indexes;
};

// The separator texts of an element's own separator (0: the fallback ones).
class SeparatorTexts {
public:
    explicit SeparatorTexts(std::vector<std::string> fallBack) : _fallBack(std::move(fallBack)) {}
    const std::vector<std::string>& FallBack() const { return _fallBack; }

    const std::vector<std::string>& Of(char16_t separator) {
        if (separator == 0) {
            return _fallBack;
        }
        for (const auto& [own, texts] : _own) {
            if (own == separator) {
                return texts;
            }
        }
        _own.emplace_back(separator,
                          std::vector<std::string>{core::Utf8::Encode(static_cast<char32_t>(separator))});
        return _own.back().second;
    }

private:
    std::vector<std::string> _fallBack;
    // One entry per separator met.
    std::vector<std::pair<char16_t, std::vector<std::string>>> _own;
};

char16_t SeparatorIn(const model::elements::ElementStorage* storage, const ElementIdentifier& element) {
    if (!storage || element.Source != model::elements::ElementSource::ThreeD || element.Id() < 0 ||
        element.Id() >= storage->ElementsCount()) {
        return 0;
    }
    return storage->GetPathSeparator(element.Id());
}

struct PartRun {
    std::int32_t Start = 0;
    std::int32_t Count = 0;
};

// Splits one value for its elements once per separator they use (mostly one), appending the parts'
// numbers to `partIndexes`; `keep` gets each element's position among them and its run.
class ValueSplitter {
public:
    ValueSplitter(const model::elements::ElementStorage* storage, std::vector<std::string> fallBack)
        : _storage(storage), _separators(std::move(fallBack)) {}

    template <typename Keep>
    void Split(std::string_view path, std::span<const ElementIdentifier> elements, PartTable& table,
               std::vector<std::int32_t>& partIndexes, Keep&& keep) {
        _splits.clear();
        for (std::size_t k = 0; k < elements.size(); ++k) {
            const char16_t separator = SeparatorIn(_storage, elements[k]);
            const auto done = std::find_if(_splits.begin(), _splits.end(),
                                           [&](const auto& split) { return split.first == separator; });
            PartRun run;
            if (done != _splits.end()) {
                run = done->second;
            } else {
                _splitter.Split(path, _separators.Of(separator), separator, table);
                const auto& indexes = _splitter.Indexes();
                run = {static_cast<std::int32_t>(partIndexes.size()),
                       static_cast<std::int32_t>(indexes.size())};
                partIndexes.insert(partIndexes.end(), indexes.begin(), indexes.end());
                _splits.emplace_back(separator, run);
            }
            keep(k, run);
        }
    }

    const std::vector<std::string>& FallBack() const { return _separators.FallBack(); }
    const model::elements::ElementStorage* Storage() const { return _storage; }

private:
    const model::elements::ElementStorage* _storage;
    SeparatorTexts _separators;
    PathSplitter _splitter;
    // The runs of the value being split, one per separator its elements use.
    std::vector<std::pair<char16_t, PartRun>> _splits;
};

// A stretch of the values, split on a worker with a part table of its own.
struct SplitChunk {
    // Written by the filling thread before a worker takes the chunk: the paths one after another, where
    // each ends, and the elements of each.
    std::string Text;
    std::vector<std::size_t> PathEnds;
    std::vector<ElementIdentifier> Elements;
    std::vector<std::size_t> ElementEnds;
    // The worker's: the part texts in the order met, with their hashes, the paths' part numbers among
    // them and each element's run in those.
    std::vector<std::string> Parts;
    std::vector<std::uint32_t> Hashes;
    std::vector<std::int32_t> PartIndexes;
    std::vector<PartRun> Runs;
    std::exception_ptr Failure;
    // Set (with the lock of the chunks) once Split has ended.
    bool IsSplit = false;

    // A stretch of about a millisecond's splitting.
    static constexpr std::size_t Values = 8192;
    static constexpr std::size_t Bytes = 512 * 1024;
    static constexpr std::size_t ElementCount = 16 * 1024;

    void Reserve() {
        Text.reserve(Bytes);
        PathEnds.reserve(Values);
        Elements.reserve(ElementCount);
        ElementEnds.reserve(Values);
    }
    bool Full() const {
        return PathEnds.size() >= Values || Text.size() >= Bytes || Elements.size() >= ElementCount;
    }
    void Add(std::string_view path, std::span<const ElementIdentifier> elements) {
        Text.append(path);
        PathEnds.push_back(Text.size());
        Elements.insert(Elements.end(), elements.begin(), elements.end());
        ElementEnds.push_back(Elements.size());
    }

    void Split(const model::elements::ElementStorage* storage, const std::vector<std::string>& fallBack) {
        try {
            PartTable table(Parts, true);
            ValueSplitter splitter(storage, fallBack);
            Runs.resize(Elements.size());
            std::size_t textStart = 0;
            std::size_t elementStart = 0;
            for (std::size_t v = 0; v < PathEnds.size(); ++v) {
                const std::string_view path(Text.data() + textStart, PathEnds[v] - textStart);
                const std::span<const ElementIdentifier> elements(Elements.data() + elementStart,
                                                                  ElementEnds[v] - elementStart);
                splitter.Split(path, elements, table, PartIndexes,
                               [&](std::size_t k, PartRun run) { Runs[elementStart + k] = run; });
                textStart = PathEnds[v];
                elementStart = ElementEnds[v];
            }
            Hashes = table.TakeHashes();
        } catch (...) {
            Failure = std::current_exception();
        }
        std::string().swap(Text);
        std::vector<std::size_t>().swap(PathEnds);
    }
};

}  // namespace

// The values the reader hands in batches from its helper threads are split there, each batch a chunk.
struct CachedSplittedPathAttributeSet::InitializationValues final : model::IValueBatchReceiver {
    InitializationValues(CachedSplittedPathAttributeSet& set, std::vector<std::string> fallBack)
        : Set(set), Splitter(set._elementStorage, std::move(fallBack)), Parts(set._strings, false) {}

    CachedSplittedPathAttributeSet& Set;
    // Splitting each value as it comes.
    ValueSplitter Splitter;
    // The set's part table, which chunks are merged into when they are split on threads.
    PartTable Parts;
    // The nodes of the path added last, its first part's first.
    std::vector<std::int32_t> Chain;
    // The node made for each run of the parts kept, by where the run begins.
    std::vector<std::int32_t> NodeAt;
    // A value split on the filling thread: its parts and each element's run in them.
    std::vector<std::int32_t> SerialParts;
    std::vector<PartRun> SerialRuns;

    // The node of a path of those parts (by the set's numbers), sharing the nodes of the path added before
    // as far as the two have the same first parts.
    std::int32_t AddPath(std::span<const std::int32_t> parts) {
        auto& nodes = Set._nodes;
        std::size_t same = 0;
        while (same < Chain.size() && same < parts.size() &&
               nodes[static_cast<std::size_t>(Chain[same])].Part == parts[same]) {
            ++same;
        }
        Chain.resize(same);
        if (parts.size() - same >
            static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()) - nodes.size()) {
            throw base::InvalidOperationError("The cached set holds too many path parts");
        }
        for (std::size_t k = same; k < parts.size(); ++k) {
            const auto node = static_cast<std::int32_t>(nodes.size());
            nodes.push_back({k == 0 ? -1 : Chain.back(), parts[k]});
            Set._depths.push_back(static_cast<std::uint8_t>(std::min<std::size_t>(k + 1, CountedDepth)));
            Chain.push_back(node);
        }
        return Chain[parts.size() - 1];
    }
    // Keeps each element's path: `runs[k]`, the run of `elements[k]` in `parts`. Elements of one run share
    // its node.
    void KeepPaths(std::span<const std::int32_t> parts, std::span<const ElementIdentifier> elements,
                   std::span<const PartRun> runs) {
        constexpr std::int32_t unmade = -2;
        NodeAt.assign(parts.size(), unmade);
        for (std::size_t k = 0; k < elements.size(); ++k) {
            const PartRun run = runs[k];
            std::int32_t node = -1;
            if (run.Count > 0) {
                auto& made = NodeAt[static_cast<std::size_t>(run.Start)];
                if (made == unmade) {
                    made = AddPath(parts.subspan(static_cast<std::size_t>(run.Start),
                                                 static_cast<std::size_t>(run.Count)));
                }
                node = made;
            }
            Keep(Set._threeDNodes, Set._elementNodes, elements[k], node, std::int32_t{-1});
        }
    }

    // Splitting on threads: the chunks in the values' order. Complete chunks wait in `Queue` for a
    // worker; `Queued` of them were queued and `Done` split. `Filling` is the chunk values go into. The
    // chunks of the batches begun last are `Batches`; `OpenBatches` of all batches have not ended.
    std::mutex Lock;
    std::condition_variable Wake;
    std::condition_variable Finished;
    std::vector<std::unique_ptr<SplitChunk>> Chunks;
    SplitChunk* Filling = nullptr;
    std::deque<SplitChunk*> Queue;
    std::size_t Queued = 0;
    std::size_t Done = 0;
    std::vector<SplitChunk*> Batches;
    std::size_t OpenBatches = 0;
    // Held by the thread merging chunks into the set's tables; `Merged` chunks are in them (and gone).
    std::mutex MergeLock;
    std::size_t Merged = 0;
    bool Stop = false;
    std::vector<std::jthread> Workers;

    // Takes the next complete chunk and splits it; false when there is none (or the workers stop).
    bool SplitNext(std::unique_lock<std::mutex>& lock) {
        if (Stop || Queue.empty()) {
            return false;
        }
        SplitChunk* chunk = Queue.front();
        Queue.pop_front();
        lock.unlock();
        chunk->Split(Splitter.Storage(), Splitter.FallBack());
        lock.lock();
        chunk->IsSplit = true;
        ++Done;
        Finished.notify_all();
        return true;
    }
    // Queues the chunk being filled, if any (with the lock held).
    void SealFilling() {
        if (Filling != nullptr) {
            Queue.push_back(Filling);
            ++Queued;
            Filling = nullptr;
        }
    }

    void BeginBatches(std::size_t count) override {
        std::lock_guard lock(Lock);
        // Values added before come first; the thread that finishes splits them if no worker does.
        SealFilling();
        Batches.clear();
        for (std::size_t i = 0; i < count; ++i) {
            Chunks.push_back(std::make_unique<SplitChunk>());
            Batches.push_back(Chunks.back().get());
        }
        OpenBatches += count;
    }
    void AddBatchValue(std::size_t batch, const std::string_view* value,
                       std::span<const ElementIdentifier> elements) override {
        Batches.at(batch)->Add(value != nullptr ? *value : NullText, elements);
    }
    void EndBatch(std::size_t batch) override {
        SplitChunk* chunk = Batches.at(batch);
        chunk->Split(Splitter.Storage(), Splitter.FallBack());
        {
            std::lock_guard lock(Lock);
            chunk->IsSplit = true;
            --OpenBatches;
        }
        Set.MergeSplitChunks(false);
    }
};

CachedSplittedPathAttributeSet::CachedSplittedPathAttributeSet(
    const model::elements::ElementStorage* elementStorage, unsigned threads)
    : _elementStorage(elementStorage), _threads(threads) {}

CachedSplittedPathAttributeSet::~CachedSplittedPathAttributeSet() {
    StopWorkers();
}

unsigned CachedSplittedPathAttributeSet::DefaultThreads() {
    return std::clamp(std::thread::hardware_concurrency() / 2, 1u, 4u);
}

void CachedSplittedPathAttributeSet::StopWorkers() {
    if (!_initializationValues) {
        return;
    }
    auto& values = *_initializationValues;
    {
        std::lock_guard lock(values.Lock);
        values.Stop = true;
    }
    values.Wake.notify_all();
    // Each ends after the chunk it is splitting.
    values.Workers.clear();
}

void CachedSplittedPathAttributeSet::BeginInitialization(const std::string& attributeName) {
    StopWorkers();
    _initializationValues.reset();
    _strings.clear();
    _threeDNodes.clear();
    _elementNodes.clear();
    _nodes.clear();
    _depths.clear();
    std::vector<std::string> fallBack = {"\\", "/"};
    if (base::Ascii::StartsWithIgnoreCase(attributeName, "pdms")) {
        fallBack = {"\\"};
    }
    _initializationValues = std::make_unique<InitializationValues>(*this, std::move(fallBack));
    // Mostly every model element has a value: its table is made at once.
    if (_elementStorage && _elementStorage->ElementsCount() > 0) {
        const auto elements = static_cast<std::size_t>(_elementStorage->ElementsCount());
        _threeDNodes.resize(elements, -1);
        ReserveNodes(elements);
    }
}

// A node for each path, and an eighth more for the folders above them: a plant's paths mostly end in an
// object of their own. Room never written costs no memory; more nodes grow the list.
void CachedSplittedPathAttributeSet::ReserveNodes(std::size_t paths) {
    const std::size_t nodes =
        std::min<std::size_t>(paths + paths / 8 + 1024, std::numeric_limits<std::int32_t>::max());
    try {
        _nodes.reserve(nodes);
        _depths.reserve(nodes);
    } catch (const std::bad_alloc&) {
        // The lists grow as paths come instead.
    }
}

void CachedSplittedPathAttributeSet::AddValue(const AttributeValue& value, const ElementList& elements) {
    AddValueText(value ? &*value : nullptr, elements);
}

void CachedSplittedPathAttributeSet::AddValueText(const std::string* value, const ElementList& elements) {
    if (!_initializationValues) {
        throw base::InvalidOperationError("The cached set is not being filled");
    }
    const std::string_view path = value ? std::string_view(*value) : NullText;
    if (_threads < 2) {
        SplitSerially(path, elements);
        return;
    }
    auto& values = *_initializationValues;
    if (values.Filling == nullptr) {
        auto chunk = std::make_unique<SplitChunk>();
        chunk->Reserve();
        values.Filling = chunk.get();
        std::lock_guard lock(values.Lock);
        values.Chunks.push_back(std::move(chunk));
    }
    auto& chunk = *values.Filling;
    chunk.Add(path, elements);
    if (!chunk.Full()) {
        return;
    }
    {
        std::lock_guard lock(values.Lock);
        values.SealFilling();
        if (values.Workers.empty()) {
            try {
                for (unsigned i = 0; i < _threads; ++i) {
                    values.Workers.emplace_back([&values] {
                        std::unique_lock workerLock(values.Lock);
                        while (!values.Stop) {
                            if (!values.SplitNext(workerLock)) {
                                values.Wake.wait(workerLock);
                            }
                        }
                    });
                }
            } catch (const std::system_error&) {
                // Fewer workers (or none: the filling thread splits what is left when it finishes).
            }
        }
    }
    values.Wake.notify_one();
}

void CachedSplittedPathAttributeSet::SplitSerially(std::string_view path, const ElementList& elements) {
    auto& values = *_initializationValues;
    values.SerialParts.clear();
    values.SerialRuns.clear();
    values.Splitter.Split(path, elements, values.Parts, values.SerialParts,
                          [&](std::size_t, PartRun run) { values.SerialRuns.push_back(run); });
    values.KeepPaths(values.SerialParts, elements, values.SerialRuns);
}

model::IValueBatchReceiver* CachedSplittedPathAttributeSet::ValueBatches() {
    return _threads >= 2 ? _initializationValues.get() : nullptr;
}

void CachedSplittedPathAttributeSet::ExpectValues(std::size_t count) {
    if (_initializationValues && count > _nodes.capacity()) {
        ReserveNodes(count);
    }
}

void CachedSplittedPathAttributeSet::FinishInitialization() {
    if (_initializationValues && _threads >= 2) {
        auto& values = *_initializationValues;
        {
            std::unique_lock lock(values.Lock);
            if (values.OpenBatches != 0) {
                throw base::InvalidOperationError("The cached set is still being handed batches of values");
            }
            values.SealFilling();
            // This thread splits what no worker has taken yet, then waits for the workers' last chunks.
            while (values.SplitNext(lock)) {
            }
            values.Finished.wait(lock, [&] { return values.Done == values.Queued; });
        }
        StopWorkers();
        MergeSplitChunks(true);
        if (values.Merged < values.Chunks.size()) {
            if (const auto failure = values.Chunks[values.Merged]->Failure) {
                std::rethrow_exception(failure);
            }
            throw base::InvalidOperationError("The cached set's values were not all split");
        }
    }
    _initializationValues.reset();
}

// The chunks' tables into the set's, in the chunks' order, each in the order its parts were met: a part is
// new to the set's table where it was met first among all values, so it gets the number that splitting
// every value in turn gives it. The chunks are merged as soon as they and those before them are split,
// by the thread that split the last of them, unless another thread is merging (then that one, or the
// next, or the finishing thread goes on); `wait` waits for that thread instead. A chunk whose split failed
// stops the merging (the finishing thread raises its failure).
void CachedSplittedPathAttributeSet::MergeSplitChunks(bool wait) {
    auto& values = *_initializationValues;
    std::unique_lock merging(values.MergeLock, std::defer_lock);
    if (wait) {
        merging.lock();
    } else if (!merging.try_lock()) {
        return;
    }
    std::vector<std::int32_t> numbers;
    while (true) {
        SplitChunk* chunk = nullptr;
        {
            std::lock_guard lock(values.Lock);
            if (values.Merged < values.Chunks.size() && values.Chunks[values.Merged]->IsSplit &&
                !values.Chunks[values.Merged]->Failure) {
                chunk = values.Chunks[values.Merged].get();
            }
        }
        if (chunk == nullptr) {
            return;
        }
        numbers.resize(chunk->Parts.size());
        for (std::size_t i = 0; i < numbers.size(); ++i) {
            numbers[i] = values.Parts.Index(chunk->Parts[i], chunk->Hashes[i], &chunk->Parts[i]);
        }
        for (std::int32_t& index : chunk->PartIndexes) {
            index = numbers[static_cast<std::size_t>(index)];
        }
        values.KeepPaths(chunk->PartIndexes, chunk->Elements, chunk->Runs);
        std::lock_guard lock(values.Lock);
        values.Chunks[values.Merged++].reset();
    }
}

bool CachedSplittedPathAttributeSet::TryGetValue(const ElementIdentifier& element,
                                                 std::int32_t subAttributeIndex, std::string& value) const {
    const std::string* found = FindValue(element, subAttributeIndex);
    if (found == nullptr) {
        value.clear();
        return false;
    }
    value = *found;
    return true;
}

std::int32_t CachedSplittedPathAttributeSet::NodeOf(const ElementIdentifier& element) const {
    if (element.Source == model::elements::ElementSource::ThreeD && element.Id() >= 0) {
        const auto id = static_cast<std::size_t>(element.Id());
        return id < _threeDNodes.size() ? _threeDNodes[id] : -1;
    }
    auto it = _elementNodes.find(element);
    return it == _elementNodes.end() ? -1 : it->second;
}

std::int32_t CachedSplittedPathAttributeSet::DepthOf(std::int32_t node) const {
    const std::uint8_t depth = _depths[static_cast<std::size_t>(node)];
    if (depth < CountedDepth) {
        return depth;
    }
    std::int32_t count = 0;
    for (; node >= 0; node = _nodes[static_cast<std::size_t>(node)].Parent) {
        ++count;
    }
    return count;
}

const std::string* CachedSplittedPathAttributeSet::FindValue(const ElementIdentifier& element,
                                                             std::int32_t subAttributeIndex) const {
    std::int32_t node = NodeOf(element);
    if (node < 0 || subAttributeIndex < 0) {
        return nullptr;
    }
    const std::int32_t depth = DepthOf(node);
    if (subAttributeIndex >= depth) {
        return nullptr;
    }
    for (std::int32_t up = depth - 1 - subAttributeIndex; up > 0; --up) {
        node = _nodes[static_cast<std::size_t>(node)].Parent;
    }
    return &_strings[static_cast<std::size_t>(_nodes[static_cast<std::size_t>(node)].Part)];
}

std::int32_t CachedSplittedPathAttributeSet::PartCount(const ElementIdentifier& element) const {
    const std::int32_t node = NodeOf(element);
    return node < 0 ? 0 : DepthOf(node);
}

}  // namespace qzr::attributes
