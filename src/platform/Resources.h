#pragma once

#include <QIcon>
#include <QImage>
#include <QString>

// Registers the program's compiled-in resources (":/..."). The core library is
// static, so its resource data is linked only when referenced; every loader
// calls this first. Safe to call any number of times.
void InitResources();

// A picture compiled into the program (":/..."), read by Qt's own handler for
// FORMAT ("png", "xpm") without loading any image plugin. Null when it cannot
// be read.
QImage ReadBuiltInPicture(const QString& path, const char* format);

// The program's icon: scalable, with a 32 x 32 16-color bitmap for small sizes.
QIcon AppIcon();
