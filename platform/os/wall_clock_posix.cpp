/*
 * Converts seconds into UTC or local fields with the reentrant POSIX calls, each into a fresh
 * zeroed std::tm.
 */
#include "os_internal.h"

std::tm os_utc_fields(std::time_t seconds) {
    std::tm fields{};
    gmtime_r(&seconds, &fields);
    return fields;
}

std::tm os_local_fields(std::time_t seconds) {
    std::tm fields{};
    localtime_r(&seconds, &fields);
    return fields;
}
