#include "os.h"
#include "os_internal.h"

// Both variables give nothing: says of each whether it is unset or empty.
static std::string os_unset_or_empty_text(bool profile_set, bool home_set) {
    if (profile_set == home_set) {
        return std::string("USERPROFILE and HOME are ") + (profile_set ? "empty" : "not set");
    }
    return std::string("USERPROFILE is ") + (profile_set ? "empty" : "not set") + " and HOME is " +
           (home_set ? "empty" : "not set");
}

std::string os_profile_folder() {
    // USERPROFILE is the Windows name; HOME stands in for it elsewhere.
    std::string profile = os_environment_text("USERPROFILE");
    return profile.empty() ? os_environment_text("HOME") : profile;
}

std::string os_no_profile_folder_reason() {
    if (!os_profile_folder().empty()) return {};
    return os_unset_or_empty_text(os_environment_is_set("USERPROFILE"), os_environment_is_set("HOME"));
}
