/*
 * Takes the workbook stream out of a compound file and walks its BIFF8 records, each a two-byte
 * type, a two-byte length and that many bytes of content. CompoundFile joins the scattered sectors
 * into one buffer, so both walks can work with plain stream offsets. Check goes through the whole
 * stream, throws at the first thing out of order and returns cell positions; Scan reads only the
 * globals, jumps from there to the worksheets and answers trouble with an empty result. They share
 * no state, and their lists do not line up by index when a workbook has sheets other than
 * worksheets, since Scan leaves those out.
 */
#include "shared/spreadsheet/XlsRecordScanner.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <optional>
#include <string>

#include "base/Errors.h"
#include "core/text/Utf8.h"

namespace qzr::shared {

namespace {

// Both stand where a sector number is expected. Chains end only at the first; the free marker met
// inside a chain is a number beyond the table and so refuses the chain.
constexpr std::uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr std::uint32_t kFreeSector = 0xFFFFFFFF;

// Little-endian whatever the host is: the bytes 09 08 give 0x0809. There is no bounds check, so
// the caller must know that at + 1 lies inside the data.
std::uint16_t U16(std::span<const std::uint8_t> d, std::size_t at) {
    return static_cast<std::uint16_t>(d[at] | (d[at + 1] << 8));
}

// Each byte is widened before its shift, because a byte of 0x80 or more shifted by 24 as an int
// would reach the sign bit. The caller answers for all four bytes being there.
std::uint32_t U32(std::span<const std::uint8_t> d, std::size_t at) {
    return static_cast<std::uint32_t>(d[at]) | (static_cast<std::uint32_t>(d[at + 1]) << 8) |
           (static_cast<std::uint32_t>(d[at + 2]) << 16) | (static_cast<std::uint32_t>(d[at + 3]) << 24);
}

// The compound file around the workbook stream.
class CompoundFile {
public:
    // Keeps a view, not a copy: the file's bytes must outlive this object.
    explicit CompoundFile(std::span<const std::uint8_t> data) : _data(data) {}

