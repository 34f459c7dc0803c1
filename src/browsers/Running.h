#pragma once
// A browser that is running holds its files: it is closed first, or none of its files is touched.

#include <initializer_list>
#include <string_view>

class TRun;

namespace browsers {

enum class TBrowserState { NotRunning, Closed, Running };

// Looks for the browser's processes (by executable name). Running: one is running and was not
// closed; the line saying that nothing of the browser was cleaned has been written.
TBrowserState EnsureClosed(TRun& run, std::string_view browserName, std::initializer_list<const char*> exeNames);

} // namespace browsers
