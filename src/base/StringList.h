#pragma once

#include <QStringList>

// Lines of text, some of the form name=value, read and written by name. Names
// match without regard to case; a name missing from the list reads as "".
class TStringList {
public:
    QStringList Lines;

    QString value(const QString& name) const;
    // Replaces the value of the first line with that name, or appends
    // "name=value" when there is none.
    void setValue(const QString& name, const QString& value);

private:
    int indexOfName(const QString& name) const;
};
