#include "platform/Resources.h"

#include <QtGlobal>

// Q_INIT_RESOURCE declares the registration function at the call site, so it
// must be used outside any namespace.
static void RegisterKromloResources() {
    Q_INIT_RESOURCE(kromlo);
}

void InitResources() {
    static const bool registered = (RegisterKromloResources(), true);
    Q_UNUSED(registered);
}
