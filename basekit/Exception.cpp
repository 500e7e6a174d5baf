/*
 * Builds the exception types and the handler that reports exceptions escaping a thread. The base
 * class holds plain pointers to its texts, while the system and standard wrappers own a string and
 * answer it through the virtual getMessage. The base therefore gets a null message from them, and
 * each copy refers to its own string.
 */
#include "basekit/Exception.h"

#include "basekit/DebugOutput.h"
#include "basekit/thread/Thread.h"
#include "platform/sys/SystemError.h"

namespace {
// Keeps null away from the "%s" formats and from std::string, neither of which accepts it.
const char* orEmpty(const char* text) { return text ? text : ""; }

// Static storage, so the handler pointer below owns nothing and must not be deleted.
DefaultUncaughtExceptionHandler defaultHandler;
IUncaughtExceptionHandler* processHandler = &defaultHandler;
} // namespace

// The pointers are stored without copying the characters, so each text must outlive the exception
// and its copies.
Exception::Exception(const char* className, const char* file, int32_t line, const char* function, int32_t code,
                     const char* message, const char* extra)
    : _className(orEmpty(className)), _file(orEmpty(file)), _line(line), _function(orEmpty(function)), _code(code),
      _message(orEmpty(message)), _extra(orEmpty(extra)) {}

void Exception::toString(IFormatable& out) const {
    // Message and extra come through virtual calls, so a derived class's own text appears here.
    out.format("%s: %s\tat %s(%s:%d)\tat Ext: %s", getClassName(), getMessage(), getFunction(), getFile(),
               getLine(), getExtra());
}

SystemException::SystemException(const char* className, const char* file, int32_t line, const char* function)
    : SystemException(className, file, line, function, platform::sys::lastSystemError()) {}

SystemException::SystemException(const char* className, const char* file, int32_t line, const char* function,
                                 int32_t code)
    : Exception(className, file, line, function, code, nullptr, nullptr),
      _systemText(platform::sys::systemErrorText(code)) {}

// The text is looked up again from the code, so the copy shares no storage with the other
// exception.
SystemException::SystemException(const SystemException& other)
    : Exception(other.getClassName(), other.getFile(), other.getLine(), other.getFunction(), other.getCode(),
                nullptr, nullptr),
      _systemText(platform::sys::systemErrorText(other.getCode())) {}

SystemException& SystemException::operator=(const SystemException& other) {
    if (this != &other) {
        // Assigns the base from a temporary with no message, which leaves the base without a
        // pointer into either object's string.
        Exception::operator=(Exception(other.getClassName(), other.getFile(), other.getLine(), other.getFunction(),
                                       other.getCode(), nullptr, nullptr));
        _systemText = platform::sys::systemErrorText(other.getCode());
    }
    return *this;
}

// The text of what() is copied because the wrapped exception may be destroyed before this one.
// File, line and function are placeholders, as a standard exception does not carry its throw site.
StandardException::StandardException(const std::exception& wrapped)
    : Exception("StandardException", "unknown_file", 0, "unknown_function", 0, nullptr, nullptr),
      _description(orEmpty(wrapped.what())) {}

StandardException::StandardException(const StandardException& other)
    : Exception(other), _description(other._description) {}

// Self-assignment needs no check: the base copies pointers and std::string handles it.
StandardException& StandardException::operator=(const StandardException& other) {
    Exception::operator=(other);
    _description = other._description;
    return *this;
}

// Leaves out the site, which holds only placeholders.
void StandardException::toString(IFormatable& out) const { out.format("%s: %s", getClassName(), getMessage()); }

UnknownException::UnknownException()
    : Exception("UnknownException", "unknown_file", 0, "unknown_function", 0, "unknown_message", nullptr) {}

void UnknownException::toString(IFormatable& out) const { out.format("%s", getClassName()); }

// Formats the fields itself instead of calling toString, so extra is left out. The report passes
// through debugPrint and is cut at its line limit.
void DefaultUncaughtExceptionHandler::uncaughtException(Thread& thread, Exception& exception) {
    debugPrint("Exception in thread \"%s\"(ID=%u) %s: %s\tat %s(%s:%d)\n", thread.getName(), thread.getId(),
               exception.getClassName(), exception.getMessage(), exception.getFunction(), exception.getFile(),
               exception.getLine());
}

IUncaughtExceptionHandler& uncaughtExceptionHandler() { return *processHandler; }
