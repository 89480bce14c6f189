/*
 * Describes the two mapping files to the wire parser and reads them from memory or from a stream.
 * Both ways fill the same flat lists through the field tables, and Indexed then sorts the one list
 * that lookups need before the file is returned.
 */
#include "model/files/DrawingMappingFiles.h"

#include <string>
#include <tuple>

#include "model/files/WireStreamCursor.h"
#include "model/schema/DocumentFieldsImpl.h"
#include "model/schema/WireFormat.h"

namespace qzr::model::wire {

// Has to be declared before the parser is first instantiated for this type. PairMap fills the list
// through the key_type, mapped_type, contains and insert of GuidLinkList.
template <>
struct MessageTable<DrawingMappingFile> {
    using T = DrawingMappingFile;
    static inline const auto Fields =
        std::tuple{RepeatedShared<SerializationModel::DrawingElement>(1, &T::Drawings),
                   PairMap<Guid, Int32>(2, &T::Mapping)};
};

template <>
struct MessageTable<SorviPidMappingFile> {
    using T = SorviPidMappingFile;
    // The numbers are the fields on the wire; 2 and 3 are both keyed by GUID but differ in their
    // values.
    static inline const auto Fields =
        std::tuple{RepeatedShared<SerializationModel::DrawingElement>(1, &T::Drawings),
                   PairMap<Guid, Int32>(2, &T::PidElementToDrawingIndex),
                   PairMap<Guid, Guid>(3, &T::ThreeDElementToPidElement)};
};

}  // namespace qzr::model::wire

namespace qzr::model {

namespace detail {
// Defined here so that the header's template needs no wire header.
void FailKeyListedTwice(std::uint32_t field) {
    wire::Fail("Map of field " + std::to_string(field) + " holds a key twice");
}
}  // namespace detail

namespace {
template <class File>
File ParsePlain(std::span<const std::uint8_t> plain) {
    // Views the caller's bytes without copying them, so they must last for the call.
    return wire::ParseRoot<File>(std::string_view(reinterpret_cast<const char*>(plain.data()), plain.size()));
}

template <class File, class Value>
File Indexed(File file, GuidLinkList<Value> File::*objects, std::uint32_t field) {
    // Throws on a repeated object, so the caller gets no file at all. Keys read as C, A, B give
    // the sorted positions 1, 2, 0.
    IndexMappingList(file.*objects, field);
    return file;
}
}  // namespace

DrawingMappingFile ReadDrawingMappingFile(std::span<const std::uint8_t> plain) {
    return Indexed(ParsePlain<DrawingMappingFile>(plain), &DrawingMappingFile::Mapping, 2);
}

DrawingMappingFile ReadDrawingMappingFile(shared::Stream& plain, std::string_view fileName) {
    return Indexed(ParseRootFields<DrawingMappingFile>(plain, fileName), &DrawingMappingFile::Mapping, 2);
}

SorviPidMappingFile ReadSorviPidMappingFile(std::span<const std::uint8_t> plain) {
    // The 3 only names the field in the error message and has to agree with the table above.
    return Indexed(ParsePlain<SorviPidMappingFile>(plain), &SorviPidMappingFile::ThreeDElementToPidElement,
                   3);
}

SorviPidMappingFile ReadSorviPidMappingFile(shared::Stream& plain, std::string_view fileName) {
    return Indexed(ParseRootFields<SorviPidMappingFile>(plain, fileName),
                   &SorviPidMappingFile::ThreeDElementToPidElement, 3);
}

}  // namespace qzr::model
