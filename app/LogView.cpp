/*
 * Shows the received bytes as text in a disabled, read-only view that follows the end of the log.
 * showLog() compares revisions first and, when the log has changed, rebuilds the whole text
 * through displayText() and scrolls to its end.
 */
#include "app/LogView.h"

#include "capture/ReceivedLog.h"

namespace kelvara {
namespace {

constexpr char16_t kControlPictures = 0x2400; // U+2400 SYMBOL FOR NULL and onwards
constexpr char16_t kDeletePicture = 0x2421;

QChar shownCharacter(unsigned char byte) {
    // The pictures follow the order of the control codes: 0x0D becomes U+240D.
    if (byte < 0x20)
        return QChar(static_cast<char16_t>(kControlPictures + byte));
    // DEL lies outside that run, so adding its code to the base would give the wrong character.
    if (byte == 0x7f)
        return QChar(kDeletePicture);
    return QChar(static_cast<char16_t>(byte));
}

} // namespace

LogView::LogView(QWidget* parent) : QPlainTextEdit(parent) {
    setObjectName(QStringLiteral("Memo1"));
    setReadOnly(true);
    setEnabled(false);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // 0 would mean "use the size hint"; the log may shrink to one pixel.
    setMinimumHeight(1);
    useEnabledColoursWhenDisabled();
}

void LogView::useEnabledColoursWhenDisabled() {
    QPalette colours = palette();
    colours.setColor(QPalette::All, QPalette::Base, Qt::white);
    for (auto role : {QPalette::Text, QPalette::WindowText})
        colours.setColor(QPalette::Disabled, role, colours.color(QPalette::Active, role));
    setPalette(colours);
}

QString LogView::displayText(const std::string& bytes) {
    QString text;
    text.reserve(static_cast<qsizetype>(bytes.size()));
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // Only a complete pair breaks the line: CR CR LF gives one CR picture, then a line break.
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
            text += QChar(u'\n');
            ++i;
            continue;
        }
        text += shownCharacter(static_cast<unsigned char>(bytes[i]));
    }
    return text;
}

void LogView::showLog(const ReceivedLog& log) {
    // The flag is needed because a first revision of 0 would otherwise pass for one already shown.
    if (shownAny_ && shownRevision_ == log.Revision())
        return;
    // Painting is held back so that the replaced text does not flash at its top before the view
    // scrolls down.
    setUpdatesEnabled(false);
    setPlainText(displayText(log.Text()));
    moveCursor(QTextCursor::End);
    ensureCursorVisible();
    setUpdatesEnabled(true);
    shownRevision_ = log.Revision();
    shownAny_ = true;
}

} // namespace kelvara
