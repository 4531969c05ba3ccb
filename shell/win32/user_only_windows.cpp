#include "shell/win32/user_only_windows.h"

#include <aclapi.h>
#include <sddl.h>

#include <string>

#include "ledger/base/win32_handle_windows.h"

namespace lumbrel {

namespace {

// The TOKEN_USER of this process, in a buffer of the size the token asks for; empty on failure.
std::vector<unsigned char> tokenUser() {
    HANDLE opened = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &opened)) {
        return {};
    }
    const kernelHandle token(opened);
    DWORD size = 0;
    (void)GetTokenInformation(token.get(), TokenUser, nullptr, 0, &size);
    std::vector<unsigned char> user(size);
    if (size == 0 || !GetTokenInformation(token.get(), TokenUser, user.data(), size, &size)) {
        return {};
    }
    return user;
}

PSID sidOf(std::vector<unsigned char>& user) {
    return user.empty() ? nullptr : reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid;
}

}  // namespace

userOnlySecurity::userOnlySecurity() {
    std::vector<unsigned char> user = tokenUser();
    LPWSTR sidText = nullptr;
    if (!sidOf(user) || !ConvertSidToStringSidW(sidOf(user), &sidText)) {
        return;
    }
    const std::wstring sid(sidText);
    LocalFree(sidText);
    // Owner: the user, set explicitly: an elevated token would otherwise make the Administrators
    // group the owner, and the owner check of the next instance would take it for another's.
    // Protected DACL with one entry: the user may do everything, nobody else anything.
    const std::wstring sddl = L"O:" + sid + L"D:P(A;;GA;;;" + sid + L")";
    PSECURITY_DESCRIPTOR made = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1, &made, nullptr)) {
        return;
    }
    descriptor_.reset(made);
    attributes_ = SECURITY_ATTRIBUTES{sizeof(SECURITY_ATTRIBUTES), made, FALSE};
}

bool ownedByCurrentUser(HANDLE object) {
    std::vector<unsigned char> user = tokenUser();
    PSID owner = nullptr;
    PSECURITY_DESCRIPTOR described = nullptr;
    if (!sidOf(user) || GetSecurityInfo(object, SE_KERNEL_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr,
                                        nullptr, nullptr, &described) != ERROR_SUCCESS) {
        return false;
    }
    const bool same = owner && EqualSid(owner, sidOf(user));
    LocalFree(described);
    return same;
}

}  // namespace lumbrel
