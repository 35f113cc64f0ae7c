/*
 * Resolves key paths against the open key, hands typed values to and from a backend, and turns
 * failures into ERegistryException messages that name the value. Opening a key sets the path that
 * later relative opens build on, and reads and writes go to that key. Both typed writes pass
 * through Write, which also records names during an update so that EndUpdate has one to report.
 * The write failure hook is shared by all registry objects.
 */
#include "registry/Registry.h"

#include "base/Exceptions.h"
#include "registry/RegistryBackend.h"

#include <QCoreApplication>

namespace {

TRegistry::WriteFailureHook& FailureHookSlot() {
    static TRegistry::WriteFailureHook hook;
    return hook;
}

// `format` is one of the texts marked below for translation, in context
// TRegistry; the message is in the user's language.
[[noreturn]] void Fail(const char* format, const QString& name) {
    throw ERegistryException(QCoreApplication::translate("TRegistry", format).arg(name));
}

// The size the byte-string interface of the registry reports: text is
// converted to one byte per character (the terminating NUL included), any
// other data keeps its size.
qsizetype SizeAsReported(const RegValue& value) {
    // With the NUL, "abc" is 8 bytes and counts as 4, while "abcd" is 10 bytes and counts as 5.
    // Adding 1 rounds an odd trailing byte up to a whole character.
    const bool text = value.type == RegTypeString || value.type == RegTypeExpandString ||
                      value.type == RegTypeMultiString;
    return text ? (value.data.size() + 1) / 2 : value.data.size();
}

} // namespace

TRegistry::TRegistry() : backend_(CreateRegistryBackend()) {}

TRegistry::~TRegistry() {
    // Goes to the backend directly, because the member EndUpdate can throw and an exception
    // leaving a destructor would end the program.
    if (updating_)
        backend_->EndUpdate();
}

QString TRegistry::AbsolutePath(const QString& path) const {
    const bool absolute = path.startsWith(QLatin1Char('\\'));
    QString p = absolute ? path.mid(1) : path;
    while (p.endsWith(QLatin1Char('\\')))
        p.chop(1);
    // With "A\B" open, "C\" gives "A\B\C" and "\C" gives "C"; an empty path names the open key
    // itself.
    if (absolute || currentPath_.isEmpty())
        return p;
    return p.isEmpty() ? currentPath_ : currentPath_ + QLatin1Char('\\') + p;
}

bool TRegistry::Open(const QString& path, bool readOnly, bool create) {
    const QString absolute = AbsolutePath(path);
    if (!backend_->Open(absolute, readOnly, create))
        return false;
    // Set only after success, so relative paths still resolve against the key the backend kept
    // open.
    currentPath_ = absolute;
    return true;
}

bool TRegistry::OpenKeyReadOnly(const QString& path) {
    return Open(path, true, false);
}

bool TRegistry::OpenKey(const QString& path, bool create) {
    return Open(path, false, create);
}

void TRegistry::CloseKey() {
    backend_->Close();
    currentPath_.clear();
}

bool TRegistry::ValueExists(const QString& name) const {
    RegValue value;
    // A failed read also counts as absent here, without an exception.
    return backend_->Read(name, value) == RegistryBackend::ReadResult::Found;
}

std::int32_t TRegistry::ReadInteger(const QString& name) {
    RegValue value;
    // Size is judged before type, so the text "abcd" fails here and "abc" fails at the type check
    // below. A missing value throws too, unlike in ReadString.
    if (backend_->Read(name, value) != RegistryBackend::ReadResult::Found ||
        SizeAsReported(value) > 4)
        Fail(QT_TRANSLATE_NOOP("TRegistry", "Failed to get data for '%1'"), name);
    if (value.type != RegTypeDword)
        Fail(QT_TRANSLATE_NOOP("TRegistry", "Invalid data type for '%1'"), name);
    // Little-endian; shorter data leaves the high bytes zero.
    std::uint32_t n = 0;
    // The size check above keeps the shift at 24 or less. Bytes 2C 01 give 300, and empty data
    // gives 0.
    for (qsizetype i = 0; i < value.data.size(); ++i)
        n |= std::uint32_t(uchar(value.data[i])) << (8 * i);
    return std::int32_t(n);
}

QString TRegistry::ReadString(const QString& name) {
    RegValue value;
    switch (backend_->Read(name, value)) {
    case RegistryBackend::ReadResult::Found:
        break;
    case RegistryBackend::ReadResult::Missing:
        return QString();
    case RegistryBackend::ReadResult::Failed:
        Fail(QT_TRANSLATE_NOOP("TRegistry", "Failed to get data for '%1'"), name);
    }
    // Must come before the type check, so that empty data of any type reads as empty text.
    if (value.data.isEmpty())
        return QString();
    if (value.type != RegTypeString && value.type != RegTypeExpandString)
        Fail(QT_TRANSLATE_NOOP("TRegistry", "Invalid data type for '%1'"), name);
    // UTF-16LE up to the first NUL; an odd last byte is the low half of a
    // character.
    QString text;
    const auto* d = reinterpret_cast<const uchar*>(value.data.constData());
    for (qsizetype i = 0; i < value.data.size(); i += 2) {
        const char16_t unit = char16_t(d[i] | (i + 1 < value.data.size() ? d[i + 1] << 8 : 0));
        if (unit == 0)
            break;
        text += QChar(unit);
    }
    return text;
}

void TRegistry::WriteInteger(const QString& name, std::int32_t value) {
    Write(name, RegValue::Dword(value));
}

void TRegistry::WriteString(const QString& name, const QString& text) {
    Write(name, RegValue::String(text));
}

void TRegistry::Write(const QString& name, const RegValue& value) {
    const WriteFailureHook& hook = FailureHookSlot();
    // The hook is asked first; when it returns true, the backend is never called.
    if ((hook && hook(name)) || !backend_->Write(name, value)) {
        // This may itself throw, and the message then names the update's first value instead of
        // this one.
        EndUpdate(); // the writes before this one
        Fail(QT_TRANSLATE_NOOP("TRegistry", "Failed to set data for '%1'"), name);
    }
    if (updating_)
        updateNames_ << name;
}

void TRegistry::BeginUpdate() {
    // Updates do not nest: the first EndUpdate closes the update, however often this was called.
    if (updating_)
        return;
    backend_->BeginUpdate();
    updating_ = true;
}

void TRegistry::EndUpdate() {
    if (!updating_)
        return;
    // State is reset before the backend is called, so a throw below still leaves the object ready
    // for a new update.
    updating_ = false;
    const QStringList names = std::move(updateNames_);
    updateNames_.clear();
    if (!backend_->EndUpdate() && !names.isEmpty())
        Fail(QT_TRANSLATE_NOOP("TRegistry", "Failed to set data for '%1'"), names.front());
}

TRegistry::WriteFailureHook TRegistry::SetWriteFailureHookForTesting(WriteFailureHook hook) {
    WriteFailureHook previous = std::move(FailureHookSlot());
    FailureHookSlot() = std::move(hook);
    return previous;
}
