#include "model/files/AttributeSetRepresentationDeserializer.h"

#include "base/Errors.h"
#include "model/elements/ElementIdentifierEnumerator.h"
#include "model/elements/ElementStorage.h"
#include "model/files/AttributeWireReader.h"
#include "model/io/LZ4Stream.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <span>
#include <thread>

namespace qzr::model {

namespace {

using attributewire::Expect;
using attributewire::Reader;
using WireType = protozero::pbf_wire_type;

class AttributeSetReader {
public:
    AttributeSetReader(const AttributeStores& stores, elements::IElementStorage& storage,
                       IDeserializeHandler& handler, unsigned threads)
        : _stores(stores),
          _storage(storage),
          _handler(handler),
          _strings(*stores.GlobalStringStore, stores.OldStringFormat),
          _threads(threads) {
        // The 3D model has one row per GUID at most: the rows of the GUID table's positions are looked up
        // once for every set read.
        if (auto* threeD = dynamic_cast<elements::ElementStorage*>(&storage)) {
            _rows = threeD->RowsOfGuidTable(stores.GuidStore->Store);
        }
    }

    void Read(std::span<const std::uint8_t> bytes) {
        attributewire::ReadFile(bytes, _strings, _stores.OldStringFormat, [this](Reader& collection) {
            attributewire::ReadEntries(collection, 1, [this](protozero::data_view bytes) {
                if (!ReadSetInParallel(std::string_view(bytes.data(), bytes.size()))) {
                    Reader set(bytes);
                    ReadSet(set);
                }
            });
        });
    }

private:
    void ReadSet(Reader& set) {
        const std::string* name = nullptr;
        bool asked = false;
        bool requested = false;
        while (set.next()) {
            if (set.tag() == 1) {
                name = _strings.Read(set, _nameScratch);
            } else if (set.tag() == 2) {
                Expect(set, WireType::length_delimited);
                if (!asked) {
                    asked = true;
                    requested = _handler.IsAttributeNameRequested(name);
                }
                if (!requested) {
                    set.skip();
                    continue;
                }
                Reader entry = set.get_message();
                ReadValueEntry(entry, name);
            } else {
                set.skip();
            }
        }
        if (requested) {
            _handler.HandleAttributeSetFinished(name);
        }
    }

    void ReadValueEntry(Reader& entry, const std::string* name) {
        _elements.clear();
        const std::string* value = nullptr;
        bool asked = false;
        bool requested = false;
        while (entry.next()) {
            if (entry.tag() == 1) {
                value = _strings.Read(entry, _valueScratch);
            } else if (entry.tag() == 2) {
                if (!asked) {
                    asked = true;
                    requested = IsValueRequested(name, value);
                }
                if (!requested) {
                    entry.skip();
                } else if (entry.wire_type() == WireType::length_delimited) {
                    for (const auto number : entry.get_packed_int32()) {
                        AddObject(number);
                    }
                } else {
                    AddObject(attributewire::ReadNumber(entry));
                }
            } else {
                entry.skip();
            }
        }
        if (requested) {
            ReportValue(name, value, _elements);
        }
    }

    // Through the set's batch receiver, when it has one, the values MayRequestValue lets through.
    bool IsValueRequested(const std::string* name, const std::string* value) {
        if (_receiver == nullptr) {
            return _handler.IsAttributeValueRequested(name, value);
        }
        if (value == nullptr) {
            return _handler.MayRequestValue(name, nullptr);
        }
        const std::string_view text(*value);
        return _handler.MayRequestValue(name, &text);
    }
    void ReportValue(const std::string* name, const std::string* value,
                     const std::vector<elements::ElementIdentifier>& elements) {
        if (_receiver == nullptr) {
            _handler.HandleAttributeValue(name, value, elements);
        } else if (value == nullptr) {
            _receiver->AddBatchValue(_batch, nullptr, elements);
        } else {
            const std::string_view text(*value);
            _receiver->AddBatchValue(_batch, &text, elements);
        }
    }

