/*
 * The same conversions through the Microsoft runtime's gmtime_s and localtime_s, which take the
 * output first.
 */
#include "os_internal.h"

std::tm os_utc_fields(std::time_t seconds) {
    std::tm fields{};
    gmtime_s(&fields, &seconds);
    return fields;
}

std::tm os_local_fields(std::time_t seconds) {
    std::tm fields{};
    localtime_s(&fields, &seconds);
    return fields;
}
