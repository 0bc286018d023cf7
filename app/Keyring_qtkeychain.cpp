// The keyring on Linux: the Secret Service (gnome-keyring, KeePassXC, KWallet's) through
// QtKeychain, whose jobs answer through the event loop.
#include "app/Keyring.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QObject>

#include <qt6keychain/keychain.h>

namespace kelvara {
namespace {

// The keyring's own words, without the name of the D-Bus error in front of them
// ("GDBus.Error:org.freedesktop.DBus.Error.ServiceUnknown: The name ...").
QString errorText(const QKeychain::Job& job) {
    QString text = job.errorString();
    if (text.startsWith(QLatin1String("GDBus.Error:"))) {
        const int end = text.indexOf(QLatin1String(": "));
        if (end > 0)
            text = text.mid(end + 2);
    }
    return text.isEmpty() ? QStringLiteral("error %1").arg(int(job.error())) : text;
}

KeyringAnswer answerOf(const QKeychain::Job& job) {
    if (job.error() == QKeychain::NoError)
        return {};
    return {KeyringAnswer::Failed, {}, errorText(job)};
}

// Runs a job and hands its answer to `done` while `context` lives; the job deletes itself.
void run(QKeychain::Job* job, const QString& account, QObject* context,
         std::function<void(QKeychain::Job&)> finished) {
    job->setAutoDelete(true);
    job->setKey(account);
    QObject::connect(job, &QKeychain::Job::finished, context,
                     [finished = std::move(finished)](QKeychain::Job* job) { finished(*job); });
    job->start();
}

// libsecret passes over the items of a locked keyring that could not be unlocked (no
// prompt could be shown, or the operator dismissed it) as if nothing were kept: a default
// keyring that is locked may well hold the password, and is said to be locked.
void missingOrLocked(QObject* context, KeyringDone done) {
    QDBusMessage locked = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.secrets"),
        QStringLiteral("/org/freedesktop/secrets/aliases/default"),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    locked << QStringLiteral("org.freedesktop.Secret.Collection") << QStringLiteral("Locked");
    auto* watcher =
        new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(locked), context);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, context,
                     [done = std::move(done)](QDBusPendingCallWatcher* watcher) {
                         watcher->deleteLater();
                         const QDBusPendingReply<QDBusVariant> reply = *watcher;
                         if (!reply.isError() && reply.value().variant().toBool())
                             done({KeyringAnswer::Failed, {}, QStringLiteral("it is locked")});
                         else
                             done({KeyringAnswer::Missing, {}, {}});
                     });
}

} // namespace

void readKeyringPassword(const QString& account, QObject* context, KeyringDone done) {
    run(new QKeychain::ReadPasswordJob(QString::fromLatin1(kKeyringService)), account, context,
        [context, done = std::move(done)](QKeychain::Job& job) {
            if (job.error() == QKeychain::EntryNotFound)
                return missingOrLocked(context, done);
            KeyringAnswer answer = answerOf(job);
            if (answer.kind == KeyringAnswer::Done)
                answer.password = static_cast<QKeychain::ReadPasswordJob&>(job).textData();
            done(answer);
        });
}

void storeKeyringPassword(const QString& account, const QString& password, QObject* context,
                          KeyringDone done) {
    auto* job = new QKeychain::WritePasswordJob(QString::fromLatin1(kKeyringService));
    job->setTextData(password);
    run(job, account, context,
        [done = std::move(done)](QKeychain::Job& job) { done(answerOf(job)); });
}

void forgetKeyringPassword(const QString& account, QObject* context, KeyringDone done) {
    run(new QKeychain::DeletePasswordJob(QString::fromLatin1(kKeyringService)), account, context,
        [done = std::move(done)](QKeychain::Job& job) {
            done(job.error() == QKeychain::EntryNotFound ? KeyringAnswer() : answerOf(job));
        });
}

} // namespace kelvara
