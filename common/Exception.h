#pragma once

#include <stdexcept>
#include <string>

namespace kelvara {

// The base of every failure that reaches the operator. Its message is the exact
// text shown in the exception display.
class Exception : public std::runtime_error {
public:
    explicit Exception(const std::string& message) : std::runtime_error(message) {}
    std::string Message() const { return what(); }
};

// A text that does not convert to a number. The message names the text.
class EConvertError : public Exception {
public:
    using Exception::Exception;
};

} // namespace kelvara
