#pragma once

// The program's own localisation data, compiled in from Terms.txt: the languages it is translated to
// and the text of every term in each of them.

#include <cstddef>
#include <span>

namespace qzr::shell {

struct CatalogueLanguage {
    const char* Name;
    const char* Code;
};

struct CatalogueTerm {
    const char* Key;
    // One text per language of CatalogueLanguages(), in that order; "" where a translation is missing.
    std::span<const char* const> Texts;
};

std::span<const CatalogueLanguage> CatalogueLanguages();
std::size_t CatalogueTermCount();
CatalogueTerm CatalogueTermAt(std::size_t index);

}  // namespace qzr::shell
