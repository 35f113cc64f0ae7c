#pragma once

#include "registry/RegFile.h"

#include <QString>
#include <functional>
#include <memory>

// The store under the current user's root key on one system. TRegistry keeps
// the rules of reading and writing; a backend only opens keys and moves typed
// values in and out.
class RegistryBackend {
public:
    virtual ~RegistryBackend() = default;

    // Opens `path` below the root key ("" is the root; keys separated by "\").
    // With `readOnly` the key must exist and is never created; otherwise it is
    // opened with full access, and created with its parents when `create`.
    // On failure the key open before stays open.
    virtual bool Open(const QString& path, bool readOnly, bool create) = 0;

    // Back to the root key.
    virtual void Close() = 0;

    enum class ReadResult { Found, Missing, Failed };
    // The value's type and its data in full.
    virtual ReadResult Read(const QString& name, RegValue& value) = 0;

    // Stores the value durably; false when it cannot. During an update the
    // value may instead be checked and held back for EndUpdate; a value read
    // back before then reads as written.
    virtual bool Write(const QString& name, const RegValue& value) = 0;

    // Starts an update: the writes until EndUpdate may be held back and
    // stored together. A store that takes each value atomically by itself may
    // store each write at once instead.
    virtual void BeginUpdate() = 0;

    // Stores what the update held back, all of it or none of it; false when
    // none could be stored.
    virtual bool EndUpdate() = 0;
};

// The backend of this system.
std::unique_ptr<RegistryBackend> CreateRegistryBackend();

#ifndef _WIN32
// Tests play a file system that lacks some calls: before the settings file's
// "link" or "fchmod" is made, the hook gets the call's name and returns the
// error to fail it with instead (an errno value), or 0 to make the call.
// Returns the previous hook; an empty hook makes every call.
using FileCallHook = std::function<int(const char* call)>;
FileCallHook SetFileCallHookForTesting(FileCallHook hook);
#endif
