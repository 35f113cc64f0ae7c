#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>

class RegistryBackend;
struct RegValue;

// The current user's typed settings store, rooted at HKEY_CURRENT_USER. On
// Windows it is the registry itself; elsewhere a `.reg` text file in the
// user's config folder ($XDG_CONFIG_HOME/Vellmark/Kromlo.reg) that holds the
// same keys and typed values, so every read error arises the same way.
//
// Paths separate keys with "\"; a leading "\" makes a path absolute from the
// root, otherwise it is relative to the open key (or the root when none is
// open). With no key open, values are those of the root key itself.
//
// Failures of reads and writes throw ERegistryException with the value's name
// in the message.
class TRegistry {
public:
    TRegistry();
    ~TRegistry();
    TRegistry(const TRegistry&) = delete;
    TRegistry& operator=(const TRegistry&) = delete;

    // Opens an existing key for reading only. False, and nothing changed or
    // created, when the key is missing or cannot be read.
    bool OpenKeyReadOnly(const QString& path);

    // Opens a key for reading and writing; with `create`, creates it and any
    // missing parent keys, lasting. False when that fails. On failure the key
    // open before stays open.
    bool OpenKey(const QString& path, bool create);

    // Back to the root key.
    void CloseKey();

    // True when the open key has a value of that name, whatever its type.
    bool ValueExists(const QString& name) const;

    // The value as a signed 32-bit integer (REG_DWORD, little-endian).
    // "Failed to get data for '<name>'" when it is missing or its data does not
    // fit in 4 bytes; "Invalid data type for '<name>'" when it fits but is not a
    // REG_DWORD. Text data is measured as the byte-string interface of the
    // registry reports it, one byte per character and the terminating NUL, so a
    // text of up to three characters fits and one of four does not.
    std::int32_t ReadInteger(const QString& name);

    // The value's text up to its first NUL, REG_SZ and REG_EXPAND_SZ alike
    // (variables are not expanded). Empty for data of size 0 of any type and
    // for a missing value; "Invalid data type for '<name>'" for other types.
    QString ReadString(const QString& name);

    // Store a REG_DWORD of 4 bytes, or a REG_SZ of the text and its terminating
    // NUL. Outside an update each write is durable when it returns. "Failed to
    // set data for '<name>'" when the value cannot be written (also for a
    // read-only key); the value is then not written. A write that fails during
    // an update first ends the update as EndUpdate does, so the writes before
    // it are stored, and then fails.
    void WriteInteger(const QString& name, std::int32_t value);
    void WriteString(const QString& name, const QString& text);

    // Starts an update: the writes until EndUpdate become one change of the
    // store. Outside Windows the settings file is then replaced once, under
    // one lock, so another program sees all of them or none, and the disk is
    // flushed once rather than once per value. The lock is held from here on
    // (when it can be had within its wait), so what the update reads is what
    // the file holds when the update is stored; other programs' writes wait
    // for it, and so do writes through another TRegistry of this program.
    // Each write is still checked when it is made, and reads see it at once.
    // An update already open goes on.
    void BeginUpdate();

    // Stores the update's writes. When that fails, none of them is stored and
    // the error is "Failed to set data for '<name>'" with the update's first
    // value, as if each write had gone to the store by itself and the first
    // had failed. An update still open when the registry object goes away is
    // stored then, without a report.
    void EndUpdate();

    // Tests make chosen writes fail: while the hook returns true for a value
    // name, writing that value throws as a failed write and writes nothing.
    // Returns the previous hook; an empty hook restores normal writing.
    using WriteFailureHook = std::function<bool(const QString& valueName)>;
    static WriteFailureHook SetWriteFailureHookForTesting(WriteFailureHook hook);

private:
    QString AbsolutePath(const QString& path) const;
    bool Open(const QString& path, bool readOnly, bool create);
    void Write(const QString& name, const RegValue& value);

    std::unique_ptr<RegistryBackend> backend_;
    QString currentPath_; // of the open key below the root, without leading "\"; "" = root
    bool updating_ = false;
    QStringList updateNames_; // the value names written in the open update, in order
};
