#include "platform/DisplayCheck.h"

// Where the desktop is part of the system (Windows), it is always there.
QString DisplayUnreachableReason(const QString&) {
    return QString();
}
