/*
 * Reads the system clock, splits the reading into whole seconds and a millisecond, and turns the
 * seconds into calendar fields through the platform's os_utc_fields or os_local_fields. Each
 * public call takes its own reading, so os_utc_time followed by os_utc_milliseconds may describe
 * two different instants.
 */
#include "os.h"
#include "os_internal.h"

#include <chrono>
#include <ctime>

namespace {

struct Wall_Reading {
    std::time_t seconds;
    int millisecond;
};

Wall_Reading read_wall_clock() {
    using namespace std::chrono;
    auto since_epoch = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    auto whole = since_epoch / 1000;
    // Integer division truncates toward zero, so -1500 ms gives whole -1 and rest -500; the step
    // below turns that into second -2 and millisecond 500.
    auto rest = since_epoch % 1000;
    if (rest < 0) {  // before 1970: keep the field in 0..999
        rest += 1000;
        whole -= 1;
    }
    return {static_cast<std::time_t>(whole), static_cast<int>(rest)};
}

// tm_year counts from 1900 and tm_mon from 0, hence the two shifts.
Os_Calendar_Time calendar_from(const std::tm& fields, int millisecond) {
    return {fields.tm_year + 1900, fields.tm_mon + 1, fields.tm_mday, fields.tm_hour,
            fields.tm_min,         fields.tm_sec,     millisecond};
}

}  // namespace

Os_Calendar_Time os_utc_time() {
    Wall_Reading now = read_wall_clock();
    return calendar_from(os_utc_fields(now.seconds), now.millisecond);
}

int os_utc_milliseconds() { return read_wall_clock().millisecond; }

Os_Calendar_Time os_local_time() {
    Wall_Reading now = read_wall_clock();
    return calendar_from(os_local_fields(now.seconds), now.millisecond);
}
