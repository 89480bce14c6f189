#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "model/elements/ElementStorage.h"
#include "model/files/OctreeRepository.h"
#include "model/files/ZipUtils.h"
#include "shared/io/Stream.h"

namespace qzr::testing {

// The package the writer program makes for one test process, and its files by the addresses the path
// provider gives. The attribute readers' headers declare the attribute source enumeration a second time,
// so their tests cannot include the path provider: this file hands them its addresses as plain text.
class SamplePackageFiles {
public:
    // Runs the writer program into a fresh temporary folder on first use; the folder goes at exit.
    static const std::filesystem::path& Root();
    // Runs the writer program into a folder of the caller's, with `options` before the folder; false when
    // the program failed.
    static bool RunWriter(const std::filesystem::path& folder, const std::string& options = {});
    // Runs the writer program with these arguments, its output discarded; its exit status.
    static int RunWriterStatus(const std::string& arguments);
    static std::filesystem::path TempFolder(const std::string& name);
    // Every file below the folder by its path relative to it ("Data/octree.bytes").
    static std::map<std::string, std::vector<std::uint8_t>> ReadTree(const std::filesystem::path& root);

    // A local package address ("file://" and a path) of the package.
    static std::vector<std::uint8_t> Read(const std::string& url);
    static std::shared_ptr<shared::Stream> Open(const std::string& url);
    static std::vector<std::uint8_t> Unzipped(const std::string& url);
    template <class T>
    static T Extract(const std::string& url) {
        return model::ZipUtils::Extract<T>(Open(url));
    }

    // The octree file read as the start-up does, with the package's project info; returns the 3D element
    // storage it builds.
    static std::shared_ptr<model::elements::ElementStorage> LoadOctree(model::OctreeRepository& repository);

    static std::string ProjectInfoUrl();
    static std::string OctreeUrl();
    static std::string ObjectGuidStoreUrl();
    static std::string AttributeStringStoreUrl();
    static std::string AttributeKeysUrl();
    static std::string AttributeLookupGroupMappingUrl();
    static std::string AttributeLookupGroupUrl(std::int32_t index);
    static std::string AttributeSetMappingUrl();
    static std::string AttributeSetUrl(std::int32_t index);
};

}  // namespace qzr::testing