    // Runs in a fixed order: header, FAT, directory, then the workbook's own chain, each step
    // needing the one before. Call it once per object, since ReadFat appends to _fat. The result
    // is a copy that no longer depends on the file's bytes.
    std::optional<std::vector<std::uint8_t>> WorkbookStream() {
        static constexpr std::uint8_t kSignature[] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
        // The size test comes first so that the fixed header offsets below need no checks of their
        // own: the last of the 109 FAT slots starts at 0x4C + 4 * 108 = 508 and ends with byte
        // 511.
        if (_data.size() < 512 || std::memcmp(_data.data(), kSignature, 8) != 0) {
            return std::nullopt;
        }
        const auto shift = U16(_data, 0x1E);
        const auto miniShift = U16(_data, 0x20);
        // Shifts of 9 to 16 mean sectors of 512 to 65536 bytes. The mini sector shift must be 6
        // because MiniChain works with a literal 64.
        if (shift < 9 || shift > 16 || miniShift != 6) {
            return std::nullopt;
        }
        _sectorSize = std::size_t{1} << shift;
        if (!ReadFat()) {
            return std::nullopt;
        }
        const auto directory = Chain(U32(_data, 0x30), _fat);
        if (!directory) {
            return std::nullopt;
        }
        // No stream may claim more than the file holds, and no name more than its 64 bytes: other readers
        // size their buffers by these (FreeXL converts a name of the claimed length from its 512-byte
        // sector, reading beyond it).
        for (std::size_t entry = 0; entry + 128 <= directory->size(); entry += 128) {
            // This pass covers the whole directory before the search below, which returns at the
            // first workbook entry; checks placed in that search would not reach the entries after
            // it.
            const auto type = (*directory)[entry + 66];
            if ((type == 2 || type == 5) && U32(*directory, entry + 120) > _data.size()) {
                return std::nullopt;
            }
            // Tested for every entry whatever its type, also for entries that the search skips.
            if (U16(*directory, entry + 64) > 64) {
                return std::nullopt;
            }
        }
        // Streams smaller than this live in the mini stream, the others in ordinary sectors. With
        // a cutoff of 4096, a stream of 4095 bytes goes through MiniChain and one of 4096 through
        // Chain.
        const std::uint32_t cutoff = U32(_data, 0x38);
        std::optional<std::vector<std::uint8_t>> miniStream;
        std::optional<std::vector<std::uint32_t>> miniFat;
        for (std::size_t entry = 0; entry + 128 <= directory->size(); entry += 128) {
            const std::span<const std::uint8_t> e(directory->data() + entry, 128);
            const auto nameBytes = U16(e, 64);
            const auto type = e[66];
            const auto start = U32(e, 116);
            const auto size = U32(e, 120);
            if (entry == 0) {
                // The first entry has to be the root, because its chain is the container that
                // holds the mini sectors.
                if (type != 5) {
                    return std::nullopt;
                }
                miniStream = Chain(start, _fat);
                // A root chain that cannot be followed is no failure yet: miniStream stays unset,
                // and that refuses the file only if the workbook turns out to lie in the mini
                // stream. A chain shorter than its stated size is refused at once.
                if (miniStream && miniStream->size() < size) {
                    return std::nullopt;
                }
                continue;
            }
            if (type != 2 || nameBytes < 2 || nameBytes > 64) {
                continue;
            }
            std::u16string name;
            // The name length counts bytes and includes the closing zero character. "Book" has 10,
            // so i takes 0, 2, 4 and 6 and stops at 8, where 8 + 2 is no longer below 10.
            for (std::size_t i = 0; i + 2 < nameBytes; i += 2) {
                name += static_cast<char16_t>(U16(e, i));
            }
            const auto text = core::Utf8::FromUtf16(name);
            // The first match in directory order wins, under either name. The name says nothing
            // about the format version; both callers test the first record for that.
            if (!core::Utf8::EqualsIgnoreCase(text, "Workbook") &&
                !core::Utf8::EqualsIgnoreCase(text, "Book")) {
                continue;
            }
            std::optional<std::vector<std::uint8_t>> stream;
            if (size < cutoff) {
                miniFat = ReadMiniFat();
                if (!miniFat || !miniStream) {
                    return std::nullopt;
                }
                stream = MiniChain(start, *miniFat, *miniStream);
            } else {
                stream = Chain(start, _fat);
            }
            if (!stream || stream->size() < size) {
                return std::nullopt;
            }
            // Chains come in whole sectors, so the tail is cut off to keep filler from being read
            // as records: 5000 bytes in sectors of 512 arrive as 10 sectors, 5120 bytes, of which
            // 120 go.
            stream->resize(size);
            return stream;
        }
        return std::nullopt;
    }

private:
    std::optional<std::span<const std::uint8_t>> Sector(std::uint32_t sector) const {
        // Sector 0 follows the header, which takes up one sector's room, hence the + 1: with
        // 512-byte sectors, sector 3 covers bytes 2048 to 2559. A last sector cut off by the end
        // of the file counts as absent.
        const std::size_t offset = (static_cast<std::size_t>(sector) + 1) * _sectorSize;
        if (offset + _sectorSize > _data.size() || offset < _sectorSize) {
            return std::nullopt;
        }
        return _data.subspan(offset, _sectorSize);
    }

    // Gathers the numbers of the FAT sectors, first from the header and then from the DIFAT chain,
    // and joins those sectors in that order. The order matters, because an entry's place in _fat
    // is the sector it describes: at 128 entries per sector, sector 300 is looked up in the third
    // FAT sector.
    bool ReadFat() {
        const std::uint32_t fatSectors = U32(_data, 0x2C);
        std::vector<std::uint32_t> fatList;
        for (std::uint32_t i = 0; i < 109 && fatList.size() < fatSectors; ++i) {
            fatList.push_back(U32(_data, 0x4C + 4 * i));
        }
        std::uint32_t difat = U32(_data, 0x44);
        const std::size_t perSector = _sectorSize / 4;
        // No chain can have more sectors than the file, so this ends a DIFAT chain that runs in a
        // circle and limits how far fatList can grow when the header claims a huge count.
        std::size_t guard = _data.size() / _sectorSize + 1;
        while (fatList.size() < fatSectors && difat != kEndOfChain && difat != kFreeSector && guard-- > 0) {
            const auto sector = Sector(difat);
            if (!sector) {
                return false;
            }
            // The last number of a DIFAT sector is the link to the next one, so a 512-byte sector
            // lists 127 FAT sectors, not 128.
            for (std::size_t i = 0; i + 1 < perSector && fatList.size() < fatSectors; ++i) {
                fatList.push_back(U32(*sector, 4 * i));
            }
            difat = U32(*sector, 4 * (perSector - 1));
        }
        // The list is short when the DIFAT chain ended early. The second test keeps _fat in
        // proportion to the file, even if the list names the same sector many times.
        if (fatList.size() != fatSectors || fatSectors > _data.size() / _sectorSize) {
            return false;
        }
        for (const auto sectorNumber : fatList) {
            const auto sector = Sector(sectorNumber);
            if (!sector) {
                return false;
            }
            for (std::size_t i = 0; i < perSector; ++i) {
                _fat.push_back(U32(*sector, 4 * i));
            }
        }
        return true;
    }

