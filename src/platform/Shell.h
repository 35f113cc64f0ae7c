#pragma once

#include <QString>

// Hands a web or mail address to whatever the desktop has registered for it
// and returns at once; the outcome is not looked at.
void ShellOpen(const QString& address);