    // One value entry as a helper thread read it: the value it names and its elements, or the mark that
    // the entry is read again here, on the reader's own thread, as ReadValueEntry reads any entry.
    struct ParsedEntry {
        std::string_view Bytes;
        attributewire::StringResolver::Reference Value;
        std::uint32_t ElementStart = 0;
        std::uint32_t ElementCount = 0;
        bool HasElements = false;
        bool ReadAgain = false;
        // The handler will not ask for the value: its elements are stepped over.
        bool Refused = false;
    };
    // The entries a batch holds, or one piece of the numbers of a large entry that is read on several
    // threads: the entry's first piece knows how many pieces it has. A batch's bytes are its entries'
    // fields, a piece's the whole entry it is part of.
    struct BatchRange {
        std::size_t First = 0;
        std::size_t Last = 0;
        std::string_view Bytes;
        std::string_view Piece;
        std::size_t Pieces = 0;
        bool IsPiece = false;
        bool Packed = false;
    };
    struct Batch {
        std::vector<ParsedEntry> Entries;
        std::vector<elements::ElementIdentifier> Elements;
        // What stopped a helper in this batch (memory, mostly), raised again on the reader's thread.
        std::exception_ptr Failure;
        // Its entries went to the set's batch receiver from the helper that read them.
        bool Delivered = false;
        std::atomic<bool> Ready = false;
    };

    // A set of fewer bytes is read on this thread alone; a batch holds entries of about this many bytes
    // (or this many entries).
    static constexpr std::size_t ParallelBytes = 256 * 1024;
    static constexpr std::size_t BatchBytes = 64 * 1024;
    static constexpr std::size_t EntriesPerBatch = 4096;
    // An entry of at least this many bytes has its numbers read in pieces of at least PieceBytes.
    static constexpr std::size_t SplitBytes = 256 * 1024;
    static constexpr std::size_t PieceBytes = 128 * 1024;
    // The key of an unpacked number of a value entry: field 2, a varint.
    static constexpr char NumberKey = 0x10;

