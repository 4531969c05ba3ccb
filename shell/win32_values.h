#pragma once
// The Win32 numbers the behaviour passes through the desktop seam, each named once. Spelled in
// camel case so that a file that also includes <windows.h> does not see them replaced by its
// macros. win32_values_check_windows.cpp holds every one against <windows.h> in the Windows build.

#include <cstdint>

namespace lumbrel::win {

// Window messages.
inline constexpr std::uint32_t wmNull = 0x0000;
inline constexpr std::uint32_t wmDestroy = 0x0002;
inline constexpr std::uint32_t wmSize = 0x0005;
inline constexpr std::uint32_t wmClose = 0x0010;
inline constexpr std::uint32_t wmQueryEndSession = 0x0011;
inline constexpr std::uint32_t wmQuit = 0x0012;
inline constexpr std::uint32_t wmEndSession = 0x0016;
inline constexpr std::uint32_t wmGetMinMaxInfo = 0x0024;
inline constexpr std::uint32_t wmSetFont = 0x0030;
inline constexpr std::uint32_t wmContextMenu = 0x007B;
inline constexpr std::uint32_t wmNcHitTest = 0x0084;
inline constexpr std::uint32_t wmKeyDown = 0x0100;
inline constexpr std::uint32_t wmChar = 0x0102;
inline constexpr std::uint32_t wmSysChar = 0x0106;  // a character typed with Alt: a mnemonic
inline constexpr std::uint32_t wmCommand = 0x0111;
inline constexpr std::uint32_t wmTimer = 0x0113;
inline constexpr std::uint32_t wmCtlColorStatic = 0x0138;
inline constexpr std::uint32_t wmMouseMove = 0x0200;
inline constexpr std::uint32_t wmLButtonDown = 0x0201;
inline constexpr std::uint32_t wmLButtonUp = 0x0202;
inline constexpr std::uint32_t wmLButtonDblClk = 0x0203;
inline constexpr std::uint32_t wmRButtonDown = 0x0204;
inline constexpr std::uint32_t wmRButtonUp = 0x0205;
inline constexpr std::uint32_t wmPowerBroadcast = 0x0218;
inline constexpr std::uint32_t wmWtsSessionChange = 0x02B1;
inline constexpr std::uint32_t wmDpiChanged = 0x02E0;
inline constexpr std::uint32_t wmGetDpiScaledSize = 0x02E4;
inline constexpr std::uint32_t wmUser = 0x0400;
inline constexpr std::uint32_t wmApp = 0x8000;
inline constexpr std::uint32_t dmGetDefId = wmUser;  // asked by dialog navigation on Enter

// Power and session notices (wParam).
inline constexpr std::uintptr_t pbtApmSuspend = 4;
inline constexpr std::uintptr_t pbtApmResumeSuspend = 7;
inline constexpr std::uintptr_t pbtApmResumeAutomatic = 18;
inline constexpr std::uintptr_t wtsConsoleConnect = 1;
inline constexpr std::uintptr_t wtsConsoleDisconnect = 2;
inline constexpr std::uintptr_t wtsRemoteConnect = 3;
inline constexpr std::uintptr_t wtsRemoteDisconnect = 4;
inline constexpr std::uintptr_t wtsSessionLock = 7;
inline constexpr std::uintptr_t wtsSessionUnlock = 8;

// Control messages and notifications.
inline constexpr std::uint32_t bmGetCheck = 0x00F0;
inline constexpr std::uint32_t bmSetCheck = 0x00F1;
inline constexpr std::uint32_t cbAddString = 0x0143;
inline constexpr std::uint32_t cbResetContent = 0x014B;
inline constexpr std::uint32_t cbGetCount = 0x0146;
inline constexpr std::uint32_t cbGetCurSel = 0x0147;
inline constexpr std::uint32_t cbSetCurSel = 0x014E;
inline constexpr std::uint32_t lbAddString = 0x0180;
inline constexpr std::uint32_t lbInsertString = 0x0181;
inline constexpr std::uint32_t lbDeleteString = 0x0182;
inline constexpr std::uint32_t lbResetContent = 0x0184;
inline constexpr std::uint32_t lbSetCurSel = 0x0186;
inline constexpr std::uint32_t lbGetCurSel = 0x0188;
inline constexpr std::uint32_t lbGetCount = 0x018B;
inline constexpr std::uint32_t emSetCueBanner = 0x1501;
inline constexpr std::uint32_t cbnSelChange = 1;
inline constexpr std::uint32_t cbnSetFocus = 3;
inline constexpr std::uint32_t enChange = 0x0300;
inline constexpr std::intptr_t bstChecked = 1;
inline constexpr std::intptr_t lbErr = -1;  // also "no row selected"
inline constexpr std::intptr_t cbErr = -1;
inline constexpr std::uintptr_t vkTab = 0x09;
inline constexpr std::uintptr_t vkReturn = 0x0D;
inline constexpr std::uintptr_t vkEscape = 0x1B;
// The character Ctrl+Z types (SUB).
inline constexpr std::uintptr_t ctrlZ = 0x1A;
inline constexpr std::uint32_t dcHasDefId = 0x534B;  // high word of a DM_GETDEFID answer that names a button

// WM_SIZE's wParam for a window minimised: its client size is then 0 by 0.
inline constexpr std::uintptr_t sizeMinimized = 1;

// Font pitch and family: a monospaced face of the modern family (Consolas, Courier New).
inline constexpr std::uint32_t fixedPitch = 1;
inline constexpr std::uint32_t ffModern = 0x30;

// ShowWindow commands; the first three are also GetWindowPlacement's show states.
inline constexpr int swHide = 0;
inline constexpr int swShowNormal = 1;
inline constexpr int swShowMinimized = 2;
inline constexpr int swShowMaximized = 3;  // SW_MAXIMIZE
inline constexpr int swShowNoActivate = 4;
inline constexpr int swShow = 5;
inline constexpr int swMinimize = 6;
inline constexpr int swRestore = 9;

// Window styles.
inline constexpr std::uint32_t wsOverlapped = 0x00000000;
inline constexpr std::uint32_t wsChild = 0x40000000;
inline constexpr std::uint32_t wsPopup = 0x80000000;
inline constexpr std::uint32_t wsVisible = 0x10000000;
inline constexpr std::uint32_t wsCaption = 0x00C00000;  // a border and a dialog frame
inline constexpr std::uint32_t wsBorder = 0x00800000;
inline constexpr std::uint32_t wsVScroll = 0x00200000;
inline constexpr std::uint32_t wsSysMenu = 0x00080000;
inline constexpr std::uint32_t wsMinimizeBox = 0x00020000;
inline constexpr std::uint32_t wsMaximizeBox = 0x00010000;
inline constexpr std::uint32_t wsThickFrame = 0x00040000;  // a sizing border
inline constexpr std::uint32_t wsTabStop = 0x00010000;
inline constexpr std::uint32_t wsExTopmost = 0x00000008;
inline constexpr std::uint32_t wsExToolWindow = 0x00000080;
inline constexpr std::int32_t cwUseDefault = static_cast<std::int32_t>(0x80000000u);

// Window class styles.
inline constexpr std::uint32_t csVRedraw = 0x0001;
inline constexpr std::uint32_t csHRedraw = 0x0002;

// Control styles.
inline constexpr std::uint32_t ssLeft = 0x0000;
inline constexpr std::uint32_t ssCenter = 0x0001;
inline constexpr std::uint32_t ssNoPrefix = 0x0080;      // "&" is shown, not taken as a mnemonic
inline constexpr std::uint32_t ssEndEllipsis = 0x4000;  // a text too long ends in "..."
inline constexpr std::uint32_t bsAutoCheckBox = 0x0003;
inline constexpr std::uint32_t esMultiLine = 0x0004;
inline constexpr std::uint32_t esAutoVScroll = 0x0040;
inline constexpr std::uint32_t esAutoHScroll = 0x0080;
inline constexpr std::uint32_t esReadOnly = 0x0800;
inline constexpr std::uint32_t lbsNoIntegralHeight = 0x0100;
// The list box tells its parent of clicks and double-clicks (LBN_SELCHANGE, LBN_DBLCLK).
inline constexpr std::uint32_t lbsNotify = 0x0001;
inline constexpr std::uint32_t lbnDblClk = 2;
inline constexpr std::uint32_t cbsDropDownList = 0x0003;

// The tracker's two top-level windows: the main window can be minimised, maximised and resized,
// the mini timer floats above other windows and stays off the taskbar.
inline constexpr std::uint32_t mainWindowStyle =
    wsOverlapped | wsCaption | wsSysMenu | wsMinimizeBox | wsMaximizeBox | wsThickFrame;
inline constexpr std::uint32_t miniWindowStyle = wsCaption | wsSysMenu;
inline constexpr std::uint32_t miniWindowExStyle = wsExToolWindow | wsExTopmost;
// The Correct window has a caption and a close box; the prompt after an absence floats like the
// mini timer.
inline constexpr std::uint32_t dialogWindowStyle = wsCaption | wsSysMenu;
inline constexpr std::uint32_t promptWindowStyle = wsCaption | wsSysMenu;
inline constexpr std::uint32_t promptWindowExStyle = wsExToolWindow | wsExTopmost;

// Message box flags and answers.
inline constexpr std::uint32_t mbOk = 0x00;
inline constexpr std::uint32_t mbYesNo = 0x04;
inline constexpr std::uint32_t mbIconError = 0x10;
inline constexpr std::uint32_t mbIconWarning = 0x30;
inline constexpr std::uint32_t mbIconInformation = 0x40;
inline constexpr std::uint32_t mbYesNoWarning = mbYesNo | mbIconWarning;
inline constexpr int idOk = 1;
inline constexpr int idCancel = 2;
inline constexpr int idYes = 6;
inline constexpr int idNo = 7;

// Notification area and menus.
inline constexpr std::uint32_t nimAdd = 0;
inline constexpr std::uint32_t nimModify = 1;
inline constexpr std::uint32_t nimDelete = 2;
inline constexpr std::uint32_t nifMessage = 0x01;
inline constexpr std::uint32_t nifIcon = 0x02;
inline constexpr std::uint32_t nifTip = 0x04;
inline constexpr std::uint32_t nifMessageIconTip = nifMessage | nifIcon | nifTip;
inline constexpr std::uint32_t mfString = 0;
inline constexpr std::uint32_t mfChecked = 0x0008;
inline constexpr std::uint32_t mfSeparator = 0x0800;
inline constexpr std::uint32_t tpmRightButton = 0x0002;
inline constexpr std::uint32_t tpmReturnCmd = 0x0100;
inline constexpr std::uint32_t tpmReturnCmdRightButton = tpmReturnCmd | tpmRightButton;

// Resources, fonts and errors.
inline constexpr std::uintptr_t idiApplication = 32512;
inline constexpr std::uintptr_t idcArrow = 32512;
inline constexpr std::uint32_t errorAccessDenied = 5;
inline constexpr std::uint32_t errorInvalidHandle = 6;
inline constexpr std::uint32_t errorAlreadyExists = 183;
inline constexpr int fwNormal = 400;
inline constexpr int fwBold = 700;
inline constexpr int cleartypeQuality = 5;
inline constexpr int defaultCharset = 1;

// Colours, as COLORREF (0x00BBGGRR).
constexpr std::uint32_t rgb(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    return static_cast<std::uint32_t>(red) | (static_cast<std::uint32_t>(green) << 8) |
           (static_cast<std::uint32_t>(blue) << 16);
}
inline constexpr std::uint32_t backgroundColour = rgb(29, 16, 23);
inline constexpr std::uint32_t staticTextColour = rgb(250, 235, 246);

}  // namespace lumbrel::win
