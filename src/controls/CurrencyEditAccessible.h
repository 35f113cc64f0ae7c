#pragma once

#include <QString>

class QAccessibleInterface;
class QObject;

// The accessible interface of the numeric field: one editable text with its
// caret and selection, and no children. The text box it is built on would
// show its text area and its two scroll bars (which are always off) as
// separate parts. Install with QAccessible::installFactory.
QAccessibleInterface* CurrencyEditAccessibleFactory(const QString& className, QObject* object);
