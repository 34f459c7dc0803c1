#pragma once
// One DevTools protocol session over a WebSocket: commands with ids and their answers, and the
// events the browser sends in between.

#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "webmail/Transport.h"

namespace webmail {

using json = nlohmann::json;

class TDevToolsSession {
public:
    // Opens the session at ws://127.0.0.1:port/path.
    bool Open(int port, const std::string& path, int timeoutMs);
    bool Opened() const { return socket_.Connected(); }
    void Close() { socket_.Close(); }

    // Sends a command and waits for its answer; events that arrive meanwhile go to OnEvent.
    // Throws TBrowserError on an error answer, a broken connection or no answer within timeoutMs.
    json Call(const std::string& method, const json& params, int timeoutMs);
    // Hands the events that arrive within timeoutMs (0: those already there) to OnEvent.
    void Poll(int timeoutMs);
    std::function<void(const std::string& method, const json& params)> OnEvent;

private:
    // One message: an event is handed on, an answer is returned (with its id).
    std::optional<json> Dispatch(const std::string& text);
    TWebSocket socket_;
    int nextId_ = 1;
};

} // namespace webmail
