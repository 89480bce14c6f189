#pragma once

// Where the file loading commands may read from. An address comes from another program and is checked
// before anything is fetched: a local file must lie inside the loaded model's folder once every link on
// its way is followed, and a web address must be on the model's own server (scheme, host and port), so
// that the credentials the downloader adds for it never go elsewhere.

#include <string>
#include <string_view>

namespace qzr::api {

class LoadAddress {
public:
    // The address to fetch: the file's real path, or the web address as given. `modelPath` is the loaded
    // model's folder or address; a relative name is taken inside it. Throws a runtime error that names the
    // address and the cause when it may not be read.
    static std::string Check(std::string_view address, std::string_view modelPath);
};

}  // namespace qzr::api
