#pragma once

#include <QApplication>
#include <QString>
#include <exception>
#include <functional>

// The text the error box shows for a message: a full stop is added when the
// last character sorts after "." (so a message ending in a quote gets none).
// A quoted text of more than 80 characters (from the first to the last single
// quote) is shown as its first 40 and last 39 characters around an ellipsis;
// the message itself keeps the whole text.
QString ErrorBoxText(const QString& message);

// Shows the error box: caption the application title, the message by the rule
// above, an error icon and an OK button. Modal; returns when it is dismissed.
void ShowErrorBox(const QString& message);

// Shows the exception that is being handled (call inside a catch block).
void ShowCurrentException();

// Replaces the box: tests with a recorder, the command-line pick with a line
// on standard error. Returns the previous hook; an empty hook restores the
// real box.
using ErrorBoxHook = std::function<void(const QString& caption, const QString& text)>;
ErrorBoxHook SetErrorBoxHook(ErrorBoxHook hook);

// The application object. An exception that escapes an event handler is shown
// in the error box and the program goes on: exceptions must never unwind
// through Qt's event loop.
class TApplication : public QApplication {
public:
    TApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};
