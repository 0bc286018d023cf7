#pragma once

#include <QPlainTextEdit>

#include <cstdint>
#include <string>

namespace kelvara {

class ReceivedLog;

// Memo1: shows the log of received data. Disabled, so that it takes no focus and no
// input, yet drawn like an enabled white text area; no wrapping, no scroll bars, and
// the newest text always in view.
class LogView : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit LogView(QWidget* parent = nullptr);

    // Shows the log's text, unless this revision of it is already shown.
    void showLog(const ReceivedLog& log);

    // The log's bytes as shown: lines break at CR LF only. Any other control byte,
    // a lone CR or LF among them, appears as its Unicode control picture so that it
    // cannot pass for a line break; bytes from 128 up read as Latin-1.
    static QString displayText(const std::string& bytes);

private:
    void useEnabledColoursWhenDisabled();

    std::uint64_t shownRevision_ = 0;
    bool shownAny_ = false;
};

} // namespace kelvara
