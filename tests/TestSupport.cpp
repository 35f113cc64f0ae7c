/*
 * Records each error box's caption and text at matching list positions.
 */
#include "TestSupport.h"

ErrorBoxRecorder::ErrorBoxRecorder()
    : hook_(SetErrorBoxHook, [this](const QString& caption, const QString& text) {
          captions << caption;
          messages << text;
      }) {}
