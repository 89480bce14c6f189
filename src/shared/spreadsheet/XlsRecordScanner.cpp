#include "shared/spreadsheet/XlsRecordScanner.h"

#include <cstring>
#include <optional>
#include <string>

#include "core/text/Utf8.h"

namespace qzr::shared {

namespace {

constexpr std::uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr std::uint32_t kFreeSector = 0xFFFFFFFF;

std::uint16_t U16(std::span<const std::uint8_t> d, std::size_t at) {
    return static_cast<std::uint16_t>(d[at] | (d[at + 1] << 8));
}

std::uint32_t U32(std::span<const std::uint8_t> d, std::size_t at) {
    return static_cast<std::uint32_t>(d[at]) | (static_cast<std::uint32_t>(d[at + 1]) << 8) |
           (static_cast<std::uint32_t>(d[at + 2]) << 16) | (static_cast<std::uint32_t>(d[at + 3]) << 24);
}

// The compound file around the workbook stream.
class CompoundFile {
public:
    explicit CompoundFile(std::span<const std::uint8_t> data) : _data(data) {}

    std::optional<std::vector<std::uint8_t>> WorkbookStream() {
        static constexpr std::uint8_t kSignature[] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
        if (_data.size() < 512 || std::memcmp(_data.data(), kSignature, 8) != 0) {
            return std::nullopt;
        }
        const auto shift = U16(_data, 0x1E);
        const auto miniShift = U16(_data, 0x20);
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
                if (type != 5) {
                    return std::nullopt;
                }
                miniStream = Chain(start, _fat);
                continue;
            }
            if (type != 2 || nameBytes < 2 || nameBytes > 64) {
                continue;
            }
            std::u16string name;
            for (std::size_t i = 0; i + 2 < nameBytes; i += 2) {
                name += static_cast<char16_t>(U16(e, i));
            }
            const auto text = core::Utf8::FromUtf16(name);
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
            stream->resize(size);
            return stream;
        }
        return std::nullopt;
    }

private:
    std::optional<std::span<const std::uint8_t>> Sector(std::uint32_t sector) const {
        const std::size_t offset = (static_cast<std::size_t>(sector) + 1) * _sectorSize;
        if (offset + _sectorSize > _data.size() || offset < _sectorSize) {
            return std::nullopt;
        }
        return _data.subspan(offset, _sectorSize);
    }

    bool ReadFat() {
        const std::uint32_t fatSectors = U32(_data, 0x2C);
        std::vector<std::uint32_t> fatList;
        for (std::uint32_t i = 0; i < 109 && fatList.size() < fatSectors; ++i) {
            fatList.push_back(U32(_data, 0x4C + 4 * i));
        }
        std::uint32_t difat = U32(_data, 0x44);
        const std::size_t perSector = _sectorSize / 4;
        std::size_t guard = _data.size() / _sectorSize + 1;
        while (fatList.size() < fatSectors && difat != kEndOfChain && difat != kFreeSector && guard-- > 0) {
            const auto sector = Sector(difat);
            if (!sector) {
                return false;
            }
            for (std::size_t i = 0; i + 1 < perSector && fatList.size() < fatSectors; ++i) {
                fatList.push_back(U32(*sector, 4 * i));
            }
            difat = U32(*sector, 4 * (perSector - 1));
        }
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
    std::size_t _sectorSize = 512;
    std::vector<std::uint32_t> _fat;
};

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
    if (data.size() < 3) {
        return {};
    }
    const std::size_t count = U16(data, 0);
    const bool wide = (data[2] & 1) != 0;
    std::u16string text;
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t at = 3 + (wide ? 2 * i : i);
        if (at + (wide ? 2 : 1) > data.size()) {
            break;
        }
        text += wide ? static_cast<char16_t>(U16(data, at)) : static_cast<char16_t>(data[at]);
    }
    return core::Utf8::FromUtf16(text);
}

std::vector<XlsRecordScanner::Cell> ScanSheet(std::span<const std::uint8_t> stream, std::size_t offset) {
    std::vector<XlsRecordScanner::Cell> cells;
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
            if (data[7] == 0) {
                cells.push_back({row, column, value != 0});
            } else {
                cells.push_back({row, column, ErrorText(value)});
            }
        } else if (type == 0x0006 && length >= 20) {  // FORMULA with its stored result
            const std::int32_t row = U16(data, 0);
            const std::int32_t column = U16(data, 2);
            const auto result = data.subspan(6, 8);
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
                std::memcpy(&number, result.data(), sizeof number);
                cells.push_back({row, column, number});
            }
        }
    }
    return cells;
}

}  // namespace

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
            sheets.push_back(ScanSheet(data, U32(data, offset + 4)));
        }
        offset += 4 + length;
        if (type == 0x000A) {
            break;
        }
    }
    return sheets;
}

}  // namespace qzr::shared
