// Sets TZ for one test and puts the previous zone back afterwards.  The C
// library reads TZ into its zone once (localtime_r never reads it again), so
// each change is followed by tzset(): otherwise the zone of whichever test
// ran first would hold for the whole program.
#pragma once

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace quibo::test {

class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* zone)
    {
        if (const char* old = std::getenv("TZ"))
            m_previous = old;
        setenv("TZ", zone, 1);
        tzset();
    }
    ~ScopedTimeZone()
    {
        if (m_previous)
            setenv("TZ", m_previous->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    ScopedTimeZone(const ScopedTimeZone&) = delete;
    ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

private:
    std::optional<std::string> m_previous;
};

}  // namespace quibo::test
