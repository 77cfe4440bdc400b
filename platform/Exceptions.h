#pragma once
// The framework's exceptions. Program code raises and catches these; the
// application's dispatch turns an uncaught one into UnhandledException.
#include <stdexcept>
#include <string>
#include <utility>

namespace platform {

// Each class's DefaultMessage is its text when raised without one; the
// unhandled-exception alert tells these apart from the program's own texts.
class RuntimeException : public std::runtime_error {
public:
    static constexpr const char* DefaultMessage = "A runtime error occurred.";
    explicit RuntimeException(const std::string& message = DefaultMessage) : std::runtime_error(message) {}
};

// Raised where a nil object is used.
class NilObjectException : public RuntimeException {
public:
    static constexpr const char* DefaultMessage = "A nil object was used.";
    explicit NilObjectException(const std::string& message = DefaultMessage) : RuntimeException(message) {}
};

// Raised where a value is not of the expected kind.
class TypeMismatchException : public RuntimeException {
public:
    static constexpr const char* DefaultMessage = "A value had the wrong type.";
    explicit TypeMismatchException(const std::string& message = DefaultMessage) : RuntimeException(message) {}
};

// Raised for an index outside an array or a list.
class OutOfBoundsException : public RuntimeException {
public:
    static constexpr const char* DefaultMessage = "An index was out of bounds.";
    explicit OutOfBoundsException(const std::string& message = DefaultMessage) : RuntimeException(message) {}
};

// Raised by file and stream operations that fail.
class IOException : public RuntimeException {
public:
    static constexpr const char* DefaultMessage = "A file operation failed.";
    explicit IOException(const std::string& message = DefaultMessage) : RuntimeException(message) {}
};

// The one exception for a change that could not be saved: the document
// store raises it when inserting, changing or committing a record fails (or
// the row to change is gone). The message is SQLite's own ("database is
// locked", "disk I/O error"); Code() is SQLite's result code, or 0 when the
// failure came from no SQLite call. The unhandled-exception alert words it
// for the user ("The change could not be saved." and the reason).
//
// A store that knows the file raises it with the file's path (Document) and
// what befell it in plain words (Cause), said of the file after its name:
// "could not be opened: permission was denied". The alert then names the
// file and gives that cause in place of SQLite's message.
class DatabaseException : public RuntimeException {
public:
    static constexpr const char* DefaultMessage = "A database operation failed.";
    explicit DatabaseException(const std::string& message = DefaultMessage, int code = 0)
        : RuntimeException(message), mCode(code) {}
    DatabaseException(const std::string& message, int code, std::string document, std::string cause)
        : RuntimeException(message), mCode(code), mDocument(std::move(document)), mCause(std::move(cause)) {}
    int Code() const { return mCode; }
    const std::string& Document() const { return mDocument; }
    const std::string& Cause() const { return mCause; }

private:
    int mCode;
    std::string mDocument;
    std::string mCause;
};

}  // namespace platform
