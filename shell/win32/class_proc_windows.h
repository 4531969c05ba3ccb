#pragma once
// The one window procedure that every class registered through `win32Desktop` uses. It finds the
// class's `messageHandler` by the window's class atom and hands the message on.

#include <windows.h>

namespace lumbrel {

class messageHandler;

// Messages of windows of class `atom` go to `handler` from now on.
void bindClass(ATOM atom, messageHandler* handler);
// Messages of windows of class `atom` go to DefWindowProcW from now on.
void unbindClass(ATOM atom);

LRESULT CALLBACK classProc(HWND window, UINT message, WPARAM w, LPARAM l) noexcept;

// Throws the first exception that a handler let escape since the last call, if any: the message
// loop calls this after each step, so the exception reaches the program's own frames.
void rethrowEscapedException();

}  // namespace lumbrel
