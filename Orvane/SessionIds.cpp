#include "Orvane/SessionIds.h"

#include "platform/Clock.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <set>
#include <sys/file.h>
#include <unistd.h>

namespace quibo::orvane {
namespace {

constexpr std::size_t ID_LENGTH = 11;

struct Taken {
    std::int64_t millis = INT64_MIN;
    std::string id;
};

std::mutex g_mutex;
// The ids of this process's conversations that have not ended.
std::set<std::string> g_held;

std::tm localTime(std::int64_t wallMillis)
{
    const std::time_t seconds = static_cast<std::time_t>(wallMillis / 1000);
    std::tm local{};
    tzset();  // a TZ changed since the last call holds
    localtime_r(&seconds, &local);
    return local;
}

bool sameLocalMonth(std::int64_t a, std::int64_t b)
{
    const std::tm first = localTime(a);
    const std::tm second = localTime(b);
    return first.tm_year == second.tm_year && first.tm_mon == second.tm_mon;
}

// The id of the millisecond after `id`'s, as the format counts: a day past
// the 31st starts again at the 1st.
std::string nextId(const std::string& id)
{
    int day = 1, hour = 0, minute = 0, second = 0, milli = 0;
    if (id.size() != ID_LENGTH || std::sscanf(id.c_str(), "%2d%2d%2d%2d%3d", &day, &hour, &minute, &second, &milli) != 5) {
        return id;
    }
    if (++milli == 1000 && (milli = 0, ++second == 60) && (second = 0, ++minute == 60) &&
        (minute = 0, ++hour == 24) && (hour = 0, ++day == 32)) {
        day = 1;
    }
    char text[32];
    std::snprintf(text, sizeof text, "%02d%02d%02d%02d%03d", day, hour, minute, second, milli);
    return text;
}

// What to hand out at `millis` after `last`.
std::string idAfter(const Taken& last, std::int64_t millis)
{
    std::string id = sessionIdAt(millis);
    if (!last.id.empty() && id <= last.id && last.millis != INT64_MIN && sameLocalMonth(millis, last.millis)) {
        id = nextId(last.id);
    }
    for (std::size_t tries = 0; g_held.count(id) != 0 && tries < g_held.size(); ++tries) {
        id = nextId(id);
    }
    return id;
}

// The last hand-out the file records ("MILLIS ID"; an older file holds the
// millisecond alone).
Taken readTaken(int fd)
{
    char text[64] = {};
    const ssize_t length = pread(fd, text, sizeof text - 1, 0);
    Taken taken;
    if (length <= 0) {
        return taken;
    }
    char* end = nullptr;
    const long long millis = std::strtoll(text, &end, 10);
    if (end == text) {
        return taken;
    }
    taken.millis = millis;
    while (*end == ' ') {
        ++end;
    }
    const std::string id(end, std::strcspn(end, "\n"));
    taken.id = id.size() == ID_LENGTH && id.find_first_not_of("0123456789") == std::string::npos ? id
                                                                                                 : sessionIdAt(millis);
    return taken;
}

std::string systemReason() { return std::strerror(errno); }

}  // namespace

std::string sessionIdAt(std::int64_t wallMillis)
{
    const std::tm local = localTime(wallMillis);
    char id[32];
    std::snprintf(id, sizeof id, "%02d%02d%02d%02d%03d", local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                  static_cast<int>(wallMillis % 1000));
    return id;
}

std::string SessionIds::folder()
{
    std::string base;
    if (const char* state = std::getenv("XDG_STATE_HOME"); state && *state == '/') {
        base = state;
    } else if (const char* home = std::getenv("HOME"); home && *home) {
        base = std::string(home) + "/.local/state";
    } else {
        return {};
    }
    const std::string folder = base + "/orvane/";
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    return folder;
}

std::optional<std::string> SessionIds::reserve(const std::string& folder, std::string& failure)
{
    const std::lock_guard lock(g_mutex);
    if (folder.empty()) {
        failure = "no folder for session ids: neither XDG_STATE_HOME nor HOME is set";
        return std::nullopt;
    }
    const std::string file = folder + FILE_NAME;
    const int fd = open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        failure = "session ids cannot be kept in " + file + ": " + systemReason();
        return std::nullopt;
    }
    std::optional<std::string> result;
    if (flock(fd, LOCK_EX) != 0) {
        failure = "session ids cannot be kept in " + file + ": " + systemReason();
    } else {
        const Taken last = readTaken(fd);
        Taken taken;
        taken.millis = platform::clock().wallMillis();
        if (last.millis != INT64_MIN) {
            taken.millis = std::max(taken.millis, last.millis + 1);
        }
        taken.id = idAfter(last, taken.millis);
        char text[64];
        const int written = std::snprintf(text, sizeof text, "%lld %s\n", static_cast<long long>(taken.millis),
                                          taken.id.c_str());
        if (pwrite(fd, text, static_cast<std::size_t>(written), 0) != written || ftruncate(fd, written) != 0) {
            failure = "session ids cannot be kept in " + file + ": " + systemReason();
        } else {
            g_held.insert(taken.id);
            result = taken.id;
        }
    }
    close(fd);  // and with it the lock
    return result;
}

void SessionIds::release(const std::string& id)
{
    const std::lock_guard lock(g_mutex);
    g_held.erase(id);
}

}  // namespace quibo::orvane
