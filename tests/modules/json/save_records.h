// Records shaped like the game's save (the game describes its own in the save manager).
#pragma once

#include "raylib.h"
#include "runtime.h"

// Describes raylib's Vector2 by its x and y, so records can hold a position.
DESCRIBE_STRUCT(Vector2, x, y);

struct Header_Record {
    float version;
    uint32_t checksum;
};
// checksum is an unsigned 32-bit field, so the example's 3000000000 lies above the signed 32-bit
// range.
DESCRIBE_STRUCT(Header_Record, version, checksum);

struct Player_Record {
    Vector2 position;
};
DESCRIBE_STRUCT(Player_Record, position);

struct Time_Record {
    bool night_time;
    int64_t ingame_hours;
    int64_t ingame_minutes;
    int64_t days;
    String month;
};
DESCRIBE_STRUCT(Time_Record, night_time, ingame_hours, ingame_minutes, days, month);

struct State_Record {
    String saved_at;
    Player_Record player;
    Time_Record time;
};
DESCRIBE_STRUCT(State_Record, saved_at, player, time);

struct Save_Record {
    Header_Record header;
    State_Record state;
};
DESCRIBE_STRUCT(Save_Record, header, state);

// Gives every State_Record field a fixed value, nested in member order.
inline State_Record example_state() {
    return {"8/12/2026 - 9:5", {{412.5f, -96.25f}}, {false, 19, 40, 3, "Summer 2"}};
}

inline Save_Record example_save() { return {{0.1f, 3000000000u}, example_state()}; }
