// The typed reader's single step, for its tests: the game reads through json_parse_string and
// json_parse_file and never includes this header.
#pragma once

#include <cstdint>
#include <string_view>

#include "typed.h"

// What a failed step found where the text is valid JSON but not what the destination holds, in a
// player's words: "holds an array where an object belongs". Syntax errors leave it empty.
struct JSON_Fault {
    const char* at = nullptr;  // where in the text; null when there is no such fault
    String words;              // in temporary storage
    bool named = false;        // the words begin with what holds the value ("\"header\" holds ...")
};

// Each step takes the text at the value and gives back the text after it.
struct Parse_Step {
    std::string_view remainder;
    bool ok;
    JSON_Fault fault = {};
};

Parse_Step parse_value(std::string_view text, void* destination, const Type_Info* description, bool ignore_unknown,
                       std::string_view field_name, Member_Renamer member_renamer, uint64_t flags, int64_t depth = 0);
