// Session ids, the first part of a conversation's key: the local time of a
// millisecond as day, hour, minute, second, millisecond ("%02d%02d%02d%02d%03d",
// 11 digits).  Two conversations must never share a key, or their session
// logs and replies mix, yet local time repeats itself: an hour after the
// clocks go back, and on the same day of the next month.  So an id is the
// clock's millisecond unless it would not follow the last id handed out in
// the same month (the clocks went back): then it is the id after that one;
// and an id that a conversation of this process still holds is passed over.
// The processes that share the folder agree through a small file in it,
// which holds the last hand-out and is read and written under a lock.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace quibo::orvane {

class SessionIds {
public:
    static constexpr const char* FILE_NAME = ".session-ids";

    // Where the ids are kept: "orvane/" in $XDG_STATE_HOME, else in
    // $HOME/.local/state (the user's state and logs, never the install
    // tree, which may be read-only); created when missing.  Empty when
    // neither variable is set.
    static std::string folder();

    // An id that no earlier call of this process or of another one sharing
    // `folder` (ending with '/') has handed out before it; nothing, with
    // the reason in `failure` (UTF-8), when the folder's file cannot be
    // read and written.
    static std::optional<std::string> reserve(const std::string& folder, std::string& failure);
    // The id's conversation has ended: a later reserve may hand it out
    // again once the clock comes round to it.
    static void release(const std::string& id);
};

// The session id of a local time.
std::string sessionIdAt(std::int64_t wallMillis);

}  // namespace quibo::orvane
