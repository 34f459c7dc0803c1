// Plugin catalogue and rules: not built yet.
#include "app/Main.h"

void TMainForm::LoadPlugins() {}
void TMainForm::ReleasePlugins() {}
void TMainForm::RunPlugin(const std::string&) {}
