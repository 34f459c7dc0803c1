// kelvaro.exe's entry: initialise the application, set its title, create the main window, run
// the message loop until the main window is closed. A second start in the same session hands its
// command line to the copy that runs and ends.
#include <windows.h>

#include "app/Instance.h"
#include "app/Main.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    // The claim is held until the process ends. A second start never opens a window of its own,
    // even when the running copy does not answer (exit code 1 then).
    if (!instance::ClaimFirstCopy())
        return instance::HandToRunningCopy(GetCommandLineA(), 15000) ? 0 : 1;
    ui::Application->Initialize();
    ui::Application->SetTitle("Kelvaro");
    auto mainForm = std::make_unique<TMainForm>();
    ui::Application->SetMainForm(mainForm.get());
    ui::Application->Run();
    mainForm.reset();
    return 0;
}
