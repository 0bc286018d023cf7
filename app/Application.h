#pragma once

#include <QApplication>

namespace kelvara {

// The application object. Whatever escapes the handling of an event is shown by the
// exception display here, so that no exception crosses Qt's event loop.
class KelvaraApplication : public QApplication {
    Q_OBJECT
public:
    KelvaraApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;
};

} // namespace kelvara
