/*
 * Lets the operator edit where and how readings are published, and restarts publishing when the
 * answer calls for it. The fields are filled from the current choice, checked when OK is pressed,
 * and read back only once the dialog has been accepted. The password takes a path of its own: it
 * goes to the system's keyring and is not part of the returned choice, so a flag tells that it
 * changed. The caller weighs that flag together with the old and the new choice.
 */
#include "app/PlantDialog.h"

#include "app/ExceptionDisplay.h"
#include "app/KeyringPasswordField.h"
#include "app/MessageBoxes.h"
#include "app/PlantPublishing.h"
#include "plant/BrokerAddress.h"
#include "plant/TopicRoot.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace kelvara {
namespace {

// The new field has no parent until addRow gives it to the widget that owns the layout; from then
// on the dialog deletes it.
QLineEdit* addField(QFormLayout* form, const QString& label, const QString& name,
                    const QString& text, const QString& placeholder) {
    auto* field = new QLineEdit(text);
    field->setObjectName(name);
    field->setPlaceholderText(placeholder);
    field->setMinimumWidth(280);
    form->addRow(label, field);
    return field;
}

} // namespace

// Runs the dialog until it is accepted or cancelled, and copies the texts out while the fields
// still exist. The label that first shows stateText later shows why OK was refused. The station,
// the CA file and the password file are taken as typed, without a check here.
std::optional<PlantEdit> editPlantChoice(QWidget* parent, const PlantChoice& choice,
                                         const QString& stateText, const QString& defaultStation) {
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("PlantDialog"));
    dialog.setWindowTitle(QStringLiteral("Plant Publishing"));
    auto* form = new QFormLayout(&dialog);
    auto* broker = addField(form, QStringLiteral("Broker:"), QStringLiteral("Broker"),
                            choice.broker, QStringLiteral("mqtt://host:1883 (empty: off)"));
    auto* station = addField(form, QStringLiteral("Station:"), QStringLiteral("Station"),
                             choice.station, defaultStation);
    auto* root = addField(form, QStringLiteral("Topic root:"), QStringLiteral("TopicRoot"),
                          choice.topicRoot, QString::fromLatin1(kDefaultTopicRoot));
    auto* ca = addField(form, QStringLiteral("CA file:"), QStringLiteral("CaFile"), choice.caFile,
                        QStringLiteral("the system's authorities"));
    auto* cert = addField(form, QStringLiteral("Certificate file:"), QStringLiteral("CertFile"),
                          choice.certFile, QStringLiteral("no client certificate"));
    auto* key = addField(form, QStringLiteral("Key file:"), QStringLiteral("KeyFile"),
                         choice.keyFile, QStringLiteral("the certificate's private key"));
    auto* user = addField(form, QStringLiteral("User:"), QStringLiteral("User"), choice.user,
                          QStringLiteral("no login"));
    auto* password = new KeyringPasswordField;
    form->addRow(QStringLiteral("Password:"), password);
    auto* passwordFile =
        addField(form, QStringLiteral("Password file:"), QStringLiteral("PasswordFile"),
                 choice.passwordFile, QStringLiteral("a file holding the password"));
    passwordFile->setToolTip(
        QStringLiteral("A file whose first line is the broker's password, as a station run as "
                       "a service has it. When one is named, it is used instead of the "
                       "password kept in the system's keyring."));
    // The keyring keeps a password for a user of a broker: the field says whether one is
    // kept for the user and broker named.
    const auto account = [=] { return passwordAccount(user->text(), broker->text()); };
    password->setAccount(account());
    // editingFinished comes on Enter or when the field loses the focus, so the password field is
    // not given a new account for each letter typed.
    for (QLineEdit* field : {broker, user})
        QObject::connect(field, &QLineEdit::editingFinished, password,
                         [=] { password->setAccount(account()); });
    auto* error = new QLabel(stateText);
    error->setObjectName(QStringLiteral("PlantError"));
    error->setWordWrap(true);
    form->addRow(error);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    form->addRow(buttons);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    // Set by the handler below through a reference and read after exec. It turns true only in the
    // step that also accepts the dialog.
    bool passwordChanged = false;
    // A broker address or a topic root that is none, a certificate without its key, or a
    // password without a user, is said in the dialog, which stays open with the field to
    // mend in focus. A password goes to the keyring before the dialog closes.
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, [&] {
        // The handler returns right after this, without reaching accept, and that is what keeps
        // the dialog open.
        const auto refuse = [&](const QString& why, QLineEdit* field) {
            error->setText(why);
            field->setFocus();
        };
        const auto parsed = parseBrokerAddress(broker->text().trimmed().toStdString());
        if (!parsed.error.empty())
            return refuse(QString::fromStdString(parsed.error), broker);
        if (const QString why = topicRootError(root->text().trimmed()); !why.isEmpty())
            return refuse(why, root);
        const QString certText = cert->text().trimmed();
        // An error here means that exactly one of the two is empty, and the empty one gets the
        // focus: with station.pem named and no key, that is the key field.
        if (const QString why = certificatePairError(certText, key->text().trimmed());
            !why.isEmpty())
            return refuse(why, certText.isEmpty() ? cert : key);
        // The keyring comes last, after the other checks have passed, so a refused address or
        // certificate pair leaves the kept password as it was.
        if (!password->changed())
            return dialog.accept();
        const QString named = account();
        // An account needs both a user and a broker address, even where publishing without them is
        // a valid choice. If both are empty, the user field gets the focus first.
        if (named.isEmpty())
            return refuse(QStringLiteral("a password is kept for a user of a broker: name both"),
                          user->text().trimmed().isEmpty() ? user : broker);
        // A field that was changed but holds nothing typed asks for the kept password to be
        // forgotten.
        const bool storing = password->typed();
        // Off until the keyring answers, so that pressing OK again cannot start a second save.
        buttons->setEnabled(false);
        error->setText(storing ? QStringLiteral("Keeping the password in the system's keyring...")
                               : QStringLiteral("Forgetting the kept password..."));
        // storing is copied because it is local to this handler, which may have returned by the
        // time the answer comes. An empty answer means success.
        password->save(named, [&, storing](const QString& why) {
            buttons->setEnabled(true);
            error->clear();
            if (why.isEmpty()) {
                passwordChanged = true;
                return dialog.accept();
            }
            // The dialog is not accepted on this path, so the operator can try again or cancel.
            showMessageBox(
                {QMessageBox::Warning, QString::fromLatin1(kApplicationTitle),
                 (storing ? QStringLiteral("The password was not saved: the system's keyring "
                                           "refused it: %1.")
                          : QStringLiteral("The kept password was not forgotten: the system's "
                                           "keyring refused: %1."))
                     .arg(why)});
        });
    });
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    QString brokerText = broker->text().trimmed();
    // The word none becomes an empty broker, as in PlantOptions::applyTo, so that the choice has
    // one form for publishing that is off.
    if (brokerText == QLatin1String("none"))
        brokerText.clear();
    PlantChoice edited;
    edited.broker = brokerText;
    edited.station = station->text().trimmed();
    edited.topicRoot = root->text().trimmed();
    edited.caFile = ca->text().trimmed();
    edited.certFile = cert->text().trimmed();
    edited.keyFile = key->text().trimmed();
    edited.user = user->text().trimmed();
    edited.passwordFile = passwordFile->text().trimmed();
    return PlantEdit{edited, passwordChanged};
}

// Confirming an unchanged choice normally leaves the running publisher alone, because apply saves
// the choice and restarts. A changed password needs its own test, since PlantChoice does not hold
// it and would compare equal. After a keyring that could not be read, a plain OK is enough to try
// again.
void editPlantPublishing(PlantPublishing* plant, QWidget* parent) {
    if (!plant)
        return;
    // Publishing begins anew for a changed choice, and to read the keyring again.
    if (const auto edit =
            editPlantChoice(parent, plant->choice(), plant->stateText(), plant->defaultStation());
        edit &&
        (edit->passwordChanged || plant->keyringUnread() || !(edit->choice == plant->choice())))
        plant->apply(edit->choice);
}

} // namespace kelvara
