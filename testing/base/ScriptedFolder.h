#pragma once

// A temporary folder that a test suite fills once by running a script (openpyxl writing workbooks, say)
// and removes at its end.

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "testing/base/RunCommand.h"

namespace qzr::testing {

class ScriptedFolder {
public:
    // The folder is named after the prefix and the process, so parallel runs do not meet.
    explicit ScriptedFolder(const std::string& prefix)
        : _dir(std::filesystem::temp_directory_path() / (prefix + std::to_string(::getpid()))) {}

    // Writes the script as make.py in the folder and runs the command there; the command gets the
    // folder's path.
    void Make(const std::string& script, const std::string& command) {
        std::filesystem::create_directories(_dir);
        std::ofstream(_dir / "make.py") << script;
        _output = RunCommand("cd '" + _dir.string() + "' && " + command, _status);
    }
    void Remove() const { std::filesystem::remove_all(_dir); }

    const std::filesystem::path& Dir() const { return _dir; }
    bool Made() const { return _status == 0; }
    // What the command wrote, for the message of a suite whose folder was not made.
    const std::string& Output() const { return _output; }

private:
    std::filesystem::path _dir;
    std::string _output;
    int _status = -1;
};

}  // namespace qzr::testing
