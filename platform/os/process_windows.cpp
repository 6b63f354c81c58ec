/*
 * Reports the running process's id through the Microsoft runtime's _getpid, cast to 32 bits.
 */
#include "os.h"

#include <process.h>

uint32_t os_process_id() { return static_cast<uint32_t>(_getpid()); }
