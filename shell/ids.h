#pragma once
// Every control and command id, one numbering for the main window, the mini timer and the tray
// menu. Tests and the end-to-end driver use these names, never the numbers.

#include <array>

#include "shell/win32_values.h"

namespace lumbrel::ids {

// Main window controls.
inline constexpr int title = 1;
inline constexpr int status = 2;
inline constexpr int taskList = 3;
inline constexpr int taskName = 4;
inline constexpr int weekly = 5;
inline constexpr int reportText = 6;
inline constexpr int footer = 7;

// Mini timer controls.
inline constexpr int miniSession = 31;
inline constexpr int miniToday = 32;
inline constexpr int miniStart = 33;
inline constexpr int miniStop = 34;
inline constexpr int miniOpen = 35;
inline constexpr int miniTask = 36;

// The tray menu's tasks: the i-th offered task has trayTaskFirst + i. They start or switch to a
// task of the list, so they have no row in the command table.
inline constexpr int trayTaskFirst = 200;
inline constexpr int trayTaskCount = 10;

// The Correct dialog's fields and texts.
inline constexpr int correctFromLabel = 40;
inline constexpr int correctFrom = 41;
inline constexpr int correctToLabel = 42;
inline constexpr int correctTo = 43;
inline constexpr int correctAsLabel = 44;
inline constexpr int correctAsList = 45;
inline constexpr int correctSummary = 46;

// The prompt on return: what the absence was.
inline constexpr int promptText = 50;

// Commands: buttons of the main window and tray-menu items.
inline constexpr int startGeneral = 100;
inline constexpr int pause = 101;
inline constexpr int stop = 102;
inline constexpr int tasksView = 103;
inline constexpr int hoursView = 104;
inline constexpr int appUsageView = 105;
inline constexpr int activityView = 106;
inline constexpr int startTask = 107;
inline constexpr int addTask = 108;
inline constexpr int deleteTask = 109;
inline constexpr int previous = 110;
inline constexpr int next = 111;
inline constexpr int refresh = 112;
inline constexpr int exportCsv = 113;
inline constexpr int makerPage = 114;
inline constexpr int collapse = 115;
inline constexpr int quit = 116;
inline constexpr int openMain = 117;  // tray menu only
inline constexpr int periodList = 118;
inline constexpr int correct = 119;  // "Correct…": opens the Correct dialog; also a tray-menu item
// The Correct dialog's buttons.
inline constexpr int correctApply = 120;
inline constexpr int correctCancel = 121;
inline constexpr int correctUndo = 122;
// The prompt on return's buttons.
inline constexpr int promptKeep = 123;
inline constexpr int promptCount = 124;
inline constexpr int promptRemove = 125;
// "Open as page": the report page of the chosen period, written beside the history and opened.
inline constexpr int openPage = 126;

// Every id that gives a command: the mini timer's buttons, the Weekly check box (a click on it
// comes as a command too) and the commands above. Each has its row in the command table
// (command.h).
inline constexpr std::array commands{miniStart,  miniStop, miniOpen, startGeneral, pause,     stop,
                                     tasksView,  hoursView, appUsageView, activityView, startTask, weekly,
                                     addTask,    deleteTask, previous, next,         refresh,   exportCsv,
                                     makerPage,  collapse, quit,     openMain,     periodList, correct,
                                     correctApply, correctCancel, correctUndo, promptKeep, promptCount, promptRemove,
                                     openPage};

}  // namespace lumbrel::ids

namespace lumbrel::messages {

inline constexpr unsigned trayCallback = win::wmApp + 1;
inline constexpr unsigned showRequest = win::wmApp + 2;  // posted by a second instance

}  // namespace lumbrel::messages
