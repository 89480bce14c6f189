#pragma once

#include <memory>
#include <string_view>

#include "model/schema/ModelInfo.h"

namespace qzr::model {

// Reads one object record of the octree file (the bytes of a top-level object field) into a record it
// keeps: the object and its part records are reused from one object to the next, so that reading a
// file of millions of objects allocates for its first few only. A malformed record is a
// base::FormatError or a protozero::exception, as the whole file's reader reports it.
class ModelObjectReader {
public:
    ModelObjectReader();
    ~ModelObjectReader();
    ModelObjectReader(const ModelObjectReader&) = delete;
    ModelObjectReader& operator=(const ModelObjectReader&) = delete;

    // The object of these bytes, valid until the next Read.
    const SerializationModel::ObjectInfo& Read(std::string_view bytes);

private:
    struct Records;
    std::unique_ptr<Records> _records;
    SerializationModel::ObjectInfo _object;
};

}  // namespace qzr::model
