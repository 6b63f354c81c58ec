/*
 * Reports the running process's id through POSIX getpid, cast to 32 bits.
 */
#include "os.h"

#include <unistd.h>

uint32_t os_process_id() { return static_cast<uint32_t>(getpid()); }
