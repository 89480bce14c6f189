#include "shared/spreadsheet/ExcelWrapper.h"

#include <exception>
#include <istream>
#include <vector>

#include "base/Errors.h"
#include "core/text/Utf8.h"
#include "shared/spreadsheet/XlsReader.h"
#include "shared/spreadsheet/XlsxReader.h"

namespace qzr::shared::ExcelWrapper {

namespace {

constexpr std::size_t kMaxStreamBytes = 1u << 30;

std::vector<std::uint8_t> ReadAll(std::istream& stream) {
    std::vector<std::uint8_t> bytes;
    char buffer[1 << 16];
    while (stream) {
        stream.read(buffer, sizeof buffer);
        const auto n = static_cast<std::size_t>(stream.gcount());
        if (bytes.size() + n > kMaxStreamBytes) {
            throw base::FormatError("Workbook too large");
        }
        bytes.insert(bytes.end(), buffer, buffer + n);
    }
    if (stream.bad()) {
        throw base::IOError("Cannot read the workbook stream");
    }
    return bytes;
}

template <typename Read>
std::shared_ptr<ExcelElement> Opened(const char* failure, Read&& read) {
    try {
        return std::make_shared<ExcelElement>(read());
    } catch (const std::exception& cause) {
        // The cause is what tells the user what to mend in the workbook.
        std::throw_with_nested(base::IOError(std::string(failure) + ": " + cause.what()));
    }
}

}  // namespace

std::shared_ptr<ExcelElement> OpenXls(std::span<const std::uint8_t> bytes) {
    return Opened("Can't open XLS File", [&] { return XlsReader::Read(bytes); });
}

std::shared_ptr<ExcelElement> OpenXlsx(std::span<const std::uint8_t> bytes) {
    return Opened("Can't open XLSX File", [&] { return XlsxReader::Read(bytes); });
}

std::shared_ptr<ExcelElement> OpenAny(std::span<const std::uint8_t> bytes) {
    const bool zip = bytes.size() >= 2 && bytes[0] == 'P' && bytes[1] == 'K';
    return zip ? OpenXlsx(bytes) : OpenXls(bytes);
}

std::shared_ptr<ExcelElement> Open(std::istream& stream) {
    return Opened("Can't open XLS File", [&] {
        const auto bytes = ReadAll(stream);
        return XlsReader::Read(bytes);
    });
}

std::shared_ptr<ExcelElement> OpenXlsx(std::istream& stream) {
    return Opened("Can't open XLSX File", [&] {
        const auto bytes = ReadAll(stream);
        return XlsxReader::Read(bytes);
    });
}

std::shared_ptr<ExcelElement> Open(std::istream& stream, std::string_view fileNameOrPath) {
    const bool xlsx = fileNameOrPath.size() >= 5 &&
                      core::Utf8::EqualsIgnoreCase(fileNameOrPath.substr(fileNameOrPath.size() - 5), ".xlsx");
    return xlsx ? OpenXlsx(stream) : Open(stream);
}

std::shared_ptr<ExcelElement> CreateNew() {
    return std::make_shared<ExcelElement>();
}

}  // namespace qzr::shared::ExcelWrapper
