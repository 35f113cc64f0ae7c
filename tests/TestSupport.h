#pragma once

#include <QString>
#include <QStringList>

// Collects what the error box would have shown, instead of showing it, for as
// long as it lives.
class ErrorBoxRecorder {
public:
    ErrorBoxRecorder();
    ~ErrorBoxRecorder();
    QStringList messages;
    QStringList captions;
};
