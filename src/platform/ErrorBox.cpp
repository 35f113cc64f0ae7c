#include "platform/ErrorBox.h"

#include "base/Exceptions.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <utility>

namespace {

// The most characters of a quoted text the box shows, the ellipsis included.
// Laying out a text costs time by its length: a value of 640,000 characters
// would keep the box from showing for seconds, and nobody reads it there.
constexpr qsizetype kMaxQuotedLength = 80;

ErrorBoxHook& Hook() {
    static ErrorBoxHook hook;
    return hook;
}

// The message with the text between its first and last single quote
// shortened in the middle, when it is longer than the box shows: its start,
// an ellipsis and its end. A surrogate pair is never cut in two.
QString ShortenQuoted(const QString& message) {
    const qsizetype open = message.indexOf(QLatin1Char('\''));
    const qsizetype close = message.lastIndexOf(QLatin1Char('\''));
    if (open < 0 || close - open - 1 <= kMaxQuotedLength)
        return message;
    qsizetype headEnd = open + 1 + kMaxQuotedLength / 2;
    qsizetype tailStart = close - (kMaxQuotedLength - 1 - kMaxQuotedLength / 2);
    if (message.at(headEnd - 1).isHighSurrogate())
        --headEnd;
    if (message.at(tailStart).isLowSurrogate())
        ++tailStart;
    return message.left(headEnd) + QChar(0x2026) + message.mid(tailStart);
}

} // namespace

QString ErrorBoxText(const QString& message) {
    const QString shown = ShortenQuoted(message);
    if (!shown.isEmpty() && shown.back() > QLatin1Char('.'))
        return shown + QLatin1Char('.');
    return shown;
}

void ShowErrorBox(const QString& message) {
    const QString caption = QCoreApplication::applicationName();
    const QString text = ErrorBoxText(message);
    if (Hook()) {
        Hook()(caption, text);
        return;
    }
    QMessageBox box(QMessageBox::Critical, caption, text, QMessageBox::Ok);
    // Shown with no window of the program active (a capture hides them all),
    // the box asks for the keys itself: a Wayland desktop gives them only to
    // a window that asks, so Return and Esc reach its button.
    box.show();
    box.activateWindow();
    box.exec();
}

void ShowCurrentException() {
    try {
        throw;
    } catch (const Exception& e) {
        ShowErrorBox(e.Message());
    } catch (const std::bad_alloc&) {
        ShowErrorBox(QCoreApplication::translate("ErrorBox", "Out of memory"));
    } catch (const std::exception& e) {
        ShowErrorBox(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        ShowErrorBox(QCoreApplication::translate("ErrorBox", "Unknown error"));
    }
}

ErrorBoxHook SetErrorBoxHook(ErrorBoxHook hook) {
    return std::exchange(Hook(), std::move(hook));
}

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool TApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        ShowCurrentException();
        return false;
    }
}
