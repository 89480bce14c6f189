/*
 * Runs the address check against a real folder tree in the temporary directory and against made-up
 * web addresses. One table holds address, model and expected outcome, where the outcome is either
 * the returned address or the full error text. The tree is built first because local cases need
 * existing files and links; the web cases touch neither disk nor network.
 */
#include "api/controller/LoadAddress.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace qzr::api {
namespace {

namespace fs = std::filesystem;

// Folds both results into one string, so accepted and refused addresses share a table column and
// the wording of each error is compared too.
std::string Outcome(std::string_view address, std::string_view model) {
    try {
        return LoadAddress::Check(address, model);
    } catch (const std::exception& error) {
        return error.what();
    }
}

TEST(LoadAddressTest, LocalFilesStayInsideTheModelsFolderWithEveryLinkFollowed) {
    // The process id keeps test processes running at the same time out of each other's folders.
    // Ids are reused, so leftovers under the same name are removed before building.
    const fs::path root = fs::temp_directory_path() / ("qzr-load-address-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "plant" / "Data");
    fs::create_directories(root / "elsewhere");
    std::ofstream(root / "plant" / "Data" / "view.json") << "{}";
    std::ofstream(root / "elsewhere" / "secret.json") << "{}";
    // Two links with opposite results: "out" sits in the model's folder but leads to its sibling,
    // so "out/secret.json" must be refused, while "inner.json" leads to a file within the folder
    // and must come back as that file's path.
    fs::create_symlink(root / "elsewhere", root / "plant" / "out");
    fs::create_symlink(root / "plant" / "Data" / "view.json", root / "plant" / "inner.json");
    const std::string plant = (root / "plant").string();
    // Canonical because the check returns the resolved path; the temporary directory may itself be
    // reached through a link, and a plain joined path would then differ.
    const std::string inside = fs::canonical(root / "plant" / "Data" / "view.json").string();
    // Starts with the quote that closes the address, so each case adds only the opening words and
    // its own address.
    const std::string leaves = "' cannot be loaded: it leaves the model's folder";
    struct Case {
        std::string Address;
        std::string Model;
        std::string Outcome;
    };
    const std::vector<Case> cases{
        {"Data/view.json", plant, inside},
        {"  Data/./view.json ", plant + "/", inside},
        {inside, plant, inside},
        {"file://" + inside, "file://" + plant, inside},
        {"inner.json", plant, inside},
        {"../elsewhere/secret.json", plant, "The address '../elsewhere/secret.json" + leaves},
        {"Data/../../elsewhere/secret.json", plant, "The address 'Data/../../elsewhere/secret.json" + leaves},
        {"out/secret.json", plant, "The address 'out/secret.json" + leaves},
        {(root / "elsewhere" / "secret.json").string(), plant,
         "The address '" + (root / "elsewhere" / "secret.json").string() + leaves},
        {"Data/none.json", plant, "The address 'Data/none.json' cannot be loaded: the file cannot be found"},
        {"https://plants.example/a/Data/view.json", plant,
         "The address 'https://plants.example/a/Data/view.json' cannot be loaded: it is not on the model's "
         "server"},
        {"ftp://plants.example/x", plant,
         "The address 'ftp://plants.example/x' cannot be loaded: only files and web addresses are read"},
        {"Data/view.json", "", "The address 'Data/view.json' cannot be loaded: no model is loaded"},
        {"", plant, "No address is given"},
        // A model on a web server: its own server only, and names inside its address.
        {"https://PLANTS.example/b/x.json", "https://plants.example/a", "https://PLANTS.example/b/x.json"},
        {"Data/view.json", "https://plants.example/a", "https://plants.example/a/Data/view.json"},
        {"https://plants.example.evil.net/x.json", "https://plants.example/a",
         "The address 'https://plants.example.evil.net/x.json' cannot be loaded: it is not on the model's "
         "server"},
        {"http://plants.example/x.json", "https://plants.example/a",
         "The address 'http://plants.example/x.json' cannot be loaded: it is not on the model's server"},
        {"https://plants.example:8443/x.json", "https://plants.example/a",
         "The address 'https://plants.example:8443/x.json' cannot be loaded: it is not on the model's "
         "server"},
        {"../b/x.json", "https://plants.example/a",
         "The address '../b/x.json' cannot be loaded: it leaves the model's folder"},
        {inside, "https://plants.example/a",
         "The address '" + inside + "' cannot be loaded: it is not on the model's server"},
    };
    // An expectation does not stop the test, so the remaining cases still run after a mismatch and
    // the cleanup below is reached.
    for (const Case& c : cases) {
        EXPECT_EQ(Outcome(c.Address, c.Model), c.Outcome) << c.Address << " in " << c.Model;
    }
    // Links are removed as links, without following them.
    fs::remove_all(root);
}

}  // namespace
}  // namespace qzr::api
