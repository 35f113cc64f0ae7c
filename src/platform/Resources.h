#pragma once

#include <QIcon>

// Registers the program's compiled-in resources (":/..."). The core library is
// static, so its resource data is linked only when referenced; every loader
// calls this first. Safe to call any number of times.
void InitResources();

// The program's icon: scalable, with a 32 x 32 16-color bitmap for small sizes.
QIcon AppIcon();
