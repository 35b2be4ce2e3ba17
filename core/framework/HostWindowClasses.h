// The window classes of the hosts' main windows, searched among the thread's
// top-level windows in this order before the active window is taken. Shared
// with our own host program, which registers its main window under one.
#pragma once

inline constexpr const char* kHostWindowClasses[3] = {"Photoshop", "PhotoPaint", "PhotoshopElements"};
