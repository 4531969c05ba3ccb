/* A stand-in for wtsapi32.dll that reports another account signed in to the session, so that a
   setup running as this account sees itself elevated as someone else. A machine under test has
   one account; this is how the installer's refusal meets the case it is for. */
#include <windows.h>
#include <wtsapi32.h>

static BOOL copyOut(const wchar_t* text, LPWSTR* buffer, DWORD* bytes) {
    const DWORD size = (DWORD)((lstrlenW(text) + 1) * sizeof(wchar_t));
    wchar_t* copy = (wchar_t*)LocalAlloc(LMEM_FIXED, size);
    if (!copy) {
        return FALSE;
    }
    CopyMemory(copy, text, size);
    *buffer = copy;
    *bytes = size;
    return TRUE;
}

BOOL WINAPI WTSQuerySessionInformationW(HANDLE server, DWORD session, WTS_INFO_CLASS info, LPWSTR* buffer,
                                        DWORD* bytes) {
    (void)server;
    (void)session;
    if (info == WTSUserName) {
        return copyOut(L"someone", buffer, bytes);
    }
    if (info == WTSDomainName) {
        return copyOut(L"OTHERPC", buffer, bytes);
    }
    SetLastError(ERROR_NOT_SUPPORTED);
    return FALSE;
}

void WINAPI WTSFreeMemory(PVOID memory) { LocalFree(memory); }
