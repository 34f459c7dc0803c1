/*
 * Turns the WebSocket into a command channel. Call sends a command with the next id and keeps
 * reading until a message carrying that id comes back. Dispatch hands every event met on the way
 * to OnEvent, and Poll drains events between commands.
 */
#include "webmail/DevTools.h"

#include <windows.h>

namespace webmail {

bool TDevToolsSession::Open(int port, const std::string& path, int timeoutMs)
{
    return socket_.Connect(port, path, timeoutMs);
}

std::optional<json> TDevToolsSession::Dispatch(const std::string& text)
{
    // Parsed without exceptions; a failed parse and any value that is not an object both end in
    // TBrowserError.
    json message = json::parse(text, nullptr, false);
    if (message.is_discarded() || !message.is_object())
        throw TBrowserError("the browser sent a message that is not JSON");
    if (message.contains("id"))
        return message;
    if (message.contains("method") && OnEvent)
        OnEvent(message["method"].get<std::string>(), message.value("params", json::object()));
    return std::nullopt;
}

json TDevToolsSession::Call(const std::string& method, const json& params, int timeoutMs)
{
    const int id = nextId_++;
    socket_.Send(json{{"id", id}, {"method", method}, {"params", params}}.dump());
    const DWORD start = GetTickCount();
    for (;;) {
        const DWORD spent = GetTickCount() - start;
        if (spent > DWORD(timeoutMs))
            throw TBrowserError(method + ": no answer in time");
        // The read waits only for what is left of the budget, e.g. 5000 ms allowed and 1200 spent
        // leaves 3800; a nullopt loops back to the deadline check.
        auto text = socket_.Receive(int(DWORD(timeoutMs) - spent));
        if (!text)
            continue;
        auto answer = Dispatch(*text);
        if (!answer || answer->value("id", 0) != id)
            continue; // a late answer to a command given up on
        if (answer->contains("error"))
            throw TBrowserError(method + ": " + (*answer)["error"].value("message", std::string("error")));
        return answer->value("result", json::object());
    }
}

void TDevToolsSession::Poll(int timeoutMs)
{
    auto text = socket_.Receive(timeoutMs);
    while (text) {
        Dispatch(*text);
        text = socket_.Receive(0);
    }
}

} // namespace webmail