    // The mini FAT is stored as an ordinary chain, so _fat must be loaded first. A start that is
    // already the end marker gives an empty table, with which any mini chain of at least one
    // sector fails.
    std::optional<std::vector<std::uint32_t>> ReadMiniFat() const {
        const auto bytes = Chain(U32(_data, 0x3C), _fat);
        if (!bytes) {
            return std::nullopt;
        }
        std::vector<std::uint32_t> miniFat;
        for (std::size_t i = 0; i + 4 <= bytes->size(); i += 4) {
            miniFat.push_back(U32(*bytes, i));
        }
        return miniFat;
    }

    // The sectors of a chain; a chain that loops or leaves the file gives nothing.
    std::optional<std::vector<std::uint8_t>> Chain(std::uint32_t start,
                                                   const std::vector<std::uint32_t>& fat) const {
        std::vector<std::uint8_t> bytes;
        std::size_t steps = 0;
        for (std::uint32_t sector = start; sector != kEndOfChain; sector = fat[sector]) {
            // The range test must come before the loop's step reads fat[sector]. A chain without
            // repeats visits each entry at most once, so in a table of 4 entries a fifth step
            // proves a loop.
            if (sector >= fat.size() || ++steps > fat.size()) {
                return std::nullopt;
            }
            const auto data = Sector(sector);
            if (!data) {
                return std::nullopt;
            }
            bytes.insert(bytes.end(), data->begin(), data->end());
        }
        return bytes;
    }

    // Works like Chain, but on 64-byte pieces of the mini stream, which has no header in front:
    // mini sector 5 covers bytes 320 to 383.
    static std::optional<std::vector<std::uint8_t>> MiniChain(std::uint32_t start,
                                                              const std::vector<std::uint32_t>& miniFat,
                                                              const std::vector<std::uint8_t>& miniStream) {
        std::vector<std::uint8_t> bytes;
        std::size_t steps = 0;
        for (std::uint32_t sector = start; sector != kEndOfChain; sector = miniFat[sector]) {
            if (sector >= miniFat.size() || ++steps > miniFat.size()) {
                return std::nullopt;
            }
            const std::size_t offset = static_cast<std::size_t>(sector) * 64;
            if (offset + 64 > miniStream.size()) {
                return std::nullopt;
            }
            bytes.insert(bytes.end(), miniStream.begin() + static_cast<std::ptrdiff_t>(offset),
                         miniStream.begin() + static_cast<std::ptrdiff_t>(offset + 64));
        }
        return bytes;
    }

