#include "TestSupport.h"

#include "platform/ErrorBox.h"

ErrorBoxRecorder::ErrorBoxRecorder() {
    SetErrorBoxHook([this](const QString& caption, const QString& text) {
        captions << caption;
        messages << text;
    });
}

ErrorBoxRecorder::~ErrorBoxRecorder() {
    SetErrorBoxHook({});
}
