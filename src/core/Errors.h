#pragma once
// Failures are reported as exceptions whose message is the text the user sees.

#include <stdexcept>

namespace kibu {

// A text that is not an integer, or three integers that are no date.
class ConvertError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Fewer bytes in the file than a read asks for.
class StreamError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The file cannot be opened for reading.
class FileOpenError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A file cannot be written; the message is the reason, in the system's words.
class FileWriteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace kibu
