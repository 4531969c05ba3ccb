// Holds every Win32 number the shell names in win32_values.h to the value <windows.h> gives it,
// so that a wrong one fails the Windows build instead of a message going astray at run time.

#define OEMRESOURCE  // OIC_ and OCR_ numbers, for the stock icon and cursor below
#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>
#include <wtsapi32.h>

#include <cstddef>

#include "shell/desktop.h"
#include "shell/ids.h"
#include "shell/win32_values.h"

namespace lumbrel::win {
namespace {

// The two sides rarely share a type: the names are std::uint32_t, std::uintptr_t, std::intptr_t or
// int, the macros whatever <windows.h> spells. Separate template parameters take both as they are,
// and constexpr lets static_assert call it.
template <typename Named, typename Api>
constexpr bool same(Named named, Api api) {
    // Widening to 64 bits sign-extends a signed value, so signedness counts as well as the bits:
    // -1 becomes sixteen F digits, while a std::uint32_t 0xFFFFFFFF stays 4294967295 and would not
    // match it.
    return static_cast<unsigned long long>(named) == static_cast<unsigned long long>(api);
}

// # quotes an argument as written, before expansion, so a failure reads "wmNull is not WM_NULL"
// although same() receives the number. Commas inside RGB(...) are shielded by its parentheses and
// do not split the argument.
#define LUMBREL_CHECK(name, api) static_assert(same(name, api), #name " is not " #api)

LUMBREL_CHECK(wmNull, WM_NULL);
LUMBREL_CHECK(wmDestroy, WM_DESTROY);
LUMBREL_CHECK(wmSize, WM_SIZE);
LUMBREL_CHECK(wmGetMinMaxInfo, WM_GETMINMAXINFO);
LUMBREL_CHECK(sizeMinimized, SIZE_MINIMIZED);
LUMBREL_CHECK(wsMaximizeBox, WS_MAXIMIZEBOX);
LUMBREL_CHECK(wsThickFrame, WS_THICKFRAME);
LUMBREL_CHECK(fixedPitch, FIXED_PITCH);
LUMBREL_CHECK(nimModify, NIM_MODIFY);
LUMBREL_CHECK(mfChecked, MF_CHECKED);
LUMBREL_CHECK(mfSeparator, MF_SEPARATOR);
LUMBREL_CHECK(lbInsertString, LB_INSERTSTRING);
LUMBREL_CHECK(lbDeleteString, LB_DELETESTRING);
LUMBREL_CHECK(ssEndEllipsis, SS_ENDELLIPSIS);
LUMBREL_CHECK(ssNoPrefix, SS_NOPREFIX);
// makeFontsAt joins this with fixedPitch, 0x30 | 0x01 = 0x31: the pitch sits in the low bits and
// the family in the high half of the byte.
LUMBREL_CHECK(ffModern, FF_MODERN);
// WM_GETMINMAXINFO's record is written through the seam's copy of its layout.
static_assert(sizeof(lumbrel::minMaxInfo) == sizeof(MINMAXINFO));
// Equal sizes would not reveal two points swapped within the record, so the offset of the minimum
// size is pinned too.
static_assert(offsetof(lumbrel::minMaxInfo, MinTrackSize) == offsetof(MINMAXINFO, ptMinTrackSize));
LUMBREL_CHECK(wmClose, WM_CLOSE);
LUMBREL_CHECK(wmQueryEndSession, WM_QUERYENDSESSION);
LUMBREL_CHECK(wmQuit, WM_QUIT);
LUMBREL_CHECK(wmEndSession, WM_ENDSESSION);
LUMBREL_CHECK(wmSetFont, WM_SETFONT);
LUMBREL_CHECK(wmContextMenu, WM_CONTEXTMENU);
LUMBREL_CHECK(wmNcHitTest, WM_NCHITTEST);
LUMBREL_CHECK(wmKeyDown, WM_KEYDOWN);
LUMBREL_CHECK(wmCommand, WM_COMMAND);
LUMBREL_CHECK(wmTimer, WM_TIMER);
LUMBREL_CHECK(wmCtlColorStatic, WM_CTLCOLORSTATIC);
LUMBREL_CHECK(wmMouseMove, WM_MOUSEMOVE);
LUMBREL_CHECK(wmLButtonDown, WM_LBUTTONDOWN);
LUMBREL_CHECK(wmLButtonUp, WM_LBUTTONUP);
LUMBREL_CHECK(wmLButtonDblClk, WM_LBUTTONDBLCLK);
LUMBREL_CHECK(wmRButtonDown, WM_RBUTTONDOWN);
LUMBREL_CHECK(wmRButtonUp, WM_RBUTTONUP);
LUMBREL_CHECK(wmPowerBroadcast, WM_POWERBROADCAST);
LUMBREL_CHECK(wmWtsSessionChange, WM_WTSSESSION_CHANGE);
LUMBREL_CHECK(wmDpiChanged, WM_DPICHANGED);
LUMBREL_CHECK(wmGetDpiScaledSize, WM_GETDPISCALEDSIZE);
LUMBREL_CHECK(wmUser, WM_USER);
LUMBREL_CHECK(wmApp, WM_APP);
// DM_GETDEFID is WM_USER + 0, so a private message numbered wmUser would land in windowProc's
// dmGetDefId case.
LUMBREL_CHECK(dmGetDefId, DM_GETDEFID);

LUMBREL_CHECK(pbtApmSuspend, PBT_APMSUSPEND);
LUMBREL_CHECK(pbtApmResumeSuspend, PBT_APMRESUMESUSPEND);
LUMBREL_CHECK(pbtApmResumeAutomatic, PBT_APMRESUMEAUTOMATIC);
LUMBREL_CHECK(wtsConsoleConnect, WTS_CONSOLE_CONNECT);
LUMBREL_CHECK(wtsConsoleDisconnect, WTS_CONSOLE_DISCONNECT);
LUMBREL_CHECK(wtsRemoteConnect, WTS_REMOTE_CONNECT);
LUMBREL_CHECK(wtsRemoteDisconnect, WTS_REMOTE_DISCONNECT);
// Session and power codes overlap and mean something only beside their message: 7 is a lock under
// wmWtsSessionChange but a resume under wmPowerBroadcast.
LUMBREL_CHECK(wtsSessionLock, WTS_SESSION_LOCK);
LUMBREL_CHECK(wtsSessionUnlock, WTS_SESSION_UNLOCK);

LUMBREL_CHECK(bmGetCheck, BM_GETCHECK);
LUMBREL_CHECK(bmSetCheck, BM_SETCHECK);
LUMBREL_CHECK(cbAddString, CB_ADDSTRING);
LUMBREL_CHECK(cbGetCount, CB_GETCOUNT);
LUMBREL_CHECK(cbGetCurSel, CB_GETCURSEL);
LUMBREL_CHECK(cbSetCurSel, CB_SETCURSEL);
LUMBREL_CHECK(cbResetContent, CB_RESETCONTENT);
LUMBREL_CHECK(lbAddString, LB_ADDSTRING);
LUMBREL_CHECK(lbResetContent, LB_RESETCONTENT);
LUMBREL_CHECK(lbSetCurSel, LB_SETCURSEL);
LUMBREL_CHECK(lbGetCurSel, LB_GETCURSEL);
LUMBREL_CHECK(lbGetCount, LB_GETCOUNT);
// This one comes from <commctrl.h>, not from the core edit control messages.
LUMBREL_CHECK(emSetCueBanner, EM_SETCUEBANNER);
LUMBREL_CHECK(cbnSelChange, CBN_SELCHANGE);
LUMBREL_CHECK(cbnSetFocus, CBN_SETFOCUS);
LUMBREL_CHECK(enChange, EN_CHANGE);
LUMBREL_CHECK(bstChecked, BST_CHECKED);
// Holds because lbErr is signed: both sides widen to the same 64-bit -1.
LUMBREL_CHECK(lbErr, LB_ERR);
LUMBREL_CHECK(cbErr, CB_ERR);
LUMBREL_CHECK(vkTab, VK_TAB);
LUMBREL_CHECK(vkEscape, VK_ESCAPE);
LUMBREL_CHECK(wmChar, WM_CHAR);
LUMBREL_CHECK(wmSysChar, WM_SYSCHAR);
LUMBREL_CHECK(vkReturn, VK_RETURN);
// windowProc shifts this into the high word and puts the button's id in the low one: id 5 would
// give 0x534B0005.
LUMBREL_CHECK(dcHasDefId, DC_HASDEFID);

LUMBREL_CHECK(swHide, SW_HIDE);
LUMBREL_CHECK(swShowNormal, SW_SHOWNORMAL);
LUMBREL_CHECK(swShowMinimized, SW_SHOWMINIMIZED);
LUMBREL_CHECK(swShowMaximized, SW_SHOWMAXIMIZED);
// SW_MAXIMIZE and SW_SHOWMAXIMIZED are both 3, so one name is held to both macros.
LUMBREL_CHECK(swShowMaximized, SW_MAXIMIZE);
LUMBREL_CHECK(swShowNoActivate, SW_SHOWNOACTIVATE);
LUMBREL_CHECK(swMinimize, SW_MINIMIZE);
LUMBREL_CHECK(swShow, SW_SHOW);
LUMBREL_CHECK(swRestore, SW_RESTORE);

LUMBREL_CHECK(wsOverlapped, WS_OVERLAPPED);
LUMBREL_CHECK(wsChild, WS_CHILD);
LUMBREL_CHECK(wsPopup, WS_POPUP);
LUMBREL_CHECK(wsVisible, WS_VISIBLE);
LUMBREL_CHECK(wsCaption, WS_CAPTION);
LUMBREL_CHECK(wsBorder, WS_BORDER);
LUMBREL_CHECK(wsVScroll, WS_VSCROLL);
LUMBREL_CHECK(wsSysMenu, WS_SYSMENU);
LUMBREL_CHECK(wsMinimizeBox, WS_MINIMIZEBOX);
// The same bit as wsMaximizeBox, 0x00010000: a tab stop on a control, a maximise box on a
// top-level window with a caption.
LUMBREL_CHECK(wsTabStop, WS_TABSTOP);
LUMBREL_CHECK(wsExTopmost, WS_EX_TOPMOST);
LUMBREL_CHECK(wsExToolWindow, WS_EX_TOOLWINDOW);
// Negative on both sides, so each widens to 0xFFFFFFFF80000000; an unsigned cwUseDefault would
// fail here.
LUMBREL_CHECK(cwUseDefault, CW_USEDEFAULT);
LUMBREL_CHECK(csVRedraw, CS_VREDRAW);
LUMBREL_CHECK(csHRedraw, CS_HREDRAW);

LUMBREL_CHECK(ssLeft, SS_LEFT);
LUMBREL_CHECK(ssCenter, SS_CENTER);
LUMBREL_CHECK(bsAutoCheckBox, BS_AUTOCHECKBOX);
LUMBREL_CHECK(esMultiLine, ES_MULTILINE);
LUMBREL_CHECK(esAutoVScroll, ES_AUTOVSCROLL);
LUMBREL_CHECK(esAutoHScroll, ES_AUTOHSCROLL);
LUMBREL_CHECK(esReadOnly, ES_READONLY);
LUMBREL_CHECK(lbsNoIntegralHeight, LBS_NOINTEGRALHEIGHT);
LUMBREL_CHECK(cbsDropDownList, CBS_DROPDOWNLIST);

LUMBREL_CHECK(mbOk, MB_OK);
LUMBREL_CHECK(mbYesNo, MB_YESNO);
LUMBREL_CHECK(mbIconError, MB_ICONERROR);
// Combined names need no line of their own once their parts hold: mbYesNoWarning is 0x04 | 0x30 =
// 0x34.
LUMBREL_CHECK(mbIconWarning, MB_ICONWARNING);
LUMBREL_CHECK(mbIconInformation, MB_ICONINFORMATION);
LUMBREL_CHECK(idOk, IDOK);
LUMBREL_CHECK(idCancel, IDCANCEL);
LUMBREL_CHECK(idYes, IDYES);
LUMBREL_CHECK(idNo, IDNO);

LUMBREL_CHECK(nimAdd, NIM_ADD);
LUMBREL_CHECK(nimDelete, NIM_DELETE);
LUMBREL_CHECK(nifMessage, NIF_MESSAGE);
LUMBREL_CHECK(nifIcon, NIF_ICON);
LUMBREL_CHECK(nifTip, NIF_TIP);
LUMBREL_CHECK(mfString, MF_STRING);
LUMBREL_CHECK(tpmRightButton, TPM_RIGHTBUTTON);
LUMBREL_CHECK(tpmReturnCmd, TPM_RETURNCMD);

// IDI_APPLICATION and IDC_ARROW are pointers made from their numbers, which a constant
// expression cannot read back; the OEM numbering gives the same resources as plain numbers.
LUMBREL_CHECK(idiApplication, OIC_SAMPLE);
// The same number as idiApplication, 32512, without a clash, since icons and cursors are separate
// resource types.
LUMBREL_CHECK(idcArrow, OCR_NORMAL);
LUMBREL_CHECK(errorAlreadyExists, ERROR_ALREADY_EXISTS);
LUMBREL_CHECK(fwNormal, FW_NORMAL);
LUMBREL_CHECK(fwBold, FW_BOLD);
LUMBREL_CHECK(cleartypeQuality, CLEARTYPE_QUALITY);
LUMBREL_CHECK(defaultCharset, DEFAULT_CHARSET);
// Also proves the byte order of rgb(), red lowest: 29, 16, 23 gives 0x0017101D. A new colour has
// to be changed here as well as in win32_values.h.
LUMBREL_CHECK(backgroundColour, RGB(29, 16, 23));
LUMBREL_CHECK(staticTextColour, RGB(250, 235, 246));

#undef LUMBREL_CHECK

}  // namespace
}  // namespace lumbrel::win