    // A large set of the model's elements, of the plain shape writers give it (its name, then its value
    // entries), whose name the handler asks for: helper threads decode its entries and find their
    // elements, batch after batch, while this thread hands them to the handler in their order, with the
    // same calls as ReadSet makes. False, with nothing asked, when the set is read by ReadSet instead.
    // A set whose name is refused is stepped over without looking into its entries.
    bool ReadSetInParallel(std::string_view bytes) {
        if (_threads < 2 || !_rows || bytes.size() < ParallelBytes) {
            return false;
        }
        const std::string* name = nullptr;
        Reader set(bytes.data(), bytes.size());
        // Where the field being read begins (its key).
        const char* fieldStart = bytes.data();
        // Up to the first value entry, where ReadSet asks for the name; a fault or another shape before
        // it is left to ReadSet, which has asked nothing yet either.
        try {
            if (!set.next() || set.tag() != 1) {
                return false;
            }
            name = _strings.Read(set, _nameScratch);
            fieldStart = set.data().data();
            if (!set.next() || set.tag() != 2 || set.wire_type() != WireType::length_delimited) {
                return false;
            }
        } catch (const std::exception&) {
            return false;
        }
        if (!_handler.IsAttributeNameRequested(name)) {
            // The rest is stepped over as ReadSet steps over a set it was refused.
            set.skip();
            while (set.next()) {
                if (set.tag() == 1) {
                    name = _strings.Read(set, _nameScratch);
                } else {
                    if (set.tag() == 2) {
                        Expect(set, WireType::length_delimited);
                    }
                    set.skip();
                }
            }
            return true;
        }
        // Batches of neighbouring entries, and the pieces of large ones, made as the entries are stepped
        // over: a batch keeps the span of its entries' fields, which its helper reads again, rather than
        // a list of every entry of the set.
        std::vector<BatchRange> ranges;
        std::size_t entryCount = 0;
        std::size_t batchBytes = BatchBytes;
        bool plain = true;
        try {
            do {
                if (set.tag() != 2 || set.wire_type() != WireType::length_delimited) {
                    plain = false;
                    break;
                }
                const auto view = set.get_view();
                const std::string_view entry(view.data(), view.size());
                const char* const fieldEnd = entry.data() + entry.size();
                const std::size_t i = entryCount++;
                const char* const field = fieldStart;
                fieldStart = fieldEnd;
                if (entry.size() >= SplitBytes) {
                    if (const auto pieces = PiecesOf(entry); !pieces.Parts.empty()) {
                        for (std::size_t k = 0; k < pieces.Parts.size(); ++k) {
                            ranges.push_back({i, i + 1, entry, pieces.Parts[k],
                                              k == 0 ? pieces.Parts.size() : 0, true, pieces.Packed});
                        }
                        batchBytes = BatchBytes;
                        continue;
                    }
                }
                if (batchBytes >= BatchBytes || i - ranges.back().First >= EntriesPerBatch) {
                    ranges.push_back({i, i, std::string_view(field, 0), {}, 0, false, false});
                    batchBytes = 0;
                }
                auto& batch = ranges.back();
                batch.Last = i + 1;
                batch.Bytes = std::string_view(batch.Bytes.data(),
                                               static_cast<std::size_t>(fieldEnd - batch.Bytes.data()));
                batchBytes += entry.size();
            } while (set.next());
        } catch (const std::exception&) {
            plain = false;
        }
        if (!plain || ranges.size() < 2) {
            // Read from the front as ReadSet reads a set whose name it has asked for and been given.
            Reader again(bytes.data(), bytes.size());
            while (again.next()) {
                if (again.tag() == 1) {
                    name = _strings.Read(again, _nameScratch);
                } else if (again.tag() == 2) {
                    Expect(again, WireType::length_delimited);
                    Reader entry = again.get_message();
                    ReadValueEntry(entry, name);
                } else {
                    again.skip();
                }
            }
            _handler.HandleAttributeSetFinished(name);
            return true;
        }
        _handler.HandleAttributeValueCount(name, entryCount);
        const std::size_t batchCount = ranges.size();
        // With a batch receiver the helpers hand it each batch they read, unless an entry of it is to be
        // read again here: this thread then hands that batch, and the pieces of large entries, in its turn.
        IValueBatchReceiver* const receiver = _handler.ValueBatches(name);
        if (receiver != nullptr) {
            receiver->BeginBatches(batchCount);
        }
        std::vector<Batch> batches(batchCount);
        std::atomic<std::size_t> next = 0;
        std::atomic<bool> stop = false;
        // The helpers keep at most a few batches ahead of the handler, so that the decoded entries cost
        // little memory beside the file's bytes.
        const std::size_t window = 4 * static_cast<std::size_t>(_threads);
        std::atomic<std::size_t> handed = 0;
        const auto work = [&] {
            for (std::size_t b = next++; b < batchCount && !stop; b = next++) {
                for (std::size_t done = handed; b >= done + window && !stop; done = handed) {
                    handed.wait(done);
                }
                if (stop) {
                    return;
                }
                const auto& range = ranges[b];
                auto& batch = batches[b];
                try {
                    if (range.IsPiece) {
                        batch.Entries.push_back(ParsePiece(range.Bytes, range.Piece, range.Packed,
                                                           range.Pieces > 0, batch.Elements, name));
                    } else {
                        // Fields of the plain shape: the scan above has stepped over each of them.
                        batch.Entries.reserve(range.Last - range.First);
                        Reader fields(range.Bytes.data(), range.Bytes.size());
                        while (fields.next()) {
                            const auto entry = fields.get_view();
                            batch.Entries.push_back(ParseEntry(std::string_view(entry.data(), entry.size()),
                                                               batch.Elements, name));
                        }
                        ResolveRows(batch);
                        if (receiver != nullptr &&
                            std::none_of(batch.Entries.begin(), batch.Entries.end(),
                                         [](const ParsedEntry& entry) { return entry.ReadAgain; })) {
                            for (const auto& entry : batch.Entries) {
                                DeliverParsed(*receiver, b, entry, batch.Elements);
                            }
                            receiver->EndBatch(b);
                            batch.Delivered = true;
                            std::vector<ParsedEntry>().swap(batch.Entries);
                            std::vector<elements::ElementIdentifier>().swap(batch.Elements);
                        }
                    }
                } catch (...) {
                    batch.Failure = std::current_exception();
                }
                batch.Ready = true;
                batch.Ready.notify_one();
            }
        };
        {
            // The helpers end with this block, also when the handler fails: they only read the bytes and
            // write the batches, which outlive them.
            struct Stop {
                std::atomic<bool>& Flag;
                std::atomic<std::size_t>& Handed;
                ~Stop() {
                    Flag = true;
                    ++Handed;
                    Handed.notify_all();
                }
            };
            // This thread's calls go to the receiver while the set is read.
            struct Receiving {
                IValueBatchReceiver*& Receiver;
                ~Receiving() { Receiver = nullptr; }
            };
            _receiver = receiver;
            const Receiving receiving{_receiver};
            std::vector<std::jthread> helpers;
            Stop stopHelpers{stop, handed};
            const std::size_t helperCount = std::min<std::size_t>(_threads, batchCount);
            helpers.reserve(helperCount);
            for (std::size_t i = 0; i < helperCount; ++i) {
                helpers.emplace_back(work);
            }
            for (std::size_t b = 0; b < batchCount;) {
                const std::size_t count = ranges[b].IsPiece ? ranges[b].Pieces : 1;
                for (std::size_t k = b; k < b + count; ++k) {
                    batches[k].Ready.wait(false);
                    if (batches[k].Failure) {
                        std::rethrow_exception(batches[k].Failure);
                    }
                }
                _batch = b;
                if (ranges[b].IsPiece) {
                    HandPieces(std::span<Batch>(batches).subspan(b, count), name);
                } else if (!batches[b].Delivered) {
                    for (const auto& entry : batches[b].Entries) {
                        HandParsedEntry(entry, batches[b].Elements, name);
                    }
                }
                if (receiver != nullptr) {
                    for (std::size_t k = b; k < b + count; ++k) {
                        if (!batches[k].Delivered) {
                            receiver->EndBatch(k);
                        }
                    }
                }
                // The handed batches give their room back (assigning {} would only empty them).
                for (std::size_t k = b; k < b + count; ++k) {
                    std::vector<ParsedEntry>().swap(batches[k].Entries);
                    std::vector<elements::ElementIdentifier>().swap(batches[k].Elements);
                    ++handed;
                }
                handed.notify_all();
                b += count;
            }
        }
        _handler.HandleAttributeSetFinished(name);
        return true;
    }

