// On POSIX systems the game's lines go wherever its standard streams lead: there is no console
// to attach, nothing is held and no message box is shown.
#include "os.h"

void os_attach_parent_console() {}

bool os_output_held() { return false; }

bool os_release_held_output(const std::string&) { return true; }

void os_show_error_message(std::string_view, std::string_view) {}
