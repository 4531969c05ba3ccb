#pragma once
// The Win32 numbers the behaviour passes through the desktop seam. Spelled in camel case so that
// a file that also includes <windows.h> does not see them replaced by its macros.

#include <cstdint>

namespace lumbrel::win {

// Window messages.
inline constexpr std::uint32_t wmNull = 0;
inline constexpr std::uint32_t wmDestroy = 2;
inline constexpr std::uint32_t wmClose = 16;
inline constexpr std::uint32_t wmQueryEndSession = 17;
inline constexpr std::uint32_t wmEndSession = 22;
inline constexpr std::uint32_t wmSetFont = 48;
inline constexpr std::uint32_t wmContextMenu = 123;
inline constexpr std::uint32_t wmCommand = 273;
inline constexpr std::uint32_t wmTimer = 275;
inline constexpr std::uint32_t wmCtlColorStatic = 312;
inline constexpr std::uint32_t wmMouseMove = 512;
inline constexpr std::uint32_t wmLButtonDown = 513;
inline constexpr std::uint32_t wmLButtonUp = 514;
inline constexpr std::uint32_t wmLButtonDblClk = 515;
inline constexpr std::uint32_t wmRButtonUp = 517;
inline constexpr std::uint32_t wmPowerBroadcast = 536;
inline constexpr std::uint32_t wmWtsSessionChange = 689;
inline constexpr std::uint32_t dmGetDefId = 0x400;  // WM_USER: asked by dialog navigation on Enter

// Power and session notices (wParam).
inline constexpr std::uintptr_t pbtApmSuspend = 4;
inline constexpr std::uintptr_t pbtApmResumeSuspend = 7;
inline constexpr std::uintptr_t pbtApmResumeAutomatic = 18;
inline constexpr std::uintptr_t wtsSessionLock = 7;
inline constexpr std::uintptr_t wtsSessionUnlock = 8;

// Control messages and notifications.
inline constexpr std::uint32_t bmGetCheck = 240;
inline constexpr std::uint32_t bmSetCheck = 241;
inline constexpr std::uint32_t cbAddString = 323;
inline constexpr std::uint32_t cbGetCurSel = 327;
inline constexpr std::uint32_t cbSetCurSel = 334;
inline constexpr std::uint32_t lbAddString = 384;
inline constexpr std::uint32_t lbResetContent = 388;
inline constexpr std::uint32_t lbSetCurSel = 390;
inline constexpr std::uint32_t lbGetCurSel = 392;
inline constexpr std::uint32_t emSetCueBanner = 0x1501;
inline constexpr std::uint32_t cbnSelChange = 1;
inline constexpr std::intptr_t bstChecked = 1;
inline constexpr std::uint32_t dcHasDefId = 0x534B;  // high word of a DM_GETDEFID answer that names a button

// ShowWindow commands.
inline constexpr int swHide = 0;
inline constexpr int swShowNoActivate = 4;
inline constexpr int swShow = 5;
inline constexpr int swRestore = 9;

// Styles.
inline constexpr std::uint32_t wsChild = 0x40000000;
inline constexpr std::uint32_t wsTabStop = 0x00010000;
inline constexpr std::uint32_t mainWindowStyle = 0xCA0000;   // overlapped, caption, system menu, minimize box
inline constexpr std::uint32_t miniWindowStyle = 0xC80000;   // caption, system menu
inline constexpr std::uint32_t miniWindowExStyle = 0x88;     // tool window, topmost
inline constexpr std::int32_t cwUseDefault = static_cast<std::int32_t>(0x80000000u);

// Message box flags and answers.
inline constexpr std::uint32_t mbIconError = 16;
inline constexpr std::uint32_t mbIconWarning = 48;
inline constexpr std::uint32_t mbYesNoWarning = 52;
inline constexpr std::uint32_t mbIconInformation = 64;
inline constexpr int idYes = 6;

// Notification area and menus.
inline constexpr std::uint32_t nimAdd = 0;
inline constexpr std::uint32_t nimDelete = 2;
inline constexpr std::uint32_t nifMessageIconTip = 7;
inline constexpr std::uint32_t mfString = 0;
inline constexpr std::uint32_t tpmReturnCmdRightButton = 0x102;

// Resources and errors.
inline constexpr std::uintptr_t idiApplication = 32512;
inline constexpr std::uintptr_t idcArrow = 32512;
inline constexpr std::uint32_t errorAlreadyExists = 183;
inline constexpr int cleartypeQuality = 5;
inline constexpr int defaultCharset = 1;

// Colours (COLORREF 0x00BBGGRR).
inline constexpr std::uint32_t backgroundColour = 0x17101D;  // red 29, green 16, blue 23
inline constexpr std::uint32_t staticTextColour = 0xF6EBFA;  // red 250, green 235, blue 246

}  // namespace lumbrel::win