    std::span<const std::uint8_t> _data;
    // Replaced by the header's value before the first sector is read.
    std::size_t _sectorSize = 512;
    // Entry n holds the number of the sector that follows sector n in its chain.
    std::vector<std::uint32_t> _fat;
};

// Codes not listed become "#N/A", so an unknown code still shows up as an error value.
std::string ErrorText(std::uint8_t code) {
    switch (code) {
        case 0x00:
            return "#NULL!";
        case 0x07:
            return "#DIV/0!";
        case 0x0F:
            return "#VALUE!";
        case 0x17:
            return "#REF!";
        case 0x1D:
            return "#NAME?";
        case 0x24:
            return "#NUM!";
        default:
            return "#N/A";
    }
}

// The text of a STRING record (BIFF8 XLUnicodeString).
std::string StringRecordText(std::span<const std::uint8_t> data) {
    // Three bytes are the character count and the option byte, the least that a text needs.
    if (data.size() < 3) {
        return {};
    }
    const std::size_t count = U16(data, 0);
    const bool wide = (data[2] & 1) != 0;
    std::u16string text;
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t at = 3 + (wide ? 2 * i : i);
        // The count may claim more than the record holds; the text then ends with the last whole
        // character. A count of 5 in a narrow record of 6 bytes gives the 3 characters at offsets
        // 3, 4 and 5.
        if (at + (wide ? 2 : 1) > data.size()) {
            break;
        }
        // A narrow character is the low byte of a UTF-16 unit, so 0xE9 becomes U+00E9 without any
        // code page.
        text += wide ? static_cast<char16_t>(U16(data, at)) : static_cast<char16_t>(data[at]);
    }
    return core::Utf8::FromUtf16(text);
}

// The offset comes straight from a sheet record and may point anywhere. Beyond the stream, or at
// anything but a BIFF8 BOF, the result is empty; a record cut off later only ends the walk and
// keeps the cells found so far.
std::vector<XlsRecordScanner::Cell> ScanSheet(std::span<const std::uint8_t> stream, std::size_t offset) {
    std::vector<XlsRecordScanner::Cell> cells;
    // The cell of a formula whose result is a text, held until the STRING record that carries the
    // text.
    std::optional<std::pair<std::int32_t, std::int32_t>> pendingString;
    bool first = true;
    while (offset + 4 <= stream.size()) {
        const auto type = U16(stream, offset);
        const auto length = U16(stream, offset + 2);
        if (offset + 4 + length > stream.size()) {
            break;
        }
        const auto data = stream.subspan(offset + 4, length);
        offset += 4 + length;
        if (first) {
            // A worksheet substream starts with its BOF record of BIFF8.
            if (type != 0x0809 || length < 4 || U16(data, 0) != 0x0600) {
                return {};
            }
            first = false;
            continue;
        }
        if (type == 0x000A) {  // EOF
            break;
        }
        if (type == 0x0207 && pendingString) {  // STRING: the text result of the formula before it
            cells.push_back({pendingString->first, pendingString->second, StringRecordText(data)});
            pendingString.reset();
            continue;
        }
        pendingString.reset();
        if (type == 0x0205 && length >= 8) {  // BOOLERR
            const std::int32_t row = U16(data, 0);
            const std::int32_t column = U16(data, 2);
            const auto value = data[6];
            // The last byte tells how to read the one before it: 01 00 is the truth value true, 07
            // 01 the error "#DIV/0!".
            if (data[7] == 0) {
                cells.push_back({row, column, value != 0});
            } else {
                cells.push_back({row, column, ErrorText(value)});
            }
        } else if (type == 0x0006 && length >= 20) {  // FORMULA with its stored result
            const std::int32_t row = U16(data, 0);
            const std::int32_t column = U16(data, 2);
            const auto result = data.subspan(6, 8);
            // The eight bytes are a double unless the top two are 0xFF, a pattern that as a double
            // would be no number. In that case byte 0 names the kind of result and byte 2 holds
            // the truth value or error code.
            if (result[6] == 0xFF && result[7] == 0xFF) {
                switch (result[0]) {
                    case 0:
                        pendingString = std::pair{row, column};
                        break;
                    case 1:
                        cells.push_back({row, column, result[2] != 0});
                        break;
                    case 2:
                        cells.push_back({row, column, ErrorText(result[2])});
                        break;
                    default:
                        break;  // an empty text: no value
                }
            } else {
                double number = 0;
                // Copied because the bytes may lie at any alignment. The file's little-endian
                // order is taken as the host's own.
                std::memcpy(&number, result.data(), sizeof number);
                cells.push_back({row, column, number});
            }
        }
    }
    return cells;
}

// Never returns, so code after a failed check may rely on the condition, and the FILEPASS case
// below needs no break.
[[noreturn]] void Refuse(const std::string& why) {
    throw base::FormatError("Unreadable XLS workbook: " + why);
}

// The code pages a BIFF8 workbook may name for its 8-bit texts.
bool KnownCodePage(std::uint16_t page) {
    static constexpr std::uint16_t kPages[] = {367,  437,  720,  737,  775,   850,   852,  855,  857,  858,
                                               860,  861,  862,  863,  864,   865,   866,  869,  874,  932,
                                               936,  949,  950,  1200, 1250,  1251,  1252, 1253, 1254, 1255,
                                               1256, 1257, 1258, 1361, 10000, 32768, 32769};
    return std::find(std::begin(kPages), std::end(kPages), page) != std::end(kPages);
}

// A string of `count` characters whose option byte lies at `at`: the characters must end inside the
// record (a string outside the shared strings never continues into another record).
void CheckString(std::span<const std::uint8_t> data, std::size_t at, std::size_t count, const char* what) {
    if (at >= data.size()) {
        Refuse(std::string(what) + " cut short");
    }
    const std::size_t width = (data[at] & 1) != 0 ? 2 : 1;
    // The count is in characters, not bytes. With the option byte at 7, a name of 6 narrow
    // characters needs 7 + 1 + 6 = 14 bytes, and 6 wide ones need 20.
    if (at + 1 + count * width > data.size()) {
        Refuse(std::string(what) + " longer than its record");
    }
}

// The shared string table: its record and the CONTINUE records after it, as separate pieces, since
// characters that continue into the next piece start there with an option byte of their own.
void CheckSharedStrings(const std::vector<std::span<const std::uint8_t>>& pieces, std::uint32_t& unique) {
    // There must be at least one piece, the table's own record. It opens with two four-byte
    // counts, of which the second, the number of distinct strings, is handed back through unique.
    if (pieces.front().size() < 8) {
        Refuse("shared string table cut short");
    }
    unique = U32(pieces.front(), 4);
    std::size_t total = 0;
    for (const auto& piece : pieces) {
        total += piece.size();
    }
    // Even an empty string takes 3 bytes, for its length and options, so 30 bytes cannot hold more
    // than 10 strings. This limits the loop below before it starts.
    if (unique > total / 3) {
        Refuse("shared string table claims more strings than it holds");
    }
    std::size_t piece = 0;
    std::size_t at = 8;
    // Moves on to the next piece when the current one is used up; false at the end of the table.
    const auto nextPiece = [&]() {
        while (piece < pieces.size() && at >= pieces[piece].size()) {
            // After a false result, piece lies past the end and must not be used as an index; the
            // callers refuse at once. Empty pieces are stepped over by the loop.
            if (++piece == pieces.size()) {
                return false;
            }
            at = 0;
        }
        return piece < pieces.size();
    };
    // For formatting runs and extra data, which cross into the next piece without an option byte,
    // unlike characters. The count has 64 bits because 4 * runs + extra can exceed 32.
    const auto skip = [&](std::uint64_t bytes) {
        while (bytes > 0) {
            if (!nextPiece()) {
                Refuse("shared string cut short");
            }
            const std::size_t step = std::min<std::uint64_t>(bytes, pieces[piece].size() - at);
            at += step;
            bytes -= step;
        }
    };
    for (std::uint32_t i = 0; i < unique; ++i) {
        // A string may start in a new piece, but its header must lie whole within one: only
        // characters and the data after them may be split.
        if (!nextPiece() || at + 3 > pieces[piece].size()) {
            Refuse("shared string header cut short");
        }
        const auto current = pieces[piece];
        std::size_t chars = U16(current, at);
        std::uint8_t options = current[at + 2];
        at += 3;
        std::uint64_t runs = 0;
        std::uint64_t extra = 0;
        // The two optional fields come in this order, the run count before the size of the extra
        // data. Their contents follow the characters, so the sizes are kept until then.
        if ((options & 0x08) != 0) {
            if (at + 2 > current.size()) {
                Refuse("shared string header cut short");
            }
            runs = U16(current, at);
            at += 2;
        }
        if ((options & 0x04) != 0) {
            if (at + 4 > current.size()) {
                Refuse("shared string header cut short");
            }
            extra = U32(current, at);
            at += 4;
        }
        bool first = true;
        // Takes what fits in the current piece and goes on in the next. With 10 wide characters
        // and 8 bytes left, 4 are taken here; if the next piece opens with option byte 0, the
        // other 6 take one byte each.
        while (chars > 0) {
            if (at >= pieces[piece].size()) {
                if (!nextPiece()) {
                    Refuse("shared string cut short");
                }
                options = pieces[piece][at++];  // a continued string restates its width
                first = false;
            }
            const std::size_t width = (options & 1) != 0 ? 2 : 1;
            const std::size_t room = (pieces[piece].size() - at) / width;
            // Bytes may remain and still hold no whole character: 5 bytes of wide text give 2
            // characters, and the odd byte ends up here, since at has not reached the end of the
            // piece.
            if (room == 0) {
                Refuse(first ? "shared string longer than its record"
                             : "shared string split inside a character");
            }
            const std::size_t take = std::min(room, chars);
            at += take * width;
            chars -= take;
        }
        skip(4 * runs + extra);
    }
}

}  // namespace

