#pragma once

#include "testing/model/PackageWriter.h"
#include "testing/sample/SampleObjects.h"
#include "testing/sample/SampleSheets.h"

namespace qzr::testing {

// The attribute files in the current string format. Names and texts that several objects share live in
// the global string store; a text only one object has goes into the local store of the file that needs
// it, and hierarchy paths are written out in the lookup groups, so that the files use all three forms a
// reader must resolve. The objects are read one at a time; what is held for the whole plant is a few
// numbers an object and the texts the files number. The sheets' elements follow the objects in the GUID
// store and have an attribute set file of their own.
void WriteSampleAttributeFiles(const SampleObjectSource& objects,
                               const std::vector<SamplePidElement>& elements, const PackageWriter& writer);

}  // namespace qzr::testing
