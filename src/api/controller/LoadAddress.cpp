/*
 * Decides whether an address may be loaded for the current model and returns the exact string to
 * fetch. A web address is compared with the model's server, a plain name under a web model is
 * appended to the model's address, and what remains is resolved on disk and tested for lying in
 * the model's folder. Refusals leave as runtime errors, and no state is kept between calls.
 */
#include "api/controller/LoadAddress.h"

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <system_error>

#include "base/Ascii.h"
#include "shared/uri/Uri.h"

namespace qzr::api {

namespace {

namespace fs = std::filesystem;

bool IsWeb(const shared::Uri& uri) {
    return uri.Scheme() == "http" || uri.Scheme() == "https";
}

// A bare path ("/a/b", "a/b", "C:\a") is no address: only names with a scheme of two letters or more are.
std::optional<shared::Uri> AsAddress(std::string_view text) {
    const std::size_t colon = text.find(':');
    // The test for npos is needed because npos is the largest value and would pass the length
    // test.
    if (colon == std::string_view::npos || colon < 2) {
        return std::nullopt;
    }
    return shared::Uri::TryParse(text);
}

[[noreturn]] void Refuse(std::string_view address, std::string_view cause) {
    throw std::runtime_error("The address '" + std::string(address) +
                             "' cannot be loaded: " + std::string(cause));
}

// `path` with every link followed; none when it does not exist.
std::optional<fs::path> Real(const fs::path& path) {
    std::error_code error;
    fs::path real = fs::canonical(path, error);
    if (error) {
        return std::nullopt;
    }
    return real;
}

// Compares whole path components, so "/m/plant2/x" is not inside "/m/plant", which a plain prefix
// test would accept. Both paths must already be canonical, since ".." gets no special meaning
// here. The folder itself counts as inside.
bool IsInside(const fs::path& path, const fs::path& folder) {
    auto inner = path.begin();
    for (auto outer = folder.begin(); outer != folder.end(); ++outer, ++inner) {
        if (outer->empty()) {
            continue;  // the trailing separator of a folder
        }
        if (inner == path.end() || *inner != *outer) {
            return false;
        }
    }
    return true;
}

}  // namespace

std::string LoadAddress::Check(std::string_view given, std::string_view modelPath) {
    const std::string_view address = base::Ascii::Trim(given);
    if (address.empty()) {
        throw std::runtime_error("No address is given");
    }
    const std::string_view modelText = base::Ascii::Trim(modelPath);
    if (modelText.empty()) {
        Refuse(address, "no model is loaded");
    }
    const std::optional<shared::Uri> model = AsAddress(modelText);
    const bool modelOnWeb = model && IsWeb(*model);
    const std::optional<shared::Uri> uri = AsAddress(address);
    if (uri && IsWeb(*uri)) {
        // `modelOnWeb` comes first because `model` may be empty and is dereferenced after it.
        if (!modelOnWeb || !base::Ascii::EqualsIgnoreCase(uri->Scheme(), model->Scheme()) ||
            !base::Ascii::EqualsIgnoreCase(uri->Host(), model->Host()) || uri->Port() != model->Port()) {
            Refuse(address, "it is not on the model's server");
        }
        return std::string(address);
    }
    if (uri && !uri->IsFile()) {
        Refuse(address, "only files and web addresses are read");
    }
    if (modelOnWeb) {
        if (uri || fs::path(std::string(address)).is_absolute()) {
            Refuse(address, "it is not on the model's server");
        }
        // A name inside the model's address.
        const std::string name(address.substr(0, address.find_first_of("?#")));
        // `name` ends before "?" or "#", so dots in a query do not count. A piece must be exactly
        // ".." to be refused; "a..b" passes.
        for (const auto& piece : fs::path(name)) {
            if (piece == "..") {
                Refuse(address, "it leaves the model's folder");
            }
        }
        std::string base = model->AbsoluteUri();
        base = base.substr(0, base.find_first_of("?#"));
        if (!base.ends_with('/')) {
            base += '/';
        }
        return base + std::string(address);
    }
    if (uri && uri->IsUnc()) {
        Refuse(address, "network shares are not read");
    }
    const fs::path folderGiven(model && model->IsFile() ? model->LocalPath() : std::string(modelText));
    const std::optional<fs::path> folder = Real(folderGiven);
    if (!folder) {
        Refuse(address, "the model's folder cannot be found");
    }
    fs::path path(uri ? uri->LocalPath() : std::string(address));
    if (path.is_relative()) {
        path = *folder / path;
    }
    // Resolving needs an existing file, so a missing one is reported here, before the folder test.
    const std::optional<fs::path> real = Real(path);
    if (!real) {
        Refuse(address, "the file cannot be found");
    }
    if (!IsInside(*real, *folder)) {
        Refuse(address, "it leaves the model's folder");
    }
    return real->string();
}

}  // namespace qzr::api
