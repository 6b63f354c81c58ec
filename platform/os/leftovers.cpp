// Temporary files that writers left behind: which names are theirs, shared by every platform.
// Apart from os_unique_name, which a test replaces.
#include "os.h"
#include "os_internal.h"

#include <algorithm>
#include <string_view>

namespace {

// Names compared in the system's own form, so that no conversion of another file's name can fail.
using Name_View = std::basic_string_view<std::filesystem::path::value_type>;

// What `name` holds between `head` and `tail`; empty when it does not start and end with them.
Name_View middle_of(Name_View name, Name_View head, Name_View tail) {
    if (name.size() <= head.size() + tail.size() || !name.starts_with(head) || !name.ends_with(tail)) return {};
    return name.substr(head.size(), name.size() - head.size() - tail.size());
}

// A process id as std::to_string writes it: decimal, without a leading zero.
bool is_process_id_text(Name_View text) {
    if (text.empty() || text.size() > 10 || (text[0] == '0' && text.size() > 1)) return false;
    return std::all_of(text.begin(), text.end(), [](auto c) { return c >= '0' && c <= '9'; });
}

// "<process id>-<random part>", as os_unique_name makes it.
bool is_unique_part(Name_View middle) {
    const size_t dash = middle.find('-');
    if (dash == middle.npos || middle.size() - dash - 1 != UNIQUE_NAME_RANDOM_DIGITS) return false;
    auto is_hex_digit = [](auto c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); };
    return is_process_id_text(middle.substr(0, dash)) && std::all_of(middle.begin() + dash + 1, middle.end(), is_hex_digit);
}

}  // namespace

// A synced folder also holds other programs' look-alikes such as
// "quol.sav.sync-conflict-20261210-123456.tmp": only exact names are taken.
void os_remove_abandoned_files(const std::filesystem::path& folder, const std::filesystem::path& prefix,
                               bool process_id_alone_too) {
    const std::filesystem::path suffix(REPLACEMENT_SUFFIX);
    std::error_code error;
    for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end;
         entry.increment(error)) {
        const std::filesystem::path name = entry->path().filename();
        Name_View middle = middle_of(name.native(), prefix.native(), suffix.native());
        if (is_unique_part(middle) || (process_id_alone_too && is_process_id_text(middle))) {
            os_remove_abandoned_file(entry->path(), prefix, suffix);
        }
    }
}
