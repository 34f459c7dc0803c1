#pragma once
// The application object: title, main form, message loop, message pumping, fonts and the general
// handler for errors that escape an event handler (none may cross a window procedure).

#include <windows.h>

#include "platform/Errors.h"

#include <exception>
#include <functional>
#include <string>
#include <vector>

namespace ui {

class TForm;
class TWinControl;

class TApplication {
public:
    TApplication();
    ~TApplication();

    void Initialize();
    std::string Title() const { return title_; }
    void SetTitle(const std::string& title);

    TForm* MainForm() const { return mainForm_; }
    void SetMainForm(TForm* form) { mainForm_ = form; }

    // Shows the main form and runs the message loop until it is closed.
    void Run();
    // Handles every message waiting in the queue, then returns.
    void ProcessMessages();
    // ProcessMessages when at least intervalMs have passed since lastTick (a GetTickCount64 value,
    // renewed when it pumps); otherwise a tick count is all it costs. A loop that calls it once per
    // item keeps the window, and Cancel with it, answering without a round of the queue per item.
    void ProcessMessagesEvery(unsigned intervalMs, unsigned long long& lastTick);
    bool Terminated() const { return terminated_; }
    // One message through the program's keyboard handling (the form's and the focused control's
    // KeyDown, then the dialog keys: Tab, Enter, Escape, access keys), then to its window.
    void Deliver(MSG& msg);
    void Terminate();

    // Called with the error that escaped an event handler; shows it and the program goes on.
    void HandleException(std::exception_ptr error) noexcept;
    // Runs fn, routing any error to HandleException.
    template <class Fn>
    void Guard(Fn&& fn) noexcept
    {
        try {
            fn();
        } catch (...) {
            HandleException(std::current_exception());
        }
    }

    // Message boxes go through here so that tests can answer them.
    int MessageDlg(const std::string& text, const std::string& caption, UINT flags);
    std::function<int(const std::string& text, const std::string& caption, UINT flags)> MessageBoxHook;
    // Receives escaped errors instead of a message box (tests).
    std::function<void(const std::string& what)> ExceptionHook;

    bool ShowHint = true;

    // Shared GDI objects.
    HFONT Font() const { return font_; }
    HFONT BoldFont() const { return boldFont_; }
    HFONT HeadingFont() const { return headingFont_; }
    HBRUSH WhiteBrush() const { return whiteBrush_; }
    int Scale(int pixels) const { return MulDiv(pixels, dpi_, 96); }
    int Dpi() const { return dpi_; }
    // The window moved to a monitor of another DPI: the scale and the shared fonts follow it, and
    // every form of the program lays its controls out again (the model is in 96-DPI pixels).
    void SetDpi(int dpi);

    // A hidden window that receives timer messages.
    HWND UtilityWindow();

    // Containers whose children's windows wait for an idle moment of Run's loop (hidden pages).
    // While Run's loop runs, a timer wakes it for them: they come within moments of the first
    // paint even when no input ever comes.
    void DeferChildren(TWinControl* container);
    void ForgetDeferred(TWinControl* container);
    // Creates the waiting windows of one container; false when none wait.
    bool CreateDeferred();

private:
    // True when the key message was used up before the dialog-key handling.
    bool PreviewKey(MSG& msg);
    // Starts (or restarts) the timer that makes the waiting windows while Run's loop runs.
    void WakeForDeferred();
    std::string title_ = "";
    TForm* mainForm_ = nullptr;
    bool terminated_ = false;
    bool initialized_ = false;
    bool running_ = false; // Run's loop
    HFONT font_ = nullptr, boldFont_ = nullptr, headingFont_ = nullptr;
    HBRUSH whiteBrush_ = nullptr;
    int dpi_ = 96;
    HWND utility_ = nullptr;
    std::vector<TWinControl*> deferred_;
};

// Gives the keyboard focus back, when it ends, to the control that held it when it began, if that
// control can still take it: a modal dialog or message box over the window must not leave the
// focus to wherever the system puts it when the activation comes back.
class TFocusKeeper {
public:
    TFocusKeeper() : focus_(GetFocus()) {}
    ~TFocusKeeper()
    {
        if (focus_ && IsWindow(focus_) && IsWindowVisible(focus_) && IsWindowEnabled(focus_))
            SetFocus(focus_);
    }
    TFocusKeeper(const TFocusKeeper&) = delete;
    TFocusKeeper& operator=(const TFocusKeeper&) = delete;

private:
    HWND focus_;
};

// The one application object.
extern TApplication* Application;

using platform::ExceptionText;

} // namespace ui
