#pragma once

#include <QString>
#include <exception>

// Every failure of the program is an exception derived from Exception; the
// message is what the user sees in the error box.
class Exception : public std::exception {
public:
    explicit Exception(QString message) : message_(std::move(message)), utf8_(message_.toUtf8()) {}
    const QString& Message() const { return message_; }
    const char* what() const noexcept override { return utf8_.constData(); }

private:
    QString message_;
    QByteArray utf8_;
};

// A text that is not a number where one is needed.
class EConvertError : public Exception {
public:
    using Exception::Exception;
};

// A settings value that cannot be read or written as asked.
class ERegistryException : public Exception {
public:
    using Exception::Exception;
};
