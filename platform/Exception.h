#pragma once

#include <stdexcept>
#include <string>

// The plain failure of a routine that cannot do its job. Messages are short and lower case;
// the application object appends the full stop when it shows one.
class Exception : public std::runtime_error {
public:
    explicit Exception(const std::string& message) : std::runtime_error(message) {}
    /// The message as given.
    std::string Message() const { return what(); }
};

// A file could not be created or replaced; the old file is left as it was.
class EFCreateError : public Exception {
public:
    explicit EFCreateError(const std::string& fileName);
};

// The same, for a new file whose name something else holds already (another program's file,
// a folder, a link): the next free name may still take it.
class ENameTaken : public EFCreateError {
public:
    explicit ENameTaken(const std::string& fileName) : EFCreateError(fileName) {}
};

// A file exists but could not be opened for reading.
class EFOpenError : public Exception {
public:
    explicit EFOpenError(const std::string& fileName);
};

// Reading an opened file failed part way.
class EReadError : public Exception {
public:
    EReadError();
};

// Writing fell short (a full disk, a failing flush); the old file is left as it was.
class EWriteError : public Exception {
public:
    EWriteError();
};

// A write failed and no rescue place took the pages either, while the window that holds them
// stays open; the message gives the failure and says that closing again after space has been
// freed writes them.
class ENowhereWritten : public Exception {
public:
    explicit ENowhereWritten(const std::string& failure);
};

// The same, as the process ends without a window to keep the pages in: they are lost.
class EPagesLost : public Exception {
public:
    explicit EPagesLost(const std::string& failure);
};

// A write failed, and what it was to write went to a rescue file instead; the message gives
// the failure and the rescue file's name.
class ERescued : public Exception {
public:
    ERescued(const std::string& failure, const std::string& rescueName);
};
