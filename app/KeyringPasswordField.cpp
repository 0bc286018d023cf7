/*
 * Lets the operator type a new broker password or mark the kept one for removal, while the keyring
 * itself is changed only by save(). setAccount() starts a lookup and shows a waiting text; the
 * answer arrives later and showKept() turns it into the placeholder, the tooltip and the
 * visibility of the checkbox. A running number ties each answer to the request that asked for it.
 */
#include "app/KeyringPasswordField.h"

#include "app/Keyring.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLineEdit>

namespace kelvara {
namespace {

const QString kAbout = QStringLiteral(
    "The broker's password, kept in the system's keyring and never in the settings. Typing "
    "one replaces the kept one. A password file, when one is named, is used instead.");

} // namespace

KeyringPasswordField::KeyringPasswordField(QWidget* parent)
    : QWidget(parent), edit_(new QLineEdit), forget_(new QCheckBox) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    edit_->setObjectName(QStringLiteral("Password"));
    edit_->setEchoMode(QLineEdit::Password);
    edit_->setMinimumWidth(180);
    edit_->setToolTip(kAbout);
    forget_->setObjectName(QStringLiteral("ForgetPassword"));
    forget_->setText(QStringLiteral("Forget the kept password"));
    forget_->setToolTip(QStringLiteral("Removes the kept password from the system's keyring "
                                       "at OK; the broker is then logged in to without one."));
    row->addWidget(edit_, 1);
    row->addWidget(forget_);
    forget_->hide();
    // Forgetting and typing a new one exclude each other.
    connect(forget_, &QCheckBox::toggled, this, [this](bool forget) {
        if (forget)
            edit_->clear();
        edit_->setEnabled(!forget);
    });
}

void KeyringPasswordField::setAccount(const QString& account) {
    // The count lets the first call through even for an empty account, which equals the initial
    // account_.
    if (account == account_ && asked_ > 0)
        return;
    account_ = account;
    // Each request keeps its own number. If account A asks as 1 and B as 2, A's late answer finds
    // asked_ at 2 and is dropped. An empty account takes a number too, so it also cancels an
    // answer still awaited.
    const int asked = ++asked_;
    // Must come before the field is disabled below: unticking a ticked box fires toggled, which
    // enables the field again.
    forget_->setChecked(false);
    if (account.isEmpty()) {
        edit_->setEnabled(false);
        showKept(false, QStringLiteral("a password needs a user and a broker"));
        return;
    }
    edit_->setEnabled(true);
    showKept(false, QStringLiteral("asking the system's keyring..."));
    readKeyringPassword(account, this, [this, asked](const KeyringAnswer& answer) {
        if (asked != asked_)
            return;
        switch (answer.kind) {
        case KeyringAnswer::Done:
            return showKept(true, QStringLiteral("kept in the system's keyring"));
        case KeyringAnswer::Missing:
            return showKept(false, QStringLiteral("none kept"));
        case KeyringAnswer::Failed:
            return showKept(
                false, QStringLiteral("the system's keyring cannot be read"),
                QStringLiteral("The system's keyring cannot be read: %1").arg(answer.error));
        }
    });
}

void KeyringPasswordField::showKept(bool kept, const QString& placeholder, const QString& why) {
    edit_->setPlaceholderText(placeholder);
    // Built from kAbout each time, so the reason of an earlier failure does not linger.
    edit_->setToolTip(why.isEmpty() ? kAbout : kAbout + QStringLiteral("\n\n") + why);
    forget_->setVisible(kept);
}

bool KeyringPasswordField::typed() const {
    return !edit_->text().isEmpty();
}

bool KeyringPasswordField::changed() const {
    return typed() || forget_->isChecked();
}

// Call it when changed() is true: with the box unticked and nothing typed, an empty password would
// be stored. If the field is destroyed first, `done` is not called.
void KeyringPasswordField::save(const QString& account,
                                std::function<void(const QString& error)> done) {
    const auto answered = [done = std::move(done)](const KeyringAnswer& answer) {
        done(answer.kind == KeyringAnswer::Failed ? answer.error : QString());
    };
    if (forget_->isChecked())
        forgetKeyringPassword(account, this, answered);
    else
        storeKeyringPassword(account, edit_->text(), this, answered);
}

} // namespace kelvara
