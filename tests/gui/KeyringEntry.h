#pragma once

#include <QString>

#include <optional>

namespace kelvara::test {

// The password the system keeps for an account, as the system's own tools find it by the
// name the program documents: `secret-tool lookup server Kelvara user <account>` on Linux,
// the generic credential "Kelvara/<account>" of the Credential Manager on Windows. Nothing
// when none is kept; a tool that fails gives its reason in place of a password.
std::optional<QString> keptPassword(const QString& account);

} // namespace kelvara::test
