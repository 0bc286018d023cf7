#include "app/PlantDialog.h"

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

std::optional<PlantChoice> editPlantChoice(QWidget* parent, const PlantChoice& choice,
                                           const QString& stateText,
                                           const QString& defaultStation) {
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
    auto* password =
        addField(form, QStringLiteral("Password file:"), QStringLiteral("PasswordFile"),
                 choice.passwordFile, QStringLiteral("a file holding the password"));
    auto* error = new QLabel(stateText);
    error->setObjectName(QStringLiteral("PlantError"));
    error->setWordWrap(true);
    form->addRow(error);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    form->addRow(buttons);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    // A broker address or a topic root that is none, or a certificate without its key, is
    // said in the dialog, which stays open with the field to mend in focus.
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, [&] {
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
        if (const QString why = certificatePairError(certText, key->text().trimmed());
            !why.isEmpty())
            return refuse(why, certText.isEmpty() ? cert : key);
        dialog.accept();
    });
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    QString brokerText = broker->text().trimmed();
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
    edited.passwordFile = password->text().trimmed();
    return edited;
}

void editPlantPublishing(PlantPublishing* plant, QWidget* parent) {
    if (!plant)
        return;
    if (const auto choice =
            editPlantChoice(parent, plant->choice(), plant->stateText(), plant->defaultStation());
        choice && !(*choice == plant->choice()))
        plant->apply(*choice);
}

} // namespace kelvara
