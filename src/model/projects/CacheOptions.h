#pragma once

namespace qzr::model::projects {

// The optional parts of a saved copy of a web package.
struct CacheOptions {
    // P&ID, drawing and document mappings with their sheets, drawings and documents, the P&ID attribute
    // files and the drawing templates.
    bool Drawings = false;
    // The package's additional objects with their material files.
    bool AdditionalObjects = false;
    // The files of the sketch item catalogues.
    bool CatalogueItems = false;

    static CacheOptions All() { return {true, true, true}; }
};

}  // namespace qzr::model::projects
