#pragma once
// The local webmail site (tests/fixtures/webmail/site.py) started for the tests on 127.0.0.1, and
// a main window pointed at it with Debian's chromium as the browser.

#include <winsock2.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "TestSupport.h"
#include "app/Main.h"
#include "webmail/Transport.h"

namespace webmail_test {

using json = nlohmann::json;

// A port nobody listens on right now (the system's pick for a socket bound to port 0).
inline int FreePort()
{
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
    int size = sizeof address;
    getsockname(s, reinterpret_cast<sockaddr*>(&address), &size);
    closesocket(s);
    return ntohs(address.sin_port);
}

class TSite {
public:
    TSite() : port_(FreePort())
    {
        // Wine starts a Unix program through its namespace for Unix paths.
        std::string python = KELVARO_PYTHON;
        std::replace(python.begin(), python.end(), '/', '\\');
        std::string commandLine = "\\\\?\\unix" + python + " " + KELVARO_WEBMAIL_SITE + " " + std::to_string(port_);
        STARTUPINFOA si{};
        si.cb = sizeof si;
        PROCESS_INFORMATION pi{};
        if (CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr,
                           &si, &pi)) {
            CloseHandle(pi.hThread);
            CloseHandle(pi.hProcess);
        }
        for (int i = 0; i < 100 && !Up(); ++i)
            Sleep(100);
    }
    ~TSite() { webmail::HttpGet(port_, "/__quit", 2000); }

    bool Up() const { return webmail::HttpGet(port_, "/__stats", 1000).has_value(); }
    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
    // Starts the site afresh: mode, messages, page size, a session left open, the right password.
    void Reset(const std::string& query) const { webmail::HttpGet(port_, "/__reset?" + query, 5000); }
    json Stats() const
    {
        auto text = webmail::HttpGet(port_, "/__stats", 5000);
        return text ? json::parse(*text) : json::object();
    }

private:
    int port_;
};

} // namespace webmail_test
