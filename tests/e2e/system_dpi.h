#pragma once
// The system DPI as Wine reads it when a program starts, set for the programs started while it
// lives.

#include <windows.h>

namespace lumbrel::e2e {

class systemDpi {
public:
    explicit systemDpi(DWORD dpi) {
        ok_ = RegSetKeyValueW(HKEY_CURRENT_USER, key, L"LogPixels", REG_DWORD, &dpi, sizeof dpi) == ERROR_SUCCESS;
    }
    ~systemDpi() { RegDeleteKeyValueW(HKEY_CURRENT_USER, key, L"LogPixels"); }
    systemDpi(const systemDpi&) = delete;
    systemDpi& operator=(const systemDpi&) = delete;
    bool ok() const { return ok_; }

private:
    static constexpr const wchar_t* key = L"Control Panel\\Desktop";
    bool ok_ = false;
};

}  // namespace lumbrel::e2e
