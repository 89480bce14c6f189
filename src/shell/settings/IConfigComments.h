#pragma once

// What the settings need of the comments: a configuration file's comments are handed to the comment
// service when the file is loaded, and the comments the user keeps are written back when a
// configuration is saved. The comment service registers itself under this interface; without one the
// records stay in the configuration in force.

#include <vector>

#include "shell/settings/ConfigRecords.h"

namespace qzr::shell::settings {

class IConfigComments {
public:
    virtual ~IConfigComments() = default;
    // Removes every comment, asking nobody.
    virtual void ResetConfigComments() = 0;
    // Takes over one comment of a configuration file.
    virtual void Load(const CommentModel& comment) = 0;
    // The records of the comments whose keeping is asked for, in the service's order.
    virtual std::vector<CommentModel> SavedComments() const = 0;
};

}  // namespace qzr::shell::settings
