#pragma once
// <windows.h> for the Win32 backend, without the macros that would rename the
// platform's own names (TextOut becomes TextOutW).

#include <windows.h>

#undef TextOut
