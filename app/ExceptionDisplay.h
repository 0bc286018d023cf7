#pragma once

#include <QString>

#include <functional>
#include <string>

namespace kelvara {

// The application title: the caption of every box of the exception display.
inline constexpr char kApplicationTitle[] = "Kelvara.exe";

// The text that the exception display shows for a message: the message itself, with
// a full stop appended when it is not empty and its last character sorts after '.'.
std::string exceptionText(const std::string& message);

// Shows a failure to the operator: a box captioned with the application title, with
// the error icon, an OK button and exceptionText(message).
void showException(const std::string& message);

// Inside a catch block: shows the exception being handled.
void showCurrentException();

// Runs an event handler so that nothing it raises leaves it: a failure is shown by the
// exception display and the program goes on in the state the handler had reached.
void runGuarded(const std::function<void()>& handler);

// Wraps a handler for connection to a signal; the signal's arguments are not passed.
template <typename Handler> auto guarded(Handler handler) {
    return [handler]() { runGuarded(handler); };
}

} // namespace kelvara
