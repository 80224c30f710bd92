#pragma once
// The program's entry: application object, look, main window, message loop.
int RunTolvarB2B(int argc, char **argv);
