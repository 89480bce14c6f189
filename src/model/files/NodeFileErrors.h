#pragma once

// What the node file jobs (meshes, procedural shapes) share: a damaged node file is named in its error.

#include <string>

#include "base/Errors.h"

namespace qzr::model {

// Runs `decode`, the reading of one node file; a format or reading error it raises comes out as a
// FormatError "The node file <fileName> is damaged: <cause>".
template <class Decode>
void DecodeNodeFile(const std::string& fileName, const Decode& decode) {
    try {
        decode();
    } catch (const base::FormatError& error) {
        throw base::FormatError("The node file " + fileName + " is damaged: " + error.what());
    } catch (const base::IOError& error) {
        throw base::FormatError("The node file " + fileName + " is damaged: " + error.what());
    }
}

}  // namespace qzr::model
