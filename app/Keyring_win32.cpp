// The keyring on Windows: the user's Credential Manager, a generic credential per account.
// Its calls are local and quick, so they are made at once; the answer still comes through
// the event loop, as the interface promises.
#include "app/Keyring.h"

#include <QObject>

#include <string>

#include <windows.h>

#include <wincred.h>

namespace kelvara {
namespace {

// "Kelvara/press-4@broker.plant:8883", as cmdkey /list shows it.
std::wstring targetName(const QString& account) {
    return (QString::fromLatin1(kKeyringService) + u'/' + account).toStdWString();
}

QString systemText(DWORD code) {
    // The system allocates the buffer and sets this pointer, hence the cast and LocalFree. It
    // stays null when the code has no text, which LocalFree accepts.
    wchar_t* text = nullptr;
    const DWORD length = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    // System messages end in a line break, which trimmed() removes so that the error number can
    // follow on the same line.
    QString message = length ? QString::fromWCharArray(text, int(length)).trimmed() : QString();
    ::LocalFree(text);
    return message.isEmpty() ? QStringLiteral("error %1").arg(code)
                             : QStringLiteral("%1 (error %2)").arg(message).arg(code);
}

// Reads the thread's last error, so call it straight after the failed call, before another system
// call can replace the code.
KeyringAnswer failure() {
    return {KeyringAnswer::Failed, {}, systemText(::GetLastError())};
}

// The queued call runs `done` from the event loop of the context's thread, after the caller has
// returned, and is discarded if `context` is destroyed first.
void answerLater(QObject* context, KeyringDone done, KeyringAnswer answer) {
    QMetaObject::invokeMethod(
        context, [done = std::move(done), answer = std::move(answer)] { done(answer); },
        Qt::QueuedConnection);
}

} // namespace

void readKeyringPassword(const QString& account, QObject* context, KeyringDone done) {
    KeyringAnswer answer;
    CREDENTIALW* credential = nullptr;
    if (::CredReadW(targetName(account).c_str(), CRED_TYPE_GENERIC, 0, &credential)) {
        // The blob has no terminator, so its length comes from its size in bytes: 16 bytes make 8
        // UTF-16 units. The system's copy is wiped before it is freed, as it cannot be touched
        // afterwards.
        answer.password =
            QString::fromWCharArray(reinterpret_cast<const wchar_t*>(credential->CredentialBlob),
                                    int(credential->CredentialBlobSize / sizeof(wchar_t)));
        ::SecureZeroMemory(credential->CredentialBlob, credential->CredentialBlobSize);
        ::CredFree(credential);
    } else if (::GetLastError() == ERROR_NOT_FOUND) {
        answer.kind = KeyringAnswer::Missing;
    } else {
        answer = failure();
    }
    answerLater(context, std::move(done), std::move(answer));
}

void storeKeyringPassword(const QString& account, const QString& password, QObject* context,
                          KeyringDone done) {
    // CRED_MAX_CREDENTIAL_BLOB_SIZE since Windows 7, 2560 bytes (MinGW's header still has
    // the 512 of older versions).
    constexpr int kLongest = 5 * 512 / sizeof(wchar_t);
    // 2560 bytes at two bytes a unit allow 1280 units; a character outside the Basic Multilingual
    // Plane takes two of them.
    if (password.size() > kLongest) // UTF-16 both
        return answerLater(context, std::move(done),
                           {KeyringAnswer::Failed,
                            {},
                            QStringLiteral("the Credential Manager keeps a password of at most "
                                           "%1 characters")
                                .arg(kLongest)});
    // The credential structure takes pointers to writable text, so these copies must live until
    // CredWriteW has returned.
    std::wstring target = targetName(account);
    std::wstring user = account.toStdWString();
    std::wstring secret = password.toStdWString();
    CREDENTIALW credential{};
    credential.Type = CRED_TYPE_GENERIC;
    credential.TargetName = target.data();
    credential.UserName = user.data();
    credential.CredentialBlob = reinterpret_cast<BYTE*>(secret.data());
    // In bytes and without the terminator, which is what readKeyringPassword() divides by again.
    credential.CredentialBlobSize = DWORD(secret.size() * sizeof(wchar_t));
    credential.Persist = CRED_PERSIST_LOCAL_MACHINE;
    // Writing replaces a credential of the same target and type. The error is read here, before
    // the wiping below.
    const KeyringAnswer answer = ::CredWriteW(&credential, 0) ? KeyringAnswer() : failure();
    ::SecureZeroMemory(secret.data(), secret.size() * sizeof(wchar_t));
    answerLater(context, std::move(done), answer);
}

void forgetKeyringPassword(const QString& account, QObject* context, KeyringDone done) {
    // GetLastError() is consulted only if the deletion failed, and failure() then reads that same
    // code for the answer.
    const bool forgotten = ::CredDeleteW(targetName(account).c_str(), CRED_TYPE_GENERIC, 0) ||
                           ::GetLastError() == ERROR_NOT_FOUND;
    answerLater(context, std::move(done), forgotten ? KeyringAnswer() : failure());
}

} // namespace kelvara
