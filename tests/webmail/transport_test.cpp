// The browser's transport pieces that need no browser: WebSocket frames and the handshake's
// answer, text conversions, and which addresses count as the provider's.
#include <gtest/gtest.h>

#include <string>

#include "platform/Text.h"
#include "webmail/Browser.h"
#include "webmail/Provider.h"
#include "webmail/Transport.h"

using webmail::TWebSocket;

TEST(WebSocket, TheHandshakeAnswerIsTheOneOfTheStandard)
{
    // AcceptFor turns a client's handshake key into the answer the server must send back. This
    // checks one fixed key against its expected answer.
    EXPECT_EQ(TWebSocket::AcceptFor("dGhlIHNhbXBsZSBub25jZQ=="), "s3pPLMBiTxaQ9kYGzzhZRbK+xOo=");
}

TEST(WebSocket, ClientFramesAreMaskedWithTheirLengthInTheRightForm)
{
    // Each mask byte XORs every fourth payload byte; the loop below undoes it.
    const std::string mask = "\x11\x22\x33\x44";
    const struct {
        size_t size;
        std::string header; // after the first byte, up to the mask
    } cases[] = {
        {0, "\x80"},
        {125, "\xFD"},
        {126, std::string("\xFE\x00\x7E", 3)},
        {65535, "\xFE\xFF\xFF"},
        {65536, std::string("\xFF\x00\x00\x00\x00\x00\x01\x00\x00", 9)},
    };
    for (const auto& c : cases) {
        const std::string payload(c.size, 'a');
        // Opcode 1 is a text frame. With the final-fragment bit set, the first byte is 0x81.
        const std::string frame = TWebSocket::Frame(1, payload, mask);
        ASSERT_EQ(frame.size(), 1 + c.header.size() + 4 + c.size) << c.size;
        EXPECT_EQ(frame[0], '\x81');
        EXPECT_EQ(frame.substr(1, c.header.size()), c.header) << c.size;
        EXPECT_EQ(frame.substr(1 + c.header.size(), 4), mask);
        // Every payload byte, XORed back with its mask byte, must give the original 'a'.
        for (size_t i = 0; i < c.size; ++i)
            ASSERT_EQ(char(frame[1 + c.header.size() + 4 + i] ^ mask[i % 4]), 'a');
    }
}

TEST(WebSocket, NothingListeningMeansNoConnection)
{
    TWebSocket socket;
    // Port 1 has nothing listening, so both the WebSocket connection and the plain HTTP request
    // fail within their 1 s limits.
    EXPECT_FALSE(socket.Connect(1, "/devtools/page/x", 1000));
    EXPECT_FALSE(webmail::HttpGet(1, "/json/list", 1000).has_value());
}

TEST(Browser, TextsCrossTheProtocolAsUtf8)
{
    // "Café" in whatever ANSI code page the test runs with.
    char ansi[16] = {};
    // Converting from the wide string makes the test hold whatever code page the machine uses.
    WideCharToMultiByte(CP_ACP, 0, L"Caf\u00e9", -1, ansi, sizeof ansi, nullptr, nullptr);
    // The accented letter must become its two-byte UTF-8 form, and FromUtf8 must reverse the
    // conversion exactly.
    EXPECT_EQ(platform::ToUtf8(ansi), "Caf\xC3\xA9");
    EXPECT_EQ(platform::FromUtf8("Caf\xC3\xA9"), ansi);
    EXPECT_EQ(platform::ToUtf8("plain"), "plain");
}

TEST(Provider, OnlyTheProvidersOwnHostsOverHttps)
{
    const struct {
        const char* url;
        bool loopback;
        bool expected;
    } cases[] = {
        {"https://login.yahoo.com/?.src=ym", false, true},
        {"https://mail.yahoo.com/d/folders/1", false, true},
        {"HTTPS://Yahoo.COM/", false, true},
        {"https://login.yahoo.com:443/", false, true},
        {"http://login.yahoo.com/", false, false},
        {"https://login.yahoo.com.evil.example/", false, false},
        {"https://evilyahoo.com/", false, false},
        {"https://yahoo.com@evil.example/", false, false},
        {"https://login.yahoo.com:99999999/", false, false},
        {"javascript:alert(1)", false, false},
        {"", false, false},
        {"http://127.0.0.1:8080/start", false, false},
        {"http://127.0.0.1:8080/start", true, true},
        {"http://127.0.0.2/start", true, false},
        {"http://localhost/start", true, false},
        {"http://login.yahoo.com/", true, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(webmail::IsYahooMailAddress(c.url, c.loopback), c.expected) << c.url << " " << c.loopback;
}