    // Adds the model element of a number of the GUID table, if the model has it; false for a number
    // outside the table.
    static bool AddRow(std::int64_t number, const std::int32_t* rows, std::uint64_t rowCount,
                       std::vector<elements::ElementIdentifier>& elements) {
        if (number < 0 || static_cast<std::uint64_t>(number) >= rowCount) {
            return false;
        }
        const std::int32_t row = rows[static_cast<std::size_t>(number)];
        if (row >= 0) {
            elements.emplace_back(row, elements::ElementSource::ThreeD);
        }
        return true;
    }

    // The entry's value and the numbers of its objects, found on a helper thread without the handler,
    // each number kept in place of its element until ResolveRows looks the batch's numbers up. Anything
    // else than a value followed by object numbers of the model's table is left to ReadValueEntry.
    ParsedEntry ParseEntry(std::string_view bytes, std::vector<elements::ElementIdentifier>& elements,
                           const std::string* name) const {
        ParsedEntry parsed;
        parsed.Bytes = bytes;
        parsed.ElementStart = static_cast<std::uint32_t>(elements.size());
        // Read into a local: the reader's own members share cache lines with what its thread writes
        // meanwhile.
        const std::uint64_t rowCount = _rows->size();
        const auto add = [&](std::int64_t number) {
            if (number < 0 || static_cast<std::uint64_t>(number) >= rowCount) {
                return false;
            }
            elements.emplace_back(static_cast<std::int32_t>(number), elements::ElementSource::ThreeD);
            return true;
        };
        try {
            Reader entry(bytes.data(), bytes.size());
            while (entry.next() && !parsed.ReadAgain) {
                if (entry.tag() == 1) {
                    parsed.ReadAgain = parsed.HasElements;
                    parsed.Value = _strings.ReadReference(entry);
                } else if (entry.tag() == 2) {
                    // Asked where ReadValueEntry asks for the value: at its first elements.
                    if (!parsed.HasElements) {
                        parsed.Refused = !MayRequestValue(parsed.Value, name);
                    }
                    parsed.HasElements = true;
                    if (parsed.Refused) {
                        entry.skip();
                    } else if (entry.wire_type() == WireType::length_delimited) {
                        const auto numbers = entry.get_packed_int32();
                        // Counted from the bytes that end a number, so that a large entry's list is
                        // made once rather than grown step by step; the room still grows by doubling.
                        const std::size_t needed = elements.size() + numbers.size();
                        if (needed > elements.capacity()) {
                            elements.reserve(std::max(needed, 2 * elements.capacity()));
                        }
                        for (const auto number : numbers) {
                            if (!add(number)) {
                                parsed.ReadAgain = true;
                                break;
                            }
                        }
                    } else if (entry.wire_type() == WireType::varint) {
                        parsed.ReadAgain = !add(entry.get_int64());
                    } else {
                        parsed.ReadAgain = true;
                    }
                } else {
                    entry.skip();
                }
            }
        } catch (const std::exception&) {
            parsed.ReadAgain = true;
        }
        if (parsed.ReadAgain) {
            elements.resize(parsed.ElementStart);
        }
        parsed.ElementCount = static_cast<std::uint32_t>(elements.size()) - parsed.ElementStart;
        return parsed;
    }

