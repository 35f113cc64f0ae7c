#include "TestSupport.h"

ErrorBoxRecorder::ErrorBoxRecorder()
    : hook_(SetErrorBoxHookForTesting, [this](const QString& caption, const QString& text) {
          captions << caption;
          messages << text;
      }) {}
