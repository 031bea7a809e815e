#pragma once

#include <exception>
#include <string>

namespace trunc32 {

// The general error of the system: every error it raises, or turns a processor fault into,
// is one of these, so catching Exception catches everything the tool calls an error.
class Exception : public std::exception {
public:
    explicit Exception(std::string message) : message_(std::move(message)) {}

    // The message text, as the error box shows it (before its full stop).
    const std::string& Message() const noexcept { return message_; }
    const char* what() const noexcept override { return message_.c_str(); }

private:
    std::string message_;
};

// A floating-point fault of the processor, raised at the waiting instruction after the faulting one.
class EProcessorFault : public Exception {
public:
    using Exception::Exception;
};

// A routine under test that crashed or did not return, its message saying how ("crashed: SIGSEGV
// at FILE+0x1a2"): a failure wherever it happens, never a refusal.
class RoutineCrashed : public Exception {
public:
    using Exception::Exception;
};

} // namespace trunc32