    // The object numbers ParseEntry kept for the batch's entries made the model's elements of their rows
    // (an object the model lacks adds none). The rows lie anywhere in a table of every object: each is
    // fetched a few numbers ahead, so that the misses overlap rather than stall one number after another.
    void ResolveRows(Batch& batch) const {
        const std::int32_t* rows = _rows->data();
        auto& elements = batch.Elements;
        const std::size_t count = elements.size();
        constexpr std::size_t Ahead = 16;
        std::size_t kept = 0;
        for (auto& entry : batch.Entries) {
            const std::size_t start = kept;
            const std::size_t end = std::size_t{entry.ElementStart} + entry.ElementCount;
            for (std::size_t i = entry.ElementStart; i < end; ++i) {
                if (i + Ahead < count) {
                    __builtin_prefetch(rows + elements[i + Ahead].Id());
                }
                const std::int32_t row = rows[static_cast<std::size_t>(elements[i].Id())];
                if (row >= 0) {
                    elements[kept++] = elements::ElementIdentifier(row, elements::ElementSource::ThreeD);
                }
            }
            entry.ElementStart = static_cast<std::uint32_t>(start);
            entry.ElementCount = static_cast<std::uint32_t>(kept - start);
        }
        elements.resize(kept);
    }

    // The numbers of a large entry of a plain shape (its value, then either one packed run of numbers or
    // only number fields) cut into a few pieces, each ending where a number ends; none for an entry of
    // another shape or too few bytes. A piece is read on the understanding that it starts a number (or a
    // number field), and one that does not read to its end as numbers has the entry read again. Since
    // the first piece starts where the entry's numbers do, pieces that all read to their ends read what
    // one pass over the entry reads.
    struct Pieces {
        std::vector<std::string_view> Parts;
        bool Packed = false;
    };
    Pieces PiecesOf(std::string_view bytes) const {
        Pieces pieces;
        std::string_view numbers;
        try {
            Reader entry(bytes.data(), bytes.size());
            if (!entry.next() || entry.tag() != 1) {
                return {};
            }
            entry.skip();
            if (!entry.next() || entry.tag() != 2) {
                return {};
            }
            if (entry.wire_type() == WireType::length_delimited) {
                const auto view = entry.get_view();
                numbers = std::string_view(view.data(), view.size());
                if (entry.next()) {
                    return {};
                }
                pieces.Packed = true;
            } else if (entry.wire_type() == WireType::varint) {
                // From the first number field's key on.
                const auto at = static_cast<std::size_t>(entry.data().data() - bytes.data());
                if (at == 0 || at > bytes.size() || bytes[at - 1] != NumberKey) {
                    return {};
                }
                numbers = bytes.substr(at - 1);
            } else {
                return {};
            }
        } catch (const std::exception&) {
            return {};
        }
        const std::size_t count = std::min<std::size_t>(numbers.size() / PieceBytes, _threads);
        if (count < 2) {
            return {};
        }
        // Whether a number ends before `to`: a byte below 0x80 ends one. Without packing it may end a
        // field's key instead, which is NumberKey; the next field begins with that key.
        const auto endsNumber = [&](std::size_t to) {
            const auto last = static_cast<unsigned char>(numbers[to - 1]);
            return last < 0x80 && (pieces.Packed || (last != NumberKey && numbers[to] == NumberKey));
        };
        std::size_t from = 0;
        for (std::size_t k = 1; k <= count && from < numbers.size(); ++k) {
            std::size_t to = k == count ? numbers.size() : std::max(from + 1, numbers.size() * k / count);
            while (to < numbers.size() && !endsNumber(to)) {
                ++to;
            }
            pieces.Parts.push_back(numbers.substr(from, to - from));
            from = to;
        }
        if (pieces.Parts.size() < 2) {
            return {};
        }
        return pieces;
    }

