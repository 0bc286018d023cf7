#pragma once

#include <QString>

#include <functional>

class QObject;

namespace kelvara {

// The system's keyring, where the broker's password given in the plant dialog is kept, so
// that the settings never hold it: the Secret Service on Linux (QtKeychain over libsecret:
// the item whose attributes are server "Kelvara", user <account> and type "plaintext", as
// `secret-tool store` can make it too), the Credential Manager on Windows (the generic
// credential "Kelvara/<account>", its password in UTF-16 as cmdkey writes it). The account names
// the user and the broker (passwordAccount in PlantOptions.h). One file per platform defines the
// functions.
//
// Each call answers later, on the calling thread, through `done`, and not at all once
// `context` is gone: the window's thread never waits for the keyring, which may first
// ask the operator to unlock it.

inline constexpr char kKeyringService[] = "Kelvara";

struct KeyringAnswer {
    enum Kind {
        Done,    // read (with the password), stored or forgotten
        Missing, // nothing is kept for the account
        Failed,  // the keyring could not be used: `error` says why
    };
    Kind kind = Done;
    QString password;
    QString error;
};

using KeyringDone = std::function<void(const KeyringAnswer&)>;

void readKeyringPassword(const QString& account, QObject* context, KeyringDone done);
void storeKeyringPassword(const QString& account, const QString& password, QObject* context,
                          KeyringDone done);
// Forgetting a password that is not kept is done as well.
void forgetKeyringPassword(const QString& account, QObject* context, KeyringDone done);

} // namespace kelvara
