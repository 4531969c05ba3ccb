#pragma once
// The system DPI as Wine reads it when a program starts, set for the programs started while it
// lives.

#include <windows.h>

namespace lumbrel::e2e {

// The prefix's system DPI (HKCU\Control Panel\Desktop\LogPixels) for the programs started while
// it lives; the previous value comes back afterwards.
class systemDpi {
public:
    explicit systemDpi(DWORD dpi) {
        if (RegCreateKeyExW(HKEY_CURRENT_USER, L"Control Panel\\Desktop", 0, nullptr, 0, KEY_QUERY_VALUE | KEY_SET_VALUE,
                            nullptr, &key_, nullptr) != ERROR_SUCCESS) {
            key_ = nullptr;
            return;
        }
        DWORD size = sizeof previous_;
        hadValue_ = RegQueryValueExW(key_, L"LogPixels", nullptr, nullptr, reinterpret_cast<BYTE*>(&previous_),
                                     &size) == ERROR_SUCCESS;
        set_ = RegSetValueExW(key_, L"LogPixels", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&dpi), sizeof dpi) ==
               ERROR_SUCCESS;
    }
    ~systemDpi() {
        if (key_ == nullptr) {
            return;
        }
        if (hadValue_) {
            RegSetValueExW(key_, L"LogPixels", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&previous_), sizeof previous_);
        } else {
            RegDeleteValueW(key_, L"LogPixels");
        }
        RegCloseKey(key_);
    }
    systemDpi(const systemDpi&) = delete;
    systemDpi& operator=(const systemDpi&) = delete;
    bool ok() const { return set_; }

private:
    HKEY key_ = nullptr;
    DWORD previous_ = 0;
    bool hadValue_ = false;
    bool set_ = false;
};

}  // namespace lumbrel::e2e