    // One piece of a large entry's numbers as ParseEntry reads them, and with the first piece the entry's
    // value, asked for as ParseEntry asks. A number outside the model's table marks the entry for being
    // read again, as ParseEntry does.
    ParsedEntry ParsePiece(std::string_view bytes, std::string_view piece, bool packed, bool first,
                           std::vector<elements::ElementIdentifier>& elements,
                           const std::string* name) const {
        ParsedEntry parsed;
        parsed.Bytes = bytes;
        parsed.HasElements = true;
        if (first) {
            try {
                Reader entry(bytes.data(), bytes.size());
                entry.next();
                parsed.Value = _strings.ReadReference(entry);
            } catch (const std::exception&) {
                parsed.ReadAgain = true;
                return parsed;
            }
            // Its numbers are read even so: whether they read cleanly tells whether the entry is read
            // again (see HandPieces).
            parsed.Refused = !MayRequestValue(parsed.Value, name);
        }
        const std::int32_t* rows = _rows->data();
        const std::uint64_t rowCount = _rows->size();
        // Counted from the bytes that end a number (or a key), so that the list is made once.
        const auto ends = static_cast<std::size_t>(std::count_if(
            piece.begin(), piece.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }));
        elements.reserve(packed ? ends : ends / 2);
        const auto add = [&](std::int64_t number) { return AddRow(number, rows, rowCount, elements); };
        const char* at = piece.data();
        const char* const end = piece.data() + piece.size();
        try {
            while (at < end && !parsed.ReadAgain) {
                if (packed) {
                    // Read as a packed run of 32-bit numbers is read.
                    parsed.ReadAgain = !add(static_cast<std::int32_t>(protozero::decode_varint(&at, end)));
                } else if (*at++ != NumberKey) {
                    parsed.ReadAgain = true;
                } else {
                    parsed.ReadAgain = !add(static_cast<std::int64_t>(protozero::decode_varint(&at, end)));
                }
            }
        } catch (const std::exception&) {
            parsed.ReadAgain = true;
        }
        parsed.ElementCount = static_cast<std::uint32_t>(elements.size());
        return parsed;
    }

    // The pieces of one large entry, handed as the entry read whole: its value is the first piece's, its
    // elements are all pieces' in their order; a piece that could not be read has the entry read again.
    // A refused entry is read again only where ParseEntry, which steps over its numbers, would read it
    // again.
    void HandPieces(std::span<Batch> pieces, const std::string* name) {
        ParsedEntry entry = pieces.front().Entries.front();
        auto& elements = pieces.front().Elements;
        if (!entry.ReadAgain) {
            std::size_t total = 0;
            for (const auto& piece : pieces) {
                entry.ReadAgain = entry.ReadAgain || piece.Entries.front().ReadAgain;
                total += piece.Elements.size();
            }
            if (entry.Refused) {
                entry.ReadAgain = entry.ReadAgain && RefusedEntryReadsAgain(entry.Bytes);
            } else if (!entry.ReadAgain) {
                elements.reserve(total);
                for (const auto& piece : pieces.subspan(1)) {
                    elements.insert(elements.end(), piece.Elements.begin(), piece.Elements.end());
                }
                entry.ElementStart = 0;
                entry.ElementCount = static_cast<std::uint32_t>(elements.size());
            }
        }
        HandParsedEntry(entry, elements, name);
    }

    // Whether ParseEntry reads a refused entry again, its value having been read: when a value follows
    // its numbers, or the entry is damaged.
    static bool RefusedEntryReadsAgain(std::string_view bytes) {
        bool hasElements = false;
        try {
            Reader entry(bytes.data(), bytes.size());
            while (entry.next()) {
                if (entry.tag() == 1 && hasElements) {
                    return true;
                }
                hasElements = hasElements || entry.tag() == 2;
                entry.skip();
            }
        } catch (const std::exception&) {
            return true;
        }
        return false;
    }

    // The batch's elements are taken over whole when the entry holds all of them (a large entry has a
    // batch of its own), rather than copied.
    bool MayRequestValue(const attributewire::StringResolver::Reference& value,
                         const std::string* name) const {
        if (value.Global != nullptr) {
            const std::string_view text(*value.Global);
            return _handler.MayRequestValue(name, &text);
        }
        return _handler.MayRequestValue(name, value.IsView ? &value.View : nullptr);
    }

