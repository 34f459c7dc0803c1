// kelvaro-cli's entry: the cleanup engine from a command prompt (console/Console.cpp).
#include <windows.h>

#include <string>
#include <vector>

#include "console/Console.h"

int main(int argc, char** argv)
{
    // The program's code page is UTF-8 (its manifest): the console shows what it prints.
    SetConsoleOutputCP(CP_UTF8);
    std::vector<std::string> args(argv + 1, argv + argc);
    return console::Run(args, stdout, stderr);
}
