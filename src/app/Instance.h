#pragma once
// One copy of the window per user session. A second start of kelvaro.exe hands its command line to
// the running copy (which comes forward, or cleans for "/clean") and ends, so that two windows
// never hold the settings at once.

#include <windows.h>

#include <string>

namespace instance {

// The title of the running copy's message window, which hears the other starts.
constexpr const char* kListenerTitle = "Kelvaro.OtherStarts";
// WM_COPYDATA's dwData for a start's command line.
constexpr ULONG_PTR kCommandLineData = 0x4B56434C;

// The claim of the first copy of this session: a mutex handle to hold until the process ends, or
// nullptr when another copy holds it. Where no mutex can be made at all the start goes on as the
// first copy (INVALID_HANDLE_VALUE).
HANDLE ClaimFirstCopy();

// Hands commandLine to the running copy's window, waiting up to waitMs for that window to exist
// (the running copy may itself be starting). False when no running copy took it.
bool HandToRunningCopy(const std::string& commandLine, DWORD waitMs);

} // namespace instance
