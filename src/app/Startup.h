#pragma once

class QApplication;

namespace Startup {

// File types, the program's icon for every window, the application object with its menu
// bar, the window accessors.
void _EarlyStartup();
void registerWindows();
// Shows the controller window (creating it unless the preferences step already has).
void _MakeDefaultView();
// Makes this copy the only one using the data folder (a lock in it). False, after telling
// the user, when another copy that is still running has it.
bool takeDataFolder();
// The whole start-up, then the event loop; the process's exit code.
int run(QApplication &app);

} // namespace Startup
