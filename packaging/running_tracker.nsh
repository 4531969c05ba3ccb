; Quitting a running tracker before its files are replaced or removed, for the installer ("") and
; the uninstaller ("un.").
;
; The tracker is found by its window class, which its main window and its mini timer share, and
; asked to quit with its own Quit command: that ends the open span and saves the history before
; the windows close, exactly as when the user chooses Quit. Killing the process would lose the
; last seconds. The function pushes 1 when it quit a tracker and 0 when none was running, and
; aborts when the user cancels or the tracker does not end.

!include "LogicLib.nsh"
!include "WinMessages.nsh"

!define TRACKER_WINDOW_CLASS "Mirt.OrvaneLumbrel.2"
!define TRACKER_QUIT_COMMAND 116
; Tenths of a second to wait for the tracker to save and end.
!define TRACKER_QUIT_WAIT 150

!macro RUNNING_TRACKER un
Function ${un}quitRunningTracker
  Push $0
  Push $1
  Push $2
  StrCpy $2 0
  ${Do}
    FindWindow $0 "${TRACKER_WINDOW_CLASS}"
    ${If} $0 = 0
      ${Break}
    ${EndIf}
    ${If} $2 = 0
      MessageBox MB_OKCANCEL|MB_ICONINFORMATION \
        "${PRODUCT} is running. Setup will quit it; the time tracked so far is saved first." \
        /SD IDOK IDOK +2
      Abort
      StrCpy $2 1
    ${EndIf}
    DetailPrint "Quitting ${PRODUCT}"
    ; Posted, not sent: the tracker may be showing a message box, and a sent command would wait
    ; for it to be answered.
    System::Call 'user32::PostMessageW(p r0, i ${WM_COMMAND}, p ${TRACKER_QUIT_COMMAND}, p 0)'
    StrCpy $1 0
    ${Do}
      Sleep 100
      IntOp $1 $1 + 1
      FindWindow $0 "${TRACKER_WINDOW_CLASS}"
      ${If} $0 = 0
      ${OrIf} $1 >= ${TRACKER_QUIT_WAIT}
        ${Break}
      ${EndIf}
    ${Loop}
    ${If} $0 <> 0
      ; Still there: its last save failed and it waits for the user, or it does not answer.
      MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION \
        "${PRODUCT} is still running. Quit it from its tray icon, then choose Retry." \
        /SD IDCANCEL IDRETRY +2
      Abort
    ${EndIf}
  ${Loop}
  ; The windows close before the process ends; its executable stays locked until it has.
  ${If} $2 = 1
  ${AndIf} ${FileExists} "$INSTDIR\${TRACKER_EXE}"
    StrCpy $1 0
    ${Do}
      ClearErrors
      FileOpen $0 "$INSTDIR\${TRACKER_EXE}" a
      ${IfNot} ${Errors}
        FileClose $0
        ${Break}
      ${EndIf}
      Sleep 100
      IntOp $1 $1 + 1
    ${LoopUntil} $1 >= ${TRACKER_QUIT_WAIT}
  ${EndIf}
  StrCpy $0 $2
  Pop $2
  Pop $1
  Exch $0
FunctionEnd
!macroend
