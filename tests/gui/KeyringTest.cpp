// The system's keyring as the program uses it for the broker's password: on Linux the
// Secret Service of a gnome-keyring made for the run (secret-service-session), on Windows
// the Credential Manager (under Wine). A password is kept under the documented name,
// where the system's own tools find it, read back, replaced and forgotten; one never kept
// is missing; each answer comes through the event loop, and none once its context is gone.
#include "app/Keyring.h"
#include "KeyringEntry.h"

#include <QUuid>
#include <QtTest>

#include <optional>

using namespace kelvara;

namespace {

using Call = std::function<void(QObject* context, KeyringDone done)>;

// The answer to one call, waited for in the event loop.
KeyringAnswer answerTo(const Call& call) {
    QObject context;
    std::optional<KeyringAnswer> answer;
    call(&context, [&answer](const KeyringAnswer& given) { answer = given; });
    if (!QTest::qWaitFor([&] { return answer.has_value(); }, 30000))
        return {KeyringAnswer::Failed, {}, QStringLiteral("no answer")};
    return *answer;
}

KeyringAnswer store(const QString& account, const QString& password) {
    return answerTo([&](QObject* context, KeyringDone done) {
        storeKeyringPassword(account, password, context, std::move(done));
    });
}

KeyringAnswer read(const QString& account) {
    return answerTo([&](QObject* context, KeyringDone done) {
        readKeyringPassword(account, context, std::move(done));
    });
}

KeyringAnswer forget(const QString& account) {
    return answerTo([&](QObject* context, KeyringDone done) {
        forgetKeyringPassword(account, context, std::move(done));
    });
}

// "Done", "Missing" or "Failed: <why>", with the password read: what a comparison shows.
QString said(const KeyringAnswer& answer) {
    switch (answer.kind) {
    case KeyringAnswer::Done:
        return answer.password.isNull() ? QStringLiteral("Done")
                                        : QStringLiteral("Done: ") + answer.password;
    case KeyringAnswer::Missing:
        return QStringLiteral("Missing");
    case KeyringAnswer::Failed:
        break;
    }
    return QStringLiteral("Failed: ") + answer.error;
}

QString done(const QString& password) {
    return QStringLiteral("Done: ") + password;
}

// What the system's own tools find under the documented name.
QString kept(const QString& account) {
    return test::keptPassword(account).value_or(QStringLiteral("(none kept)"));
}

} // namespace

class KeyringTest : public QObject {
    Q_OBJECT
private slots:
    void init() {
        // Accounts of this run alone: a prefix kept from an earlier run holds none of them.
        run_ = QUuid::createUuid().toString(QUuid::Id128).left(8);
    }

    void aPasswordIsKeptReadReplacedAndForgotten_data() {
        QTest::addColumn<QString>("account");
        QTest::addColumn<QString>("password");
        QTest::newRow("a user of a broker") << "press-4@broker.plant:1883"
                                            << "s3cret";
        QTest::newRow("an IPv6 broker, marks in the password") << "press@[::1]:8883"
                                                               << "pa:ss@word/\\\"'";
        QTest::newRow("letters beyond ASCII, spaces")
            << QStringLiteral("Prüfstand 2@broker:1883")
            << QStringLiteral("Pässwort mit Leerzeichen ✓ 測色");
        QTest::newRow("a long password") << "press@broker:1883" << QString(600, u'x') + u'!';
    }
    void aPasswordIsKeptReadReplacedAndForgotten() {
        QFETCH(QString, account);
        QFETCH(QString, password);
        account = run_ + u'-' + account;
        const QString other = account + QStringLiteral("0");
        QCOMPARE(said(read(account)), QStringLiteral("Missing"));

        QCOMPARE(said(store(account, password)), QStringLiteral("Done"));
        QCOMPARE(said(read(account)), done(password));
        QCOMPARE(kept(account), password);
        // The account is the whole key: a name that begins the same holds nothing.
        QCOMPARE(said(read(other)), QStringLiteral("Missing"));

        QCOMPARE(said(store(account, password + QStringLiteral("-new"))), QStringLiteral("Done"));
        QCOMPARE(said(read(account)), done(password + QStringLiteral("-new")));
        QCOMPARE(kept(account), password + QStringLiteral("-new"));

        QCOMPARE(said(forget(account)), QStringLiteral("Done"));
        QCOMPARE(said(read(account)), QStringLiteral("Missing"));
        QCOMPARE(kept(account), QStringLiteral("(none kept)"));
        // Forgetting what is not kept is no failure.
        QCOMPARE(said(forget(account)), QStringLiteral("Done"));
    }

    // Two accounts of one user at two brokers are kept apart, and forgetting one leaves
    // the other.
    void eachAccountKeepsItsOwnPassword() {
        const QString first = run_ + QStringLiteral("-press@broker-a:1883");
        const QString second = run_ + QStringLiteral("-press@broker-b:1883");
        QCOMPARE(said(store(first, QStringLiteral("alpha"))), QStringLiteral("Done"));
        QCOMPARE(said(store(second, QStringLiteral("beta"))), QStringLiteral("Done"));
        QCOMPARE(said(read(first)), done(QStringLiteral("alpha")));
        QCOMPARE(said(forget(first)), QStringLiteral("Done"));
        QCOMPARE(said(read(first)), QStringLiteral("Missing"));
        QCOMPARE(said(read(second)), done(QStringLiteral("beta")));
        QCOMPARE(said(forget(second)), QStringLiteral("Done"));
    }

    // The caller's thread goes on at once: the answer comes later, through its event
    // loop, and never to a context that is gone by then.
    void theAnswerComesLaterAndOnlyToAContextThatLives() {
        const QString account = run_ + QStringLiteral("-press@broker:1883");
        QCOMPARE(said(store(account, QStringLiteral("later"))), QStringLiteral("Done"));
        int answeredGone = 0;
        std::optional<KeyringAnswer> answered;
        {
            QObject gone;
            readKeyringPassword(account, &gone,
                                [&answeredGone](const KeyringAnswer&) { ++answeredGone; });
        }
        QObject living;
        readKeyringPassword(account, &living,
                            [&answered](const KeyringAnswer& answer) { answered = answer; });
        QVERIFY(!answered);
        QTRY_VERIFY_WITH_TIMEOUT(answered.has_value(), 30000);
        QCOMPARE(said(*answered), done(QStringLiteral("later")));
        // The call for the context that is gone was made first, and answered first if at all.
        QCoreApplication::processEvents();
        QCOMPARE(answeredGone, 0);
        QCOMPARE(said(forget(account)), QStringLiteral("Done"));
    }

private:
    QString run_;
};

QTEST_GUILESS_MAIN(KeyringTest)
#include "KeyringTest.moc"
