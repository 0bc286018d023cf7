/*
 * Reads an account's generic credential straight from the Credential Manager and checks that it
 * also names that account as its user.
 */
#include "KeyringEntry.h"

#include <windows.h>

#include <wincred.h>

namespace kelvara::test {

std::optional<QString> keptPassword(const QString& account) {
    const std::wstring target = (QStringLiteral("Kelvara/") + account).toStdWString();
    CREDENTIALW* credential = nullptr;
    if (!::CredReadW(target.c_str(), CRED_TYPE_GENERIC, 0, &credential)) {
        const DWORD error = ::GetLastError();
        if (error == ERROR_NOT_FOUND)
            return std::nullopt;
        return QStringLiteral("CredReadW failed: error %1").arg(error);
    }
    // The blob's size is in bytes and no terminator is counted on: 12 bytes give the 6 characters
    // of "s3cret".
    const QString password =
        QString::fromWCharArray(reinterpret_cast<const wchar_t*>(credential->CredentialBlob),
                                int(credential->CredentialBlobSize / sizeof(wchar_t)));
    // Copied out, like the password, before CredFree releases the block both point into.
    const QString user = QString::fromWCharArray(credential->UserName);
    ::CredFree(credential);
    if (user != account)
        return QStringLiteral("the credential's user is %1").arg(user);
    return password;
}

} // namespace kelvara::test
