// kelvaro.exe's entry: initialise the application, set its title, create the main window, run
// the message loop until the main window is closed.
#include <windows.h>

#include "app/Main.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    ui::Application->Initialize();
    ui::Application->SetTitle("Kelvaro");
    auto mainForm = std::make_unique<TMainForm>();
    ui::Application->SetMainForm(mainForm.get());
    ui::Application->Run();
    mainForm.reset();
    return 0;
}
