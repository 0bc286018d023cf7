#pragma once

#include <QString>
#include <QWidget>

#include <functional>

class QCheckBox;
class QLineEdit;

namespace kelvara {

// The plant dialog's "Password:": the broker's password for the system's keyring
// (Keyring.h), typed hidden and never shown again. Its placeholder says whether one is
// kept for the account the dialog names; "Forget the kept password" (offered while one
// is kept) clears it. Nothing changes in the keyring until save().
class KeyringPasswordField : public QWidget {
    Q_OBJECT

public:
    explicit KeyringPasswordField(QWidget* parent = nullptr);

    // The account the dialog names now (passwordAccount); asks the keyring, without
    // waiting, whether a password is kept for it. Empty: no user or no broker.
    void setAccount(const QString& account);
    // A password typed, or the kept one to be forgotten.
    bool changed() const;
    bool typed() const;
    // Stores the typed password for `account` (or forgets the kept one); `done` gets the
    // reason when the keyring refused, empty once it is done.
    void save(const QString& account, std::function<void(const QString& error)> done);

private:
    void showKept(bool kept, const QString& placeholder, const QString& why = {});

    QLineEdit* edit_;
    QCheckBox* forget_;
    QString account_;
    int asked_ = 0; // the answer awaited: earlier ones are passed over
};

} // namespace kelvara