// One pass checks each record by itself and assigns cells to the innermost open substream.
// Whatever ties records together, such as sheet starts, area counts and shared string indexes, is
// collected on the way and checked after the loop, so the order of the records does not matter for
// it.
std::vector<std::vector<XlsRecordScanner::Position>> XlsRecordScanner::Check(
    std::span<const std::uint8_t> file) {
    CompoundFile compound(file);
    const auto stream = compound.WorkbookStream();
    if (!stream) {
        Refuse("no Excel 97 (BIFF8) workbook stream in a sound compound file");
    }
    const std::span<const std::uint8_t> data(*stream);
    if (data.size() < 8 || U16(data, 0) != 0x0809 || U16(data, 2) < 4 || U16(data, 4) != 0x0600) {
        Refuse("not an Excel 97 (BIFF8) workbook");
    }
    // The most content a BIFF8 record may have; longer data goes on in CONTINUE records.
    constexpr std::size_t kMaxRecord = 8224;
    std::vector<std::size_t> sheetStarts;        // from the sheet records, in workbook order
    std::vector<bool> sheetIsWorksheet;          // what those records call each sheet
    // bofs, cellsAt, areas and worksheets grow together, one entry per substream, so one index
    // serves all four; open holds such indexes.
    std::vector<std::size_t> bofs;               // where substreams start
    std::vector<std::vector<Position>> cellsAt;  // per substream after the globals
    std::vector<int> areas;                      // DIMENSION records per substream
    std::vector<bool> worksheets;                // substreams whose start calls them worksheets
    std::vector<std::size_t> open;               // the substreams not yet ended, innermost last
    // The globals have no index, so their state is kept apart. Cell records met there are checked
    // but not stored.
    bool globalsOpen = false;
    std::optional<std::uint32_t> sharedStrings;
    std::vector<std::uint32_t> labelIndexes;
    std::size_t offset = 0;
    while (offset + 4 <= data.size()) {
        const std::size_t start = offset;
        const auto type = U16(data, offset);
        const std::size_t length = U16(data, offset + 2);
        if (length > kMaxRecord || offset + 4 + length > data.size()) {
            Refuse("a record runs past the workbook stream");
        }
        const auto record = data.subspan(offset + 4, length);
        offset += 4 + length;
        // Tests the length before it reads, so minimum must cover both fields as well as whatever
        // the caller reads from the record afterwards.
        const auto position = [&](std::size_t rowAt, std::size_t columnAt, std::size_t minimum) {
            if (length < minimum) {
                Refuse("a cell record cut short");
            }
            if (!open.empty()) {
                cellsAt[open.back()].push_back({U16(record, rowAt), U16(record, columnAt)});
            }
        };
        switch (type) {
            case 0x0809:  // BOF
                if (length < 4 || U16(record, 0) != 0x0600) {
                    Refuse("a substream of another format version");
                }
                if (start == 0) {
                    globalsOpen = true;
                } else {
                    open.push_back(bofs.size());
                    bofs.push_back(start);
                    cellsAt.emplace_back();
                    areas.push_back(0);
                    worksheets.push_back(U16(record, 2) == 0x0010);
                }
                break;
            case 0x000A:  // EOF: ends the innermost substream (a chart may sit inside a worksheet)
                // With no sheet open, the end belongs to the globals. Globals that lack their own
                // end stay open to the last: a following sheet's end closes only that sheet, and
                // the test after the loop refuses the file.
                if (!open.empty()) {
                    open.pop_back();
                } else {
                    globalsOpen = false;
                }
                break;
            case 0x002F:  // FILEPASS
                Refuse("the workbook is encrypted");
            case 0x0042:  // CODEPAGE
                if (length < 2 || !KnownCodePage(U16(record, 0))) {
                    Refuse("unknown code page");
                }
                break;
            case 0x0085:  // BOUNDSHEET
                if (length < 8) {
                    Refuse("sheet record cut short");
                }
                CheckString(record, 7, record[6], "sheet name");
                sheetStarts.push_back(U32(record, 0));
                sheetIsWorksheet.push_back(record[5] == 0);
                break;
            case 0x041E:  // FORMAT
                if (length < 5) {
                    Refuse("number format cut short");
                }
                CheckString(record, 4, U16(record, 2), "number format");
                break;
            case 0x0031:  // FONT
                if (length < 16) {
                    Refuse("font record cut short");
                }
                CheckString(record, 15, record[14], "font name");
                break;
            case 0x0204:  // LABEL
                // Must come before CheckString, because it ensures that the character count at
                // offset 6 can be read.
                position(0, 2, 9);
                CheckString(record, 8, U16(record, 6), "label");
                break;
            case 0x0207:  // STRING
                if (length < 3) {
                    Refuse("formula text cut short");
                }
                CheckString(record, 2, U16(record, 0), "formula text");
                break;
            case 0x00FD:  // LABELSST
                position(0, 2, 10);
                labelIndexes.push_back(U32(record, 6));
                break;
            case 0x00FC: {  // SST and its CONTINUE records
                if (sharedStrings) {
                    Refuse("a second shared string table");
                }
                std::vector<std::span<const std::uint8_t>> pieces{record};
                // The continuations are consumed here and offset moves past them, so the main loop
                // does not see them. CONTINUE records after other types fall through to the
                // default.
                while (offset + 4 <= data.size() && U16(data, offset) == 0x003C) {
                    const std::size_t more = U16(data, offset + 2);
                    if (more > kMaxRecord || offset + 4 + more > data.size()) {
                        Refuse("a record runs past the workbook stream");
                    }
                    pieces.push_back(data.subspan(offset + 4, more));
                    offset += 4 + more;
                }
                std::uint32_t unique = 0;
                CheckSharedStrings(pieces, unique);
                sharedStrings = unique;
                break;
            }
            case 0x0200:  // DIMENSION
                if (length < 14) {
                    Refuse("sheet area cut short");
                }
                // The upper row and column are one past the last used, so 65536 and 256 are still
                // allowed, and equal bounds mean an empty area.
                if (U32(record, 4) > 65536 || U16(record, 10) > 256 || U32(record, 0) > U32(record, 4) ||
                    U16(record, 8) > U16(record, 10)) {
                    Refuse("sheet area outside the format's limits");
                }
                if (!open.empty()) {
                    ++areas[open.back()];
                }
                break;
            case 0x0203:  // NUMBER
            case 0x027E:  // RK
                position(0, 2, type == 0x0203 ? 14 : 10);
                break;
            case 0x0205:  // BOOLERR
                position(0, 2, 8);
                break;
            case 0x0006:  // FORMULA
                position(0, 2, 20);
                break;
            case 0x0201:  // BLANK
                position(0, 2, 6);
                break;
            case 0x00BD:    // MULRK: row, first column, 6 bytes per cell, last column
            case 0x00BE: {  // MULBLANK: row, first column, 2 bytes per cell, last column
                const std::size_t each = type == 0x00BD ? 6 : 2;
                if (length < 6 + each) {
                    Refuse("a cell record cut short");
                }
                const std::int32_t first = U16(record, 2);
                const std::int32_t last = U16(record, length - 2);
                // The column range must account for every byte: a MULRK for columns 2 to 4 has 3 *
                // 6 + 6 = 24. The order test comes first, so the subtraction cannot go negative
                // before it is converted to an unsigned type.
                if (last < first || static_cast<std::size_t>(last - first + 1) * each + 6 != length) {
                    Refuse("a cell run that does not fit its record");
                }
                if (!open.empty()) {
                    for (std::int32_t column = first; column <= last; ++column) {
                        cellsAt[open.back()].push_back({U16(record, 0), column});
                    }
                }
                break;
            }
            default:
                break;
        }
    }
    // A substream left open runs into the next one, which FreeXL then reads as part of it and loses
    // memory over.
    if (globalsOpen || !open.empty()) {
        Refuse("a substream without its end record");
    }
    std::vector<std::size_t> sheetSubstreams;
    for (std::size_t sheet = 0; sheet < sheetStarts.size(); ++sheet) {
        // Only starts of BOF records that the walk itself came across count, so an offset into the
        // middle of a record is refused even if the bytes there look like a BOF.
        const auto found = std::find(bofs.begin(), bofs.end(), sheetStarts[sheet]);
        if (found == bofs.end()) {
            Refuse("a sheet that does not start where the workbook says");
        }
        sheetSubstreams.push_back(static_cast<std::size_t>(found - bofs.begin()));
        // FreeXL reads a sheet as a worksheet when the workbook calls it one, whatever its start says.
        if (sheetIsWorksheet[sheet]) {
            worksheets[sheetSubstreams.back()] = true;
        }
    }
    // A worksheet states its area exactly once; FreeXL loses memory over a sheet that does not.
    for (std::size_t substream = 0; substream < areas.size(); ++substream) {
        // Also applies to substreams that no sheet record names, if their own start calls them
        // worksheets.
        if (worksheets[substream] && areas[substream] != 1) {
            Refuse("a worksheet without exactly one area record");
        }
    }
    for (const auto index : labelIndexes) {
        // Indexes count from 0, so a table of 3 strings allows 0 to 2. Without a table every label
        // is refused.
        if (!sharedStrings || index >= *sharedStrings) {
            Refuse("a label names a shared string that is not there");
        }
    }
    std::vector<std::vector<Position>> sheets;
    for (const auto substream : sheetSubstreams) {
        // Copied, not moved: two sheet records may name the same substream, and both then get its
        // cells.
        auto cells = cellsAt[substream];
        // Sorted by row, then column. The order is also what lets std::unique, which compares only
        // neighbours, drop a cell that was recorded twice.
        std::sort(cells.begin(), cells.end());
        cells.erase(std::unique(cells.begin(), cells.end()), cells.end());
        sheets.push_back(std::move(cells));
    }
    return sheets;
}

