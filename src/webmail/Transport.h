#pragma once
// The browser's transport: a TCP connection to a port on 127.0.0.1 (Winsock), a plain HTTP GET
// for the DevTools endpoint's listings, and a WebSocket client (RFC 6455, text messages) over it.
// Nothing here leaves the loopback address.

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace webmail {

// Every failure of the browser, its connection or a page script.
struct TBrowserError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class TLoopbackSocket {
public:
    TLoopbackSocket() = default;
    ~TLoopbackSocket() { Close(); }
    TLoopbackSocket(const TLoopbackSocket&) = delete;
    TLoopbackSocket& operator=(const TLoopbackSocket&) = delete;

    bool Connect(int port, int timeoutMs);
    bool Connected() const { return socket_ != kNoSocket; }
    bool SendAll(std::string_view data);
    enum class TRead { Data, Timeout, Closed };
    // Appends what arrives within timeoutMs (0: only what is already there) to buffer.
    TRead Read(std::string& buffer, int timeoutMs);
    void Close();

private:
    // A Winsock SOCKET (winsock2.h stays out of this header: it must come before windows.h).
    static constexpr uintptr_t kNoSocket = ~uintptr_t(0);
    uintptr_t socket_ = kNoSocket;
};

// The body of GET http://127.0.0.1:port/path when it answers 200; nullopt otherwise.
std::optional<std::string> HttpGet(int port, const std::string& path, int timeoutMs);

// Random bytes from the system's generator.
std::string RandomBytes(size_t count);

class TWebSocket {
public:
    // Opens ws://127.0.0.1:port/path; false when the server does not accept the upgrade.
    bool Connect(int port, const std::string& path, int timeoutMs);
    bool Connected() const { return socket_.Connected(); }
    void Send(const std::string& text);
    // The next text message, waiting at most timeoutMs; nullopt when none came in time. Throws
    // TBrowserError when the connection is closed or broken.
    std::optional<std::string> Receive(int timeoutMs);
    void Close();

    // One frame as a client sends it (masked with mask, 4 bytes).
    static std::string Frame(int opcode, std::string_view payload, std::string_view mask);
    // The Sec-WebSocket-Accept answer to a key.
    static std::string AcceptFor(const std::string& key);

private:
    // A whole frame from the buffer: false when more bytes are needed.
    bool TakeFrame(int& opcode, bool& fin, std::string& payload);
    void SendFrame(int opcode, std::string_view payload);
    TLoopbackSocket socket_;
    std::string buffer_;
    std::string message_; // a fragmented message being gathered
};

} // namespace webmail
