// For the end-to-end test under Wine: where Windows has the game's window, caption and borders
// included, and the work area of its monitor (the screen less the taskbar), on one line:
//   window <left> <top> <right> <bottom> work <left> <top> <right> <bottom> monitor <...>
#include <windows.h>

#include <cstdio>

int main() {
    HWND window = FindWindowW(nullptr, L"quol");
    if (!window) {
        std::puts("no window");
        return 1;
    }
    RECT frame;
    MONITORINFO monitor = {};
    monitor.cbSize = sizeof monitor;
    if (!GetWindowRect(window, &frame) || !GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &monitor)) {
        std::printf("failed: %lu\n", GetLastError());
        return 1;
    }
    const RECT& work = monitor.rcWork;
    const RECT& screen = monitor.rcMonitor;
    std::printf("window %ld %ld %ld %ld work %ld %ld %ld %ld monitor %ld %ld %ld %ld\n", frame.left, frame.top,
                frame.right, frame.bottom, work.left, work.top, work.right, work.bottom, screen.left, screen.top,
                screen.right, screen.bottom);
    return 0;
}
