// The settings store on Windows: the registry under HKEY_CURRENT_USER, through
// its wide-character interface. TRegistry applies the rules of reading; this
// only moves typed data.

#include "registry/RegistryBackend.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <string>

namespace {

// Value names and paths as NUL-terminated UTF-16, the registry's own form.
std::wstring Wide(const QString& text) {
    return std::wstring(reinterpret_cast<const wchar_t*>(text.utf16()), std::size_t(text.size()));
}

class WinRegistryBackend final : public RegistryBackend {
public:
    WinRegistryBackend() = default;
    ~WinRegistryBackend() override { Close(); }
    WinRegistryBackend(const WinRegistryBackend&) = delete;
    WinRegistryBackend& operator=(const WinRegistryBackend&) = delete;

    bool Open(const QString& path, bool readOnly, bool create) override {
        const std::wstring subKey = Wide(path);
        HKEY key = nullptr;
        LSTATUS status;
        if (!readOnly && create) {
            DWORD disposition = 0;
            status = ::RegCreateKeyExW(HKEY_CURRENT_USER, subKey.c_str(), 0, nullptr,
                                       REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key,
                                       &disposition);
        } else {
            status = ::RegOpenKeyExW(HKEY_CURRENT_USER, subKey.c_str(), 0,
                                     readOnly ? KEY_READ : KEY_ALL_ACCESS, &key);
        }
        if (status != ERROR_SUCCESS)
            return false;
        Close();
        key_ = key;
        return true;
    }

    void Close() override {
        if (key_) {
            ::RegCloseKey(key_);
            key_ = nullptr;
        }
    }

    ReadResult Read(const QString& name, RegValue& value) override {
        const std::wstring valueName = Wide(name);
        DWORD type = REG_NONE;
        DWORD size = 0;
        LSTATUS status =
            ::RegQueryValueExW(Current(), valueName.c_str(), nullptr, &type, nullptr, &size);
        // The value may change between asking for its size and reading it; a
        // few tries are enough for any settings value.
        QByteArray data;
        for (int attempt = 0; status == ERROR_SUCCESS && attempt < 8; ++attempt) {
            data.resize(qsizetype(size));
            DWORD got = size;
            status = ::RegQueryValueExW(Current(), valueName.c_str(), nullptr, &type,
                                        reinterpret_cast<LPBYTE>(data.data()), &got);
            if (status == ERROR_MORE_DATA) {
                size = got;
                status = ERROR_SUCCESS;
                continue;
            }
            if (status == ERROR_SUCCESS) {
                data.resize(qsizetype(got));
                value.type = type;
                value.data = data;
                return ReadResult::Found;
            }
        }
        return status == ERROR_FILE_NOT_FOUND ? ReadResult::Missing : ReadResult::Failed;
    }

    bool Write(const QString& name, const RegValue& value) override {
        const std::wstring valueName = Wide(name);
        return ::RegSetValueExW(Current(), valueName.c_str(), 0, DWORD(value.type),
                                reinterpret_cast<const BYTE*>(value.data.constData()),
                                DWORD(value.data.size())) == ERROR_SUCCESS;
    }

    // The registry changes each value atomically and has no cheaper way to
    // store several, so an update stores every write at once and holds
    // nothing back.
    void BeginUpdate() override {}
    bool EndUpdate() override { return true; }

private:
    HKEY Current() const { return key_ ? key_ : HKEY_CURRENT_USER; }

    HKEY key_ = nullptr; // the open key; none means the root key itself
};

} // namespace

std::unique_ptr<RegistryBackend> CreateRegistryBackend() {
    return std::make_unique<WinRegistryBackend>();
}
