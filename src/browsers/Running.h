#pragma once
// A running browser: before a cleaner touches a browser's files, the browser must not be running,
// or it holds its databases open and writes them back under the cleanup. The user is asked to let
// it be closed (politely: its windows are asked to close, and it gets a bounded time to do so; no
// process is ever killed), or it is skipped, with a line that says so.

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include <windows.h>

#include "run/Run.h"

namespace browsers {

enum class TBrowserState { NotRunning, Closed, Running };

// The processes of this user's session whose executable is one of exeNames (letter case aside).
std::vector<DWORD> BrowserProcesses(std::initializer_list<const char*> exeNames);

// Looks for the browser's processes (by exe name, this user's session). None: NotRunning, no line.
// Found, in a run where the user may be asked (not RunUnattended), the host asks whether to close
// it (TRun::AskCloseBrowser); in an unattended run it is closed only with
// CloseBrowsersUnattended. Closing posts WM_CLOSE to the processes' top-level windows and waits
// at most BrowserCloseWaitMs for them to end: Closed, with a line. A browser left running (skipped,
// refused, or still there after the wait) gets the line
//   "[<browser>] <browser> is running: nothing of it was cleaned."
// and the result Running: the caller touches none of its files. An Analyze run closes nothing
// and asks nobody: it says the browser is running and what a cleanup would do, and answers
// Running.
TBrowserState EnsureClosed(TRun& run, std::string_view browserName, std::initializer_list<const char*> exeNames);

} // namespace browsers
