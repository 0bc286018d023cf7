#pragma once

#include "common/Exception.h"

#include <cstdint>
#include <string>

namespace kelvara {

// Result codes of failed automation calls. They carry the values of the matching
// COM results, so that every back end reports the same failure under the same code.
namespace ResultCode {
constexpr std::uint32_t kNoObject = 0x80004003;             // the handle holds no object
constexpr std::uint32_t kUnknownName = 0x80020006;          // no member of that name
constexpr std::uint32_t kTypeMismatch = 0x80020005;         // an argument the member cannot take
constexpr std::uint32_t kException = 0x80020009;            // the spreadsheet refused the call
constexpr std::uint32_t kClassNotRegistered = 0x80040154;   // no application for the ProgID
constexpr std::uint32_t kServerExecFailure = 0x80080005;    // the application did not start
constexpr std::uint32_t kDisconnected = 0x80010108;         // the application has gone away
constexpr std::uint32_t kServerUnavailable = 0x800706BA;    // the application's server has gone
constexpr std::uint32_t kCallFailed = 0x800706BE;           // the call broke off with the server
constexpr std::uint32_t kCallRejected = 0x80010001;         // busy: the call was refused
constexpr std::uint32_t kRetryLater = 0x8001010A;           // busy: the call should come again
constexpr std::uint32_t kEditingCell = 0x800AC472;          // busy: a cell is being edited
constexpr std::uint32_t kNoSpreadsheetInFront = 0x800AC473; // busy: no spreadsheet in front
// An object of the application (a workbook, a window) was closed while the application
// still answers (Visual Basic's "Object required"); COM reports it as kDisconnected.
constexpr std::uint32_t kObjectClosed = 0x800A01A8;
} // namespace ResultCode

// Whether a failure with this code means that the spreadsheet application has gone away:
// its references are dead, and a new one has to be launched.
bool isApplicationGone(std::uint32_t resultCode);

// A failed automation call: its result code and a message in plain words that names
// what happened and the underlying cause.
class EOleError : public Exception {
public:
    EOleError(std::uint32_t resultCode, const std::string& message)
        : Exception(message), resultCode_(resultCode) {}
    std::uint32_t resultCode() const { return resultCode_; }

private:
    std::uint32_t resultCode_;
};

// The code in the eight hexadecimal digits in which result codes are usually shown.
std::string resultCodeText(std::uint32_t resultCode);

} // namespace kelvara