    // An entry a helper read, to the set's batch receiver: as HandParsedEntry hands it, without asking.
    static void DeliverParsed(IValueBatchReceiver& receiver, std::size_t batch, const ParsedEntry& entry,
                              const std::vector<elements::ElementIdentifier>& elements) {
        if (!entry.HasElements || entry.Refused) {
            return;
        }
        std::string_view text;
        const std::string_view* value = nullptr;
        if (entry.Value.IsView) {
            text = entry.Value.View;
            value = &text;
        } else if (entry.Value.Global != nullptr) {
            text = *entry.Value.Global;
            value = &text;
        }
        receiver.AddBatchValue(batch, value,
                               std::span<const elements::ElementIdentifier>(elements).subspan(
                                   entry.ElementStart, entry.ElementCount));
    }

    void HandParsedEntry(const ParsedEntry& entry, std::vector<elements::ElementIdentifier>& elements,
                         const std::string* name) {
        if (entry.ReadAgain) {
            Reader again(entry.Bytes.data(), entry.Bytes.size());
            ReadValueEntry(again, name);
            return;
        }
        if (!entry.HasElements || entry.Refused) {
            return;
        }
        if (_receiver != nullptr) {
            DeliverParsed(*_receiver, _batch, entry, elements);
            return;
        }
        const std::string* value = entry.Value.Global;
        if (entry.Value.IsView) {
            _valueScratch.assign(entry.Value.View.data(), entry.Value.View.size());
            value = &_valueScratch;
        }
        if (_handler.IsAttributeValueRequested(name, value)) {
            if (entry.ElementStart == 0 && entry.ElementCount == elements.size()) {
                _elements.swap(elements);
            } else {
                const auto* first = elements.data() + entry.ElementStart;
                _elements.assign(first, first + entry.ElementCount);
            }
            _handler.HandleAttributeValue(name, value, _elements);
        }
    }

    void AddObject(std::int64_t number) {
        if (_rows && number >= 0 && static_cast<std::uint64_t>(number) < _rows->size()) {
            const std::int32_t row = (*_rows)[static_cast<std::size_t>(number)];
            if (row >= 0) {
                _elements.emplace_back(row, elements::ElementSource::ThreeD);
            }
            return;
        }
        const core::Guid& uid = (*_stores.GuidStore)[number];
        // Most objects have one element: it is read at once, without a cursor of the storage's pool.
        elements::ElementIdentifier first;
        _storage.InternalEnterReadLock();
        std::int32_t count = 0;
        try {
            count = _storage.InternalFindElements(uid, first);
        } catch (...) {
            _storage.InternalExitReadLock();
            throw;
        }
        _storage.InternalExitReadLock();
        if (count == 1) {
            _elements.push_back(first);
            return;
        }
        if (count > 1) {
            auto cursor = _storage.GetElementStorageIdentifier(uid);
            for (const auto& element : *cursor) {
                _elements.push_back(element);
            }
        }
    }

    const AttributeStores& _stores;
    elements::IElementStorage& _storage;
    IDeserializeHandler& _handler;
    attributewire::StringResolver _strings;
    std::string _nameScratch;
    std::string _valueScratch;
    std::vector<elements::ElementIdentifier> _elements;
    std::shared_ptr<const std::vector<std::int32_t>> _rows;
    unsigned _threads;
    // The receiver of the set being read and the batch this thread hands it.
    IValueBatchReceiver* _receiver = nullptr;
    std::size_t _batch = 0;
};

}  // namespace

void AttributeSetRepresentationDeserializer::Deserialize(std::span<const std::uint8_t> bytes,
                                                         AttributeSource attributeSource,
                                                         const AttributeStores& stores,
                                                         IDeserializeHandler& handler) {
    Deserialize(bytes, attributeSource, stores, handler, LZ4Container::DecodeThreads());
}

void AttributeSetRepresentationDeserializer::Deserialize(std::span<const std::uint8_t> bytes,
                                                         AttributeSource attributeSource,
                                                         const AttributeStores& stores,
                                                         IDeserializeHandler& handler, unsigned threads) {
    auto& storage = stores.ElementStorage(attributeSource);
    if (stores.GuidStore == nullptr || stores.GlobalStringStore == nullptr) {
        throw base::InvalidOperationError("The attribute stores of the model are not loaded");
    }
    attributewire::Parse([&] { AttributeSetReader(stores, storage, handler, threads).Read(bytes); });
    handler.HandleDeserializeFinished();
}

}  // namespace qzr::model
