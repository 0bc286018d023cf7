/*
 * Turns failures into message boxes; showCurrentException throws the current exception again to
 * learn its type, so that catch-all handlers need not tell types apart.
 */
#include "app/ExceptionDisplay.h"

#include "app/MessageBoxes.h"

#include <exception>
#include <stdexcept>

namespace kelvara {

std::string exceptionText(const std::string& message) {
    if (message.empty())
        return message;
    // Compared as unsigned, so that a character above 127 also counts as after '.'.
    const auto last = static_cast<unsigned char>(message.back());
    // "Port busy" gains a full stop, while a text ending in '.', '!' or ')' stays as it is.
    return last > static_cast<unsigned char>('.') ? message + "." : message;
}

void showException(const std::string& message) {
    showMessageBox({QMessageBox::Critical, QString::fromLatin1(kApplicationTitle),
                    QString::fromLocal8Bit(exceptionText(message))});
}

void showCurrentException() {
    try {
        // Outside a catch block there is nothing to throw again and the program would terminate.
        throw;
    } catch (const std::exception& e) {
        showException(e.what());
    } catch (...) {
        showException("Unknown exception");
    }
}

void runGuarded(const std::function<void()>& handler) {
    try {
        handler();
    } catch (...) {
        showCurrentException();
    }
}

} // namespace kelvara
