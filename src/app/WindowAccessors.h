#pragma once
// The single-instance accessors of the windows that the shell and the controller window
// open. The windows belong to later layers of the program, so each registers its accessor
// at start-up; the shell only asks for "the pose window" and shows what it gets.

#include <functional>

class QWidget;

namespace WindowAccessors {

enum class Window { Setup, Pose, Motion, Program, Status, Sound, About };

using Accessor = std::function<QWidget *()>;

void set(Window window, Accessor accessor);
// The window's one instance, created when none is open; nullptr when none is registered.
QWidget *get(Window window);
// Shows the window and brings it to the front.
void show(Window window);
// Shows the window modally and returns when it closes.
void showModal(Window window);

} // namespace WindowAccessors
