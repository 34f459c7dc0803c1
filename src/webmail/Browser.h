#pragma once
// TWebBrowser: the embedded web browser of the webmail automation. It starts a Chromium-family
// browser (Edge, Chrome, Chromium) headless with a fresh profile of its own, drives its page
// through the DevTools protocol over loopback, and gives the small document model the
// automation needs: links, forms and their elements, click, submit, the page's HTML. Closing
// ends the browser and deletes the profile.

#include <windows.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/Handle.h"
#include "webmail/DevTools.h"

namespace webmail {

class TWebBrowser;

// A node or collection of the current page, reached by a script expression
// ("document.forms[1].elements[3]"). Every read, write and call is one round trip; any failure
// (no such node, the page went away) throws TBrowserError.
class TDomRef {
public:
    TDomRef(TWebBrowser& browser, std::string expression) : browser_(&browser), expression_(std::move(expression)) {}
    const std::string& Expression() const { return expression_; }

    TDomRef Item(int index) const;                 // collection[index]
    TDomRef Item(const std::string& name) const;   // collection.namedItem(name)
    TDomRef Member(const std::string& name) const; // node.name
    int Length() const;
    std::string Text(const std::string& property) const;
    void SetText(const std::string& property, const std::string& value) const;
    void Click() const;
    void Submit() const;

private:
    TWebBrowser* browser_;
    std::string expression_;
};

class TWebBrowser {
public:
    TWebBrowser() = default;
    ~TWebBrowser();
    TWebBrowser(const TWebBrowser&) = delete;
    TWebBrowser& operator=(const TWebBrowser&) = delete;

    // The first installed of Edge, Chrome and Chromium (App Paths, then the usual folders); "" if none.
    static std::string FindBrowser();
    // A Unix program's path under Wine ("/usr/bin/chromium"), started the same way.
    static bool IsUnixPath(const std::string& path) { return !path.empty() && path[0] == '/'; }

    // Starts the browser headless on a blank page; false when it did not come up in time.
    bool Start(const std::string& executable, int timeoutMs);
    bool Running() const { return session_.Opened(); }
    // Ends the browser (all its processes) and deletes its profile folder. Safe to call twice.
    void Close();
    // The profile folder of the running browser ("" when none).
    const std::string& ProfileFolder() const { return profile_; }
    // The DevTools endpoint's port on 127.0.0.1 while the browser runs (0 when none).
    int DevToolsPort() const { return port_; }

    void Navigate(const std::string& url);
    // Receives the browser's events for up to timeoutMs; completed documents reach OnDocumentComplete.
    void Poll(int timeoutMs);
    // Called for every document (the page or one of its frames) that has finished loading.
    std::function<void()> OnDocumentComplete;

    TDomRef Document() { return TDomRef(*this, "document"); }
    // The value of a script expression on the page (strings in the system's code page).
    json Evaluate(const std::string& expression);
    // How long one command may take.
    int CommandTimeoutMs = 30000;

private:
    bool Connect(int timeoutMs);
    void EndProcess();
    TDevToolsSession session_;
    int port_ = 0;
    std::string browserPath_; // the browser-wide DevTools endpoint
    std::string profile_;
    platform::THandle process_, job_;
};

} // namespace webmail
