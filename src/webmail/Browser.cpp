#include "webmail/Browser.h"

#include <algorithm>
#include <vector>

#include "platform/Registry.h"
#include "platform/Text.h"
#include "removal/SafeDelete.h"

namespace webmail {

namespace {

std::string Env(const char* name)
{
    char value[MAX_PATH];
    DWORD n = GetEnvironmentVariableA(name, value, sizeof value);
    return n > 0 && n < sizeof value ? std::string(value, n) : std::string();
}

bool FileExists(const std::string& path)
{
    DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::string AppPath(HKEY root, const char* exe)
{
    HKEY key = platform::OpenKey(root, std::string("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\") + exe,
                                 KEY_READ);
    if (!key)
        return {};
    char value[MAX_PATH];
    DWORD size = sizeof value - 1, type = 0;
    std::string path;
    if (RegQueryValueExA(key, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(value), &size) == ERROR_SUCCESS &&
        (type == REG_SZ || type == REG_EXPAND_SZ)) {
        value[size] = '\0';
        path = value;
        if (path.size() >= 2 && path.front() == '"' && path.back() == '"')
            path = path.substr(1, path.size() - 2);
    }
    RegCloseKey(key);
    return path;
}

// The Unix path of a Windows path under Wine ("" elsewhere).
std::string UnixPath(const std::string& windowsPath)
{
    using Fn = char*(__cdecl*)(const wchar_t*);
    HMODULE k32 = GetModuleHandleA("kernel32.dll");
    auto fn = k32 ? reinterpret_cast<Fn>(GetProcAddress(k32, "wine_get_unix_file_name")) : nullptr;
    if (!fn)
        return {};
    char* unix = fn(platform::Widen(windowsPath).c_str());
    if (!unix)
        return {};
    std::string path = unix;
    HeapFree(GetProcessHeap(), 0, unix);
    return path;
}

std::string Quoted(const std::string& s)
{
    return "\"" + s + "\"";
}

// A script literal for a text: JSON's string form is one.
std::string Literal(const std::string& ansi)
{
    return json(platform::ToUtf8(ansi)).dump();
}

} // namespace

// ---------------------------------------------------------------------------------------------
// The document model

TDomRef TDomRef::Item(int index) const
{
    return TDomRef(*browser_, expression_ + "[" + std::to_string(index) + "]");
}

TDomRef TDomRef::Item(const std::string& name) const
{
    return TDomRef(*browser_, expression_ + ".namedItem(" + Literal(name) + ")");
}

TDomRef TDomRef::Member(const std::string& name) const
{
    return TDomRef(*browser_, expression_ + "[" + Literal(name) + "]");
}

int TDomRef::Length() const
{
    json v = browser_->Evaluate("(" + expression_ + ").length");
    if (!v.is_number_integer())
        throw TBrowserError("no length");
    return v.get<int>();
}

std::string TDomRef::Text(const std::string& property) const
{
    json v = browser_->Evaluate("(" + expression_ + ")[" + Literal(property) + "]");
    if (v.is_string())
        return platform::FromUtf8(v.get<std::string>());
    if (v.is_null())
        return {}; // a property the node does not have
    return platform::FromUtf8(v.dump());
}

void TDomRef::SetText(const std::string& property, const std::string& value) const
{
    // The value never travels in an error text: only whether the write worked comes back.
    browser_->Evaluate("void((" + expression_ + ")[" + Literal(property) + "] = " + Literal(value) + ")");
}

void TDomRef::Click() const
{
    browser_->Evaluate("void (" + expression_ + ").click()");
}

void TDomRef::Submit() const
{
    // Through the prototype: an element named "submit" may hide the form's own method.
    browser_->Evaluate("void HTMLFormElement.prototype.submit.call(" + expression_ + ")");
}

// ---------------------------------------------------------------------------------------------
// The browser

TWebBrowser::~TWebBrowser()
{
    Close();
}

std::string TWebBrowser::FindBrowser()
{
    static const char* const kExes[] = {"msedge.exe", "chrome.exe", "chromium.exe"};
    for (const char* exe : kExes)
        for (HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
            std::string path = AppPath(root, exe);
            if (!path.empty() && FileExists(path))
                return path;
        }
    const std::string x86 = Env("ProgramFiles(x86)"), programs = Env("ProgramFiles"), local = Env("LOCALAPPDATA");
    const std::vector<std::pair<std::string, const char*>> folders = {
        {x86, "\\Microsoft\\Edge\\Application\\msedge.exe"},  {programs, "\\Microsoft\\Edge\\Application\\msedge.exe"},
        {programs, "\\Google\\Chrome\\Application\\chrome.exe"}, {x86, "\\Google\\Chrome\\Application\\chrome.exe"},
        {local, "\\Google\\Chrome\\Application\\chrome.exe"},   {local, "\\Chromium\\Application\\chrome.exe"},
        {programs, "\\Chromium\\Application\\chrome.exe"}};
    for (const auto& [base, tail] : folders)
        if (!base.empty() && FileExists(base + tail))
            return base + tail;
    return {};
}

bool TWebBrowser::Start(const std::string& executable, int timeoutMs)
{
    Close();
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    profile_ = std::string(temp) + "Kelvaro-browser-" + std::to_string(GetCurrentProcessId()) + "-" +
               std::to_string(GetTickCount());
    if (!CreateDirectoryA(profile_.c_str(), nullptr)) {
        profile_.clear();
        return false;
    }
    const bool unix = IsUnixPath(executable);
    const std::string profileArg = unix ? UnixPath(profile_) : profile_;
    if (profileArg.empty()) {
        Close();
        return false;
    }
    // A fresh profile, no background traffic, DevTools on loopback at a port the browser picks
    // (it writes the port into the profile). A Unix browser under Wine runs as the test
    // harness's user, for whom the sandbox of its own is not available.
    // Wine starts a Unix program named in its own namespace for Unix paths (even when no drive
    // letter maps the program's folder).
    std::string program = executable;
    if (unix) {
        std::replace(program.begin(), program.end(), '/', '\\');
        program = "\\\\?\\unix" + program;
    }
    std::string commandLine = Quoted(program) +
                              " --headless=new --disable-gpu --disable-quic --no-first-run --no-default-browser-check"
                              " --disable-background-networking --disable-component-update --disable-sync"
                              " --disable-extensions --disable-default-apps --disable-breakpad"
                              " --remote-debugging-address=127.0.0.1 --remote-debugging-port=0" +
                              std::string(unix ? " --no-sandbox --password-store=basic" : "") +
                              " --user-data-dir=" + Quoted(profileArg) + " about:blank";
    STARTUPINFOA si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESHOWWINDOW;
    si.wShowWindow = SW_HIDE;
    PROCESS_INFORMATION pi{};
    if (!CreateProcessA(unix ? nullptr : executable.c_str(), commandLine.data(), nullptr, nullptr, FALSE,
                        CREATE_NO_WINDOW | (unix ? 0 : CREATE_SUSPENDED), nullptr, nullptr, &si, &pi)) {
        Close();
        return false;
    }
    // Wine's handle of a Unix program tells nothing about the program: only the endpoint does.
    process_.Reset(pi.hProcess);
    if (unix)
        process_.Reset();
    // Every process the browser starts ends with the job (Windows; a Unix program has none).
    job_.Reset(CreateJobObjectA(nullptr, nullptr));
    if (job_) {
        JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
        limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
        SetInformationJobObject(job_.Get(), JobObjectExtendedLimitInformation, &limits, sizeof limits);
        if (!process_ || !AssignProcessToJobObject(job_.Get(), process_.Get()))
            job_.Reset();
    }
    if (const platform::THandle thread{pi.hThread})
        ResumeThread(thread.Get());
    bool connected = false;
    try {
        connected = Connect(timeoutMs);
    } catch (const std::exception&) {
    }
    if (!connected)
        Close();
    return connected;
}

bool TWebBrowser::Connect(int timeoutMs)
{
    const std::string portFile = profile_ + "\\DevToolsActivePort";
    const DWORD start = GetTickCount();
    auto late = [&] { return GetTickCount() - start > DWORD(timeoutMs); };
    for (;;) {
        if (late() || (process_ && WaitForSingleObject(process_.Get(), 0) == WAIT_OBJECT_0))
            return false;
        platform::THandle file(CreateFileA(portFile.c_str(), GENERIC_READ,
                                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (file) {
            char text[512];
            DWORD n = 0;
            ReadFile(file.Get(), text, sizeof text - 1, &n, nullptr);
            file.Reset();
            std::string s(text, n);
            size_t eol = s.find('\n');
            if (eol != std::string::npos && s.size() > eol + 1) {
                port_ = atoi(s.c_str());
                browserPath_ = s.substr(eol + 1);
                browserPath_ = browserPath_.substr(0, browserPath_.find_first_of("\r\n"));
                if (port_ > 0 && port_ < 65536)
                    break;
            }
        }
        Sleep(50);
    }
    // The page target of the blank page.
    while (!late()) {
        auto list = HttpGet(port_, "/json/list", 2000);
        json targets = list ? json::parse(*list, nullptr, false) : json();
        if (targets.is_array())
            for (const json& t : targets)
                if (t.value("type", "") == "page" && t.contains("id")) {
                    const std::string id = t["id"].get<std::string>();
                    if (id.find_first_not_of("0123456789ABCDEFabcdef-") != std::string::npos)
                        continue;
                    if (!session_.Open(port_, "/devtools/page/" + id, 5000))
                        return false;
                    session_.OnEvent = [this](const std::string& method, const json& params) {
                        if (method == "Page.frameStoppedLoading" && OnDocumentComplete)
                            OnDocumentComplete();
                    };
                    auto left = [&] { return std::max(1000, int(DWORD(timeoutMs) - (GetTickCount() - start))); };
                    session_.Call("Page.enable", json::object(), left());
                    // The blank page's own load must be over, so that its late events do not
                    // pass for those of the first page the caller opens.
                    while (session_.Call("Runtime.evaluate", {{"expression", "document.readyState"}, {"returnByValue", true}},
                                         left())["result"]
                               .value("value", "") != "complete") {
                        if (late())
                            return false;
                        session_.Poll(50);
                    }
                    session_.Poll(200);
                    return true;
                }
        Sleep(100);
    }
    return false;
}

void TWebBrowser::Navigate(const std::string& url)
{
    json result = session_.Call("Page.navigate", {{"url", platform::ToUtf8(url)}}, CommandTimeoutMs);
    if (result.contains("errorText") && !result["errorText"].get<std::string>().empty())
        throw TBrowserError("navigation failed: " + result["errorText"].get<std::string>());
}

void TWebBrowser::Poll(int timeoutMs)
{
    if (!session_.Opened())
        throw TBrowserError("the browser is not running");
    session_.Poll(timeoutMs);
}

json TWebBrowser::Evaluate(const std::string& expression)
{
    json result = session_.Call("Runtime.evaluate",
                                {{"expression", expression}, {"returnByValue", true}, {"userGesture", true}},
                                CommandTimeoutMs);
    if (result.contains("exceptionDetails"))
        throw TBrowserError("a page script failed"); // the details may quote the expression
    return result["result"].value("value", json());
}

void TWebBrowser::EndProcess()
{
    // Asked politely first (the browser-wide endpoint), so that the browser ends all its processes.
    if (port_ > 0 && !browserPath_.empty()) {
        TDevToolsSession browser;
        if (browser.Open(port_, browserPath_, 2000)) {
            try {
                browser.Call("Browser.close", json::object(), 5000);
            } catch (const TBrowserError&) {
            }
            browser.Close();
        }
    }
    if (process_) {
        if (WaitForSingleObject(process_.Get(), 10000) != WAIT_OBJECT_0)
            TerminateProcess(process_.Get(), 1);
        WaitForSingleObject(process_.Get(), 5000);
    }
    if (job_) {
        TerminateJobObject(job_.Get(), 1);
        job_.Reset();
    }
    // A Unix browser under Wine gives no handle to wait on: its endpoint going away is its end.
    if (port_ > 0) {
        const DWORD start = GetTickCount();
        TLoopbackSocket probe;
        while (GetTickCount() - start < 10000 && probe.Connect(port_, 500)) {
            probe.Close();
            Sleep(100);
        }
    }
    process_.Reset();
    port_ = 0;
    browserPath_.clear();
}

void TWebBrowser::Close()
{
    session_.Close();
    EndProcess();
    if (!profile_.empty()) {
        // The browser's last writes may still be under way for a moment after its end.
        const DWORD start = GetTickCount();
        while (!removal::RemoveTree(profile_) && GetTickCount() - start < 5000)
            Sleep(100);
        profile_.clear();
    }
}

} // namespace webmail
