// Alerts: the one way the program tells the user of a failure.
//
// ALRT_Alert works before and after the window system starts. Before
// WX_Init (and after WX_Terminate) it prints the formatted text on the text
// screen; while the window system runs, the toolkit installs a handler that
// shows a modal alert box and returns when the user acknowledges it.
// The data store uses only this header of the toolkit.
#pragma once

#include <cstdarg>

// printf-style alert; returns once the user has seen it. Returns 1.
int ALRT_Alert(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The window system's form of an alert: receives the already formatted text.
using AlertHandler = int (*)(const char* text);

// Installs the handler used while the window system runs; nullptr restores
// the text-screen form. Returns the previous handler.
AlertHandler ALRT_SetHandler(AlertHandler handler);
