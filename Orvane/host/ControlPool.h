// The controls that the pages of a served package have created, each behind
// a handle that a page cannot guess.  The control is apartment-threaded:
// only the thread that runs the pool (orvane-host's engine thread) creates,
// calls and destroys them.
#pragma once

#include "Orvane/OrvaneControl.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace quibo::orvane {

// The control's eight dispatch methods, by dispid.
enum class ControlMethod {
    Iinitialize = 1,
    IsetUserQuestion,
    IgetReplyInfo,
    IfreeReplyBstr,
    IgetErrorMessage,
    IfreeErrorBstr,
    IgetExtensionInfo,
    IfreeExtensionInfo,
};

std::optional<ControlMethod> controlMethodNamed(std::string_view name);

struct PoolLimits {
    std::size_t maxControls = 128;
    // A control no page has called for this long is destroyed.
    std::int64_t idleMillis = 20 * 60 * 1000;
    // When the pool (or a client address's share) is full, a control idle
    // this long makes room for a new one: of the client address holding
    // most, the one idle longest.
    std::int64_t idleWhenFullMillis = 1000;
    // Controls that the requests of one connection may hold at once.
    std::size_t maxPerConnection = 8;
    // Controls that the pages of one client address may hold at once; a
    // new one takes the place of the address's idlest.
    std::size_t maxPerAddress = 64;
};

class ControlPool {
public:
    ControlPool(const OrvaneClassObject& api, PoolLimits limits);
    ~ControlPool();
    ControlPool(const ControlPool&) = delete;
    ControlPool& operator=(const ControlPool&) = delete;

    enum class Refusal { None, PoolFull, ConnectionFull, AddressFull, NotCreated };
    struct Created {
        std::string handle;  // empty when refused
        Refusal refusal = Refusal::None;
    };
    // A new control for a request of `connection` (0: none known) from
    // `address` (the client's; "" when none is known).  Refused when the
    // connection holds its share already, or when the pool is full and none
    // of the controls that could make room has been idle long enough.
    Created create(std::uint64_t connection = 0, const std::string& address = {});
    bool release(const std::string& handle);
    // The result of `method` on the control of `handle`, with the argument
    // and the result in UTF-8 (Iinitialize answers "1" or "0", the free
    // methods ""); nothing for an unknown handle.
    std::optional<std::string> call(const std::string& handle, ControlMethod method, const std::string& argument);
    void destroyIdle();
    std::size_t size() const { return m_controls.size(); }

private:
    struct Entry {
        OrvaneCtrl* control;
        std::int64_t lastUse;
        std::uint64_t connection;
        std::string address;
    };
    // Makes room by destroying a control idle at least `millis`: of those,
    // one of the address holding most controls (of `address` alone when it
    // is given), the one idle longest.  Whether one went.
    bool destroyIdlest(std::int64_t millis, const std::string* address = nullptr);
    std::string invoke(OrvaneCtrl* control, ControlMethod method, const std::string& argument);

    const OrvaneClassObject& m_api;
    PoolLimits m_limits;
    std::map<std::string, Entry> m_controls;
};

}  // namespace quibo::orvane