// Trouble in the globals gives an empty result and discards sheets already read, while trouble in
// a single sheet affects only that sheet's list.
std::vector<std::vector<XlsRecordScanner::Cell>> XlsRecordScanner::Scan(std::span<const std::uint8_t> file) {
    CompoundFile compound(file);
    const auto stream = compound.WorkbookStream();
    if (!stream) {
        return {};
    }
    const std::span<const std::uint8_t> data(*stream);
    // The workbook globals: BOF of BIFF8 first, then the BOUNDSHEET records up to their EOF.
    if (data.size() < 8 || U16(data, 0) != 0x0809 || U16(data, 2) < 4 || U16(data, 4) != 0x0600) {
        return {};
    }
    std::vector<std::vector<Cell>> sheets;
    std::size_t offset = 0;
    while (offset + 4 <= data.size()) {
        const auto type = U16(data, offset);
        const auto length = U16(data, offset + 2);
        if (offset + 4 + length > data.size()) {
            return {};
        }
        if (type == 0x002F) {  // FILEPASS: encrypted
            return {};
        }
        if (type == 0x0085 && length >= 6 && data[offset + 4 + 5] == 0) {  // BOUNDSHEET of a worksheet
            // Adds a list even when the sheet yields no cells, so that the index stays the
            // worksheet's place in workbook order. The sheet is read by a jump to its own offset,
            // which leaves this walk where it was.
            sheets.push_back(ScanSheet(data, U32(data, offset + 4)));
        }
        offset += 4 + length;
        // Ends at the globals' own end record; the sheets behind it have been reached through
        // their offsets.
        if (type == 0x000A) {
            break;
        }
    }
    return sheets;
}

}  // namespace qzr::shared
