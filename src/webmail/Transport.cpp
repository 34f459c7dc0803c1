#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>
#include <wincrypt.h>

#include <algorithm>
#include <cstring>
#include <utility>

#include "webmail/Transport.h"

#include "platform/Protect.h"
#include "platform/Text.h"

namespace webmail {

namespace {

// Winsock is started once for the process and left running.
void StartWinsock()
{
    // A static local: the start runs once on first use, and a failed start is remembered so every
    // later call throws.
    static const bool started = [] {
        WSADATA data;
        return WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    if (!started)
        throw TBrowserError("Winsock could not be started");
}

// Messages beyond this are taken as a broken peer (a whole page's HTML is far smaller).
constexpr size_t kMaxMessage = 256u << 20;

} // namespace

bool TLoopbackSocket::Connect(int port, int timeoutMs)
{
    Close();
    StartWinsock();
    socket_ = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (socket_ == kNoSocket)
        return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(u_short(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    u_long nonBlocking = 1;
    // Non-blocking only while connecting, so that select can bound the wait; connect then either
    // succeeds at once or reports WSAEWOULDBLOCK.
    ioctlsocket(socket_, FIONBIO, &nonBlocking);
    if (::connect(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 &&
        WSAGetLastError() != WSAEWOULDBLOCK) {
        Close();
        return false;
    }
    fd_set writable, failed;
    FD_ZERO(&writable);
    FD_ZERO(&failed);
    FD_SET(socket_, &writable);
    FD_SET(socket_, &failed);
    // Milliseconds are split for timeval, e.g. 2500 gives 2 s and 500000 µs; a timeout, an error
    // or a socket not marked writable all close it.
    timeval tv{timeoutMs / 1000, (timeoutMs % 1000) * 1000};
    if (select(0, nullptr, &writable, &failed, &tv) <= 0 || !FD_ISSET(socket_, &writable)) {
        Close();
        return false;
    }
    // Back to blocking so that SendAll and Read act as plain calls; Nagle is switched off so small
    // frames leave at once.
    nonBlocking = 0;
    ioctlsocket(socket_, FIONBIO, &nonBlocking);
    BOOL noDelay = TRUE;
    setsockopt(socket_, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&noDelay), sizeof noDelay);
    return true;
}

bool TLoopbackSocket::SendAll(std::string_view data)
{
    while (!data.empty()) {
        if (socket_ == kNoSocket)
            return false;
        // At most 1 MiB per send; partial sends are looped by dropping what was accepted, and zero
        // or an error closes the socket.
        int n = ::send(socket_, data.data(), int(std::min<size_t>(data.size(), 1 << 20)), 0);
        if (n <= 0) {
            Close();
            return false;
        }
        data.remove_prefix(size_t(n));
    }
    return true;
}

TLoopbackSocket::TRead TLoopbackSocket::Read(std::string& buffer, int timeoutMs)
{
    if (socket_ == kNoSocket)
        return TRead::Closed;
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(socket_, &readable);
    timeval tv{timeoutMs / 1000, (timeoutMs % 1000) * 1000};
    // A select error leaves ready negative, which skips recv and is treated like a closed peer.
    int ready = select(0, &readable, nullptr, nullptr, &tv);
    if (ready == 0)
        return TRead::Timeout;
    char chunk[65536];
    int n = ready > 0 ? ::recv(socket_, chunk, sizeof chunk, 0) : -1;
    if (n <= 0) {
        Close();
        return TRead::Closed;
    }
    buffer.append(chunk, size_t(n));
    return TRead::Data;
}

void TLoopbackSocket::Close()
{
    if (socket_ != kNoSocket)
        closesocket(socket_);
    socket_ = kNoSocket;
}

std::optional<std::string> HttpGet(int port, const std::string& path, int timeoutMs)
{
    TLoopbackSocket socket;
    if (!socket.Connect(port, timeoutMs))
        return std::nullopt;
    const std::string request = "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
                                "\r\nConnection: close\r\n\r\n";
    if (!socket.SendAll(request))
        return std::nullopt;
    // Read to the end of the body: its length when the server gives one (the browser's endpoint
    // may keep the connection open), else until the server closes.
    std::string response;
    const DWORD start = GetTickCount();
    size_t body = std::string::npos, length = std::string::npos;
    for (;;) {
        // The header end is searched for only until it is found; 17 is the length of
        // "\r\ncontent-length:", and strtoul skips the blanks after the colon.
        if (body == std::string::npos && (body = response.find("\r\n\r\n")) != std::string::npos) {
            const std::string head = platform::Lower(std::string_view(response).substr(0, body));
            size_t at = head.find("\r\ncontent-length:");
            if (at != std::string::npos)
                length = strtoul(head.c_str() + at + 17, nullptr, 10);
        }
        // With a known length the response is cut to head, 4 separator bytes and body, e.g. a head
        // ending at 120 with length 50 keeps 174 bytes.
        if (body != std::string::npos && length != std::string::npos && response.size() >= body + 4 + length) {
            response.resize(body + 4 + length);
            break;
        }
        // Reads in 100 ms slices so that the deadline and the size cap are checked between them; a
        // close ends the loop with what has arrived.
        if (socket.Read(response, 100) == TLoopbackSocket::TRead::Closed)
            break;
        if (GetTickCount() - start > DWORD(timeoutMs) || response.size() > kMaxMessage)
            return std::nullopt;
    }
    const bool ok = response.compare(0, 12, "HTTP/1.1 200") == 0 || response.compare(0, 12, "HTTP/1.0 200") == 0;
    if (body == std::string::npos || !ok)
        return std::nullopt;
    // The DevTools endpoint and the test site answer with a length and close; no chunking.
    return response.substr(body + 4);
}

std::string RandomBytes(size_t count)
{
    std::string bytes(count, '\0');
    HCRYPTPROV provider = 0;
    // CRYPT_VERIFYCONTEXT needs no key container; the context is released either way, and a
    // failure throws rather than returning zero bytes.
    bool ok = CryptAcquireContextA(&provider, nullptr, nullptr, PROV_RSA_FULL, CRYPT_VERIFYCONTEXT | CRYPT_SILENT);
    ok = ok && CryptGenRandom(provider, DWORD(count), reinterpret_cast<BYTE*>(bytes.data()));
    if (provider)
        CryptReleaseContext(provider, 0);
    if (!ok)
        throw TBrowserError("no random bytes");
    return bytes;
}

std::string TWebSocket::AcceptFor(const std::string& key)
{
    // The key joined with the fixed WebSocket GUID is hashed with SHA-1; the Base64 of the 20-byte
    // digest is what the server must send back, and an empty string marks failure.
    const std::string text = key + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";
    HCRYPTPROV provider = 0;
    HCRYPTHASH hash = 0;
    BYTE digest[20];
    DWORD size = sizeof digest;
    bool ok = CryptAcquireContextA(&provider, nullptr, nullptr, PROV_RSA_FULL, CRYPT_VERIFYCONTEXT | CRYPT_SILENT) &&
              CryptCreateHash(provider, CALG_SHA1, 0, 0, &hash) &&
              CryptHashData(hash, reinterpret_cast<const BYTE*>(text.data()), DWORD(text.size()), 0) &&
              CryptGetHashParam(hash, HP_HASHVAL, digest, &size, 0);
    if (hash)
        CryptDestroyHash(hash);
    if (provider)
        CryptReleaseContext(provider, 0);
    return ok ? platform::Base64Encode(std::string(reinterpret_cast<char*>(digest), size)) : std::string();
}

bool TWebSocket::Connect(int port, const std::string& path, int timeoutMs)
{
    buffer_.clear();
    message_.clear();
    if (!socket_.Connect(port, timeoutMs))
        return false;
    const std::string key = platform::Base64Encode(RandomBytes(16));
    const std::string request = "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
                                "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Key: " + key +
                                "\r\nSec-WebSocket-Version: 13\r\n\r\n";
    if (!socket_.SendAll(request))
        return false;
    const DWORD start = GetTickCount();
    size_t end;
    // The reply head is read in 100 ms slices, giving up past the timeout or 64 KiB; bytes after
    // the head stay in buffer_ as the first frames.
    while ((end = buffer_.find("\r\n\r\n")) == std::string::npos) {
        if (GetTickCount() - start > DWORD(timeoutMs) || buffer_.size() > 65536 ||
            socket_.Read(buffer_, 100) == TLoopbackSocket::TRead::Closed) {
            socket_.Close();
            return false;
        }
    }
    // The head keeps its last CRLF so that every header line is enclosed in CRLFs for the search;
    // both sides are lower-cased, so the match ignores letter case.
    const std::string head = platform::Lower(std::string_view(buffer_).substr(0, end + 2));
    buffer_.erase(0, end + 4);
    const std::string accept = platform::Lower(AcceptFor(key));
    if (head.compare(0, 12, "http/1.1 101") != 0 || accept.empty() ||
        head.find("\r\nsec-websocket-accept: " + accept + "\r\n") == std::string::npos) {
        socket_.Close();
        return false;
    }
    return true;
}

std::string TWebSocket::Frame(int opcode, std::string_view payload, std::string_view mask)
{
    std::string frame;
    // FIN is always set, so each message leaves as one frame; the mask bit is always set in the
    // length byte.
    frame += char(0x80 | opcode);
    const size_t n = payload.size();
    // Length coding: below 126 in the byte itself, up to 65535 in two big-endian bytes after 126,
    // otherwise eight bytes after 127; e.g. 300 gives 126, 0x01, 0x2C.
    if (n < 126) {
        frame += char(0x80 | n);
    } else if (n <= 0xFFFF) {
        frame += char(0x80 | 126);
        frame += char(n >> 8);
        frame += char(n & 0xFF);
    } else {
        frame += char(0x80 | 127);
        for (int shift = 56; shift >= 0; shift -= 8)
            frame += char((uint64_t(n) >> shift) & 0xFF);
    }
    // The mask's first four bytes follow the length, and each payload byte is XORed with mask[i %
    // 4].
    frame.append(mask.substr(0, 4));
    for (size_t i = 0; i < n; ++i)
        frame += char(payload[i] ^ mask[i % 4]);
    return frame;
}

void TWebSocket::SendFrame(int opcode, std::string_view payload)
{
    if (!socket_.SendAll(Frame(opcode, payload, RandomBytes(4))))
        throw TBrowserError("the browser's connection is closed");
}

void TWebSocket::Send(const std::string& text)
{
    SendFrame(1, text);
}

bool TWebSocket::TakeFrame(int& opcode, bool& fin, std::string& payload)
{
    const auto* b = reinterpret_cast<const unsigned char*>(buffer_.data());
    if (buffer_.size() < 2)
        return false;
    fin = b[0] & 0x80;
    opcode = b[0] & 0x0F;
    const bool masked = b[1] & 0x80;
    uint64_t n = b[1] & 0x7F;
    size_t at = 2;
    if (n == 126) {
        if (buffer_.size() < 4)
            return false;
        n = (uint64_t(b[2]) << 8) | b[3];
        at = 4;
    } else if (n == 127) {
        if (buffer_.size() < 10)
            return false;
        n = 0;
        for (int i = 0; i < 8; ++i)
            n = (n << 8) | b[2 + i];
        at = 10;
    }
    // An announced length over kMaxMessage throws before its bytes are awaited, so the buffer
    // cannot be made to grow without end.
    if (n > kMaxMessage)
        throw TBrowserError("the browser sent an oversized message");
    const size_t maskAt = at;
    if (masked)
        at += 4;
    if (buffer_.size() < at + n)
        return false;
    payload.assign(buffer_, at, size_t(n));
    // A masked frame is unmasked with the four key bytes that precede its payload.
    if (masked)
        for (size_t i = 0; i < payload.size(); ++i)
            payload[i] = char(payload[i] ^ buffer_[maskAt + i % 4]);
    buffer_.erase(0, at + size_t(n));
    return true;
}

std::optional<std::string> TWebSocket::Receive(int timeoutMs)
{
    const DWORD start = GetTickCount();
    for (;;) {
        int opcode;
        bool fin;
        std::string payload;
        // Frames already buffered are handled before any read, so several frames from one Read are
        // returned over successive calls.
        while (TakeFrame(opcode, fin, payload)) {
            switch (opcode) {
            case 0x0: // continuation
            case 0x1: // text
            case 0x2: // binary
                message_ += payload;
                if (message_.size() > kMaxMessage)
                    throw TBrowserError("the browser sent an oversized message");
                // std::exchange returns the gathered message and leaves message_ empty for the
                // next one.
                if (fin)
                    return std::exchange(message_, {});
                break;
            case 0x8:
                socket_.Close();
                throw TBrowserError("the browser closed the connection");
            // A ping is answered with a pong carrying the same payload.
            case 0x9:
                SendFrame(0xA, payload);
                break;
            default: // pong and reserved opcodes
                break;
            }
        }
        const DWORD spent = GetTickCount() - start;
        // The remaining time clamps at zero, e.g. 1000 allowed and 1300 spent reads with 0, taking
        // only what is already there before returning nullopt.
        const int left = spent >= DWORD(timeoutMs) ? 0 : int(DWORD(timeoutMs) - spent);
        switch (socket_.Read(buffer_, left)) {
        case TLoopbackSocket::TRead::Closed:
            throw TBrowserError("the browser's connection is closed");
        case TLoopbackSocket::TRead::Timeout:
            return std::nullopt;
        case TLoopbackSocket::TRead::Data:
            break;
        }
    }
}

void TWebSocket::Close()
{
    // The close frame carries no payload; its send result is ignored because the socket is closed
    // either way.
    if (socket_.Connected()) {
        socket_.SendAll(Frame(0x8, {}, RandomBytes(4)));
        socket_.Close();
    }
}

} // namespace webmail
