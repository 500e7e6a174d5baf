#pragma once

#include <cstdint>
#include <exception>
#include <string>

#include "basekit/IStringConvertable.h"

class Thread;

// The throw site of an exception: its class name as text, then file, line and function signature.
#define EXCEPTION_SITE(className) #className, __FILE__, __LINE__, __PRETTY_FUNCTION__

// Base of every failure the suite reports. It keeps the texts it is given (literals or texts the
// exception owns); a null text is kept as "".
class Exception : public IStringConvertable {
public:
    Exception(const char* className, const char* file, int32_t line, const char* function, int32_t code,
              const char* message, const char* extra);
    Exception(const Exception& other) = default;
    Exception& operator=(const Exception& other) = default;
    ~Exception() override = default;

    // "%s: %s\tat %s(%s:%d)\tat Ext: %s" with class, message, function, file, line and extra.
    void toString(IFormatable& out) const override;
    virtual int32_t getCode() const { return _code; }
    virtual const char* getMessage() const { return _message; }
    virtual const char* getExtra() const { return _extra; }

    const char* getClassName() const { return _className; }
    const char* getFile() const { return _file; }
    int32_t getLine() const { return _line; }
    const char* getFunction() const { return _function; }

private:
    const char* _className;
    const char* _file;
    int32_t _line;
    const char* _function;
    int32_t _code;
    const char* _message;
    const char* _extra;
};

// A failed system call, with the system's text for its error code (owned by each copy).
class SystemException : public Exception {
public:
    // The code is the calling thread's last system error.
    SystemException(const char* className, const char* file, int32_t line, const char* function);
    SystemException(const char* className, const char* file, int32_t line, const char* function, int32_t code);
    SystemException(const SystemException& other);
    SystemException& operator=(const SystemException& other);

    const char* getMessage() const override { return _systemText.c_str(); }

private:
    std::string _systemText;
};

// Wraps an exception of the standard library.
class StandardException : public Exception {
public:
    explicit StandardException(const std::exception& wrapped);
    StandardException(const StandardException& other);
    StandardException& operator=(const StandardException& other);

    // "%s: %s" with class and message.
    void toString(IFormatable& out) const override;
    const char* getMessage() const override { return _description.c_str(); }

private:
    std::string _description;
};

// Stands for a thrown object of any other type.
class UnknownException : public Exception {
public:
    UnknownException();
    // "%s" with the class name.
    void toString(IFormatable& out) const override;
};

class IUncaughtExceptionHandler {
public:
    virtual ~IUncaughtExceptionHandler() = default;
    virtual void uncaughtException(Thread& thread, Exception& exception) = 0;
};

// Writes "Exception in thread \"%s\"(ID=%u) %s: %s\tat %s(%s:%d)\n" to the debug output.
class DefaultUncaughtExceptionHandler : public IUncaughtExceptionHandler {
public:
    void uncaughtException(Thread& thread, Exception& exception) override;
};

// The process-wide handler of exceptions that escape a thread's body.
IUncaughtExceptionHandler& uncaughtExceptionHandler();
