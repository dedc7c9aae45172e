#pragma once

#include <stdexcept>

// Raised when the data folder refuses a write (read-only, full disk). What the user is told then
// is that the disk could not be written, not that the configuration is wrong: no setting of
// theirs can mend it. The text names the path.
class StorageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
