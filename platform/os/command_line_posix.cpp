/*
 * Reads /proc/self/cmdline whole and splits it at each NUL into arguments; if the file cannot be
 * opened, the list is empty.
 */
#include <cstdio>

#include "os.h"

// Linux keeps them NUL-separated in /proc/self/cmdline.
std::vector<std::string> os_command_line() {
    std::string all;
    if (std::FILE* file = std::fopen("/proc/self/cmdline", "rb")) {
        char chunk[4096];
        size_t n;
        while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0) all.append(chunk, n);
        std::fclose(file);
    }
    std::vector<std::string> arguments;
    size_t start = 0;
    while (start < all.size()) {
        size_t end = all.find('\0', start);
        if (end == std::string::npos) end = all.size();
        arguments.emplace_back(all, start, end - start);
        // A trailing NUL brings start to the size, so no empty last argument is added; two NULs in
        // a row still give an empty argument.
        start = end + 1;
    }
    return arguments;
}
