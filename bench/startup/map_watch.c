// Prints "ready", then one line per top-level window mapped on the display: the monotonic clock
// in seconds and the window's id, flushed at once.
#include <X11/Xlib.h>
#include <stdio.h>
#include <time.h>

int main(void) {
    Display* display = XOpenDisplay(NULL);
    if (!display) {
        fprintf(stderr, "map_watch: cannot open display\n");
        return 1;
    }
    Window root = DefaultRootWindow(display);
    XSelectInput(display, root, SubstructureNotifyMask);
    XSync(display, False);
    printf("ready\n");
    fflush(stdout);
    for (;;) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type != MapNotify) continue;
        struct timespec now;
        clock_gettime(CLOCK_MONOTONIC, &now);
        printf("%.6f %lu\n", (double)now.tv_sec + now.tv_nsec / 1e9, (unsigned long)event.xmap.window);
        fflush(stdout);
    }
}
