#include "app/MainForm.h"

#include "app/ButtonPicture.h"
#include "app/DockingToolBar.h"
#include "app/ExceptionDisplay.h"
#include "app/ListSelection.h"
#include "app/LogView.h"
#include "app/RadioGroup.h"
#include "app/WindowStyle.h"
#include "capture/InstrumentModels.h"
#include "capture/ReadingCodes.h"

#include <QApplication>
#include <QComboBox>
#include <QGuiApplication>
#include <QRadioButton>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolButton>

namespace kelvara {
namespace {

const char kBanner[] = "Kelvara V." KELVARA_VERSION " by " KELVARA_CREDIT ", " KELVARA_CONTACT;
const char kContactInfo[] = "info: " KELVARA_CONTACT;

// The client size at which the window opens: three dock rows (116), a 1-pixel log and
// the status bar (17).
constexpr QSize kOpeningSize(523, 134);
constexpr int kStatusBarHeight = 17;

void useWindowStyle() {
    // A style set on a widget does not reach its children, so the window's row heights
    // need the style on the whole application.
    if (!qobject_cast<KelvaraStyle*>(QApplication::style()))
        QApplication::setStyle(new KelvaraStyle);
}

} // namespace

TMainForm::TMainForm(QWidget* parent) : TMainForm(DeliveryBackEnds(), parent) {}

TMainForm::TMainForm(DeliveryBackEnds backEnds, QWidget* parent)
    : QMainWindow(parent), session_(std::make_unique<Session>(
                               mainThread_, kBanner, std::move(backEnds), sessionReports())),
      ComThread1(session_->Port()) {
    useWindowStyle();
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QStringLiteral("Kelvara"));
    setWindowIcon(programPicture());
    setFont(windowFont());
    // Bars dock in rows and columns, never as tabs, and move without animation.
    setDockOptions(QMainWindow::AllowNestedDocks);

    createToolbar();
    createComPortWindow();
    createPictureToolbar();
    createColorWindow();
    createKeyWindow();
    createSettingsWindow();
    arrangeTopDock();
    createLogAndStatusBar();
    createComponents();
    bindEvents();
    bindPortSettingEvents();
    bindPortMenus();
    applyDefaults();
    placeOnScreen();
}

TMainForm::~TMainForm() {
    Timer->stop();
    // A failure reported while the port closes goes to the exception display alone.
    mainThread_.setReceiveFailureHandler(nullptr);
    // The session ends its parts in its own order; every row given to the journal is
    // written before the window goes.
    session_.reset();
}

void TMainForm::createLogAndStatusBar() {
    Memo1 = new LogView(this);
    Memo1->setAccessibleName(QStringLiteral("Received data"));
    setCentralWidget(Memo1);
    Memo1->showLog(session_->Capture().Log());

    StatusBar = statusBar();
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    StatusBar->setFixedHeight(kStatusBarHeight);
    // Screen readers read the message itself, not a constant label.
    connect(StatusBar, &QStatusBar::messageChanged, StatusBar,
            [this](const QString& message) { StatusBar->setAccessibleName(message); });
}

void TMainForm::createComponents() {
    Timer = new QTimer(this);
    Timer->setObjectName(QStringLiteral("Timer"));
    Timer->setInterval(kTickInterval);
    Timer->start();
}

// Made before the controls, which it reaches through the window once they are.
SessionReports TMainForm::sessionReports() {
    return {[this](const std::string& text) { setStatusText(QString::fromStdString(text)); },
            [this](bool enabled) { ToolbarButtonExcel->setEnabled(enabled); },
            [](const std::string& message) { showException(message); },
            [this](const std::string& text) { showHold(QString::fromStdString(text)); },
            [this] { Memo1->showLog(session_->Capture().Log()); },
            [this] { close(); }};
}

void TMainForm::bindEvents() {
    connect(ToolbarButtonExcel, &QToolButton::clicked, this, guarded([this] { StartExcel(); }));
    connect(ToolbarButtonStart, &QToolButton::clicked, this, guarded([this] { Start(); }));
    connect(ToolbarButtonStop, &QToolButton::clicked, this, guarded([this] { PortStop(); }));
    connect(ToolbarButton2, &QToolButton::clicked, this, guarded([this] { Quit(); }));
    connect(ToolbarButtonReset, &QToolButton::clicked, this, guarded([this] { ResetButton(); }));
    connect(ToolbarButton971, &QToolButton::clicked, this, guarded([this] { About(); }));
    connect(RadioGroupComport, &RadioGroup::clicked, this, guarded([this] { ComChange(); }));
    connect(RadioGroupColor, &RadioGroup::clicked, this, guarded([this] { ColorSelect(); }));
    // The delivery chooses each line end's key as it sends it, from the choice of the
    // moment, however it was made (a click, a key, the settings restored).
    session_->SetEnterKeyChoice(KeySelect->itemIndex());
    connect(KeySelect, &RadioGroup::selected, this,
            [this](int choice) { session_->SetEnterKeyChoice(choice); });
    connect(Timer, &QTimer::timeout, this, guarded([this] { Timing(); }));
    // Not guarded: the serial component carries a failure of its handler back to the
    // receive thread, which ends and reports it.
    ComThread1.OnPacketReceived = [this](TComThread* Sender, std::string& buffer) {
        PacketReceived(Sender, buffer);
    };
    mainThread_.setReceiveFailureHandler(
        [this](const std::string& message) { runGuarded([&] { ReceiveFailed(message); }); });
}

void TMainForm::applyDefaults() {
    setStatusText(QString::fromLatin1(kContactInfo));
    // Selected from the program, so no list raises its change event: the serial
    // component keeps its own settings.
    ComboBoxBaudRate->setCurrentIndex(1);
    ComboBoxDataBits->setCurrentIndex(3);
    ComboBoxStopBits->setCurrentIndex(2);
    ComboBoxParity->setCurrentIndex(2);
    ComboBoxModel->setCurrentIndex(kMacbethRd918);
    RadioGroupColor->setItemIndex(kColorDirect);
    RadioGroupColor->setEnabled(false);
    ComboBoxCrLf->setCurrentIndex(1);
}

void TMainForm::placeOnScreen() {
    resize(kOpeningSize);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, kOpeningSize,
                                        screen->availableGeometry()));
}

int TMainForm::ModelIndex() const {
    return selectedPosition(ComboBoxModel);
}

OperatorChoices TMainForm::choices() const {
    return {ModelIndex(), RadioGroupColor->itemIndex()};
}

QString TMainForm::statusText() const {
    return StatusBar->currentMessage();
}

void TMainForm::setStatusText(const QString& text) {
    statusBeforeWait_.reset();
    StatusBar->showMessage(text);
}

} // namespace kelvara
