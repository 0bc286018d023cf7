#include "app/PlantDialog.h"

#include "app/PlantPublishing.h"
#include "plant/BrokerAddress.h"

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
    auto* ca = addField(form, QStringLiteral("CA file:"), QStringLiteral("CaFile"), choice.caFile,
                        QStringLiteral("the system's authorities"));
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
    // A broker address that is none is said in the dialog, which stays open.
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, [&] {
        const auto parsed = parseBrokerAddress(broker->text().trimmed().toStdString());
        if (!parsed.error.empty()) {
            error->setText(QString::fromStdString(parsed.error));
            broker->setFocus();
            return;
        }
        dialog.accept();
    });
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    QString brokerText = broker->text().trimmed();
    if (brokerText == QLatin1String("none"))
        brokerText.clear();
    return PlantChoice{brokerText, station->text().trimmed(), ca->text().trimmed(),
                       user->text().trimmed(), password->text().trimmed()};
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
