#include "Orvane/host/ControlPool.h"

#include "platform/Bstr.h"
#include "platform/Clock.h"
#include "platform/IconvText.h"

#include <random>

namespace quibo::orvane {
namespace {

constexpr std::string_view METHOD_NAMES[] = {
    "Iinitialize",      "IsetUserQuestion", "IgetReplyInfo",     "IfreeReplyBstr",
    "IgetErrorMessage", "IfreeErrorBstr",   "IgetExtensionInfo", "IfreeExtensionInfo",
};

std::string toShiftJis(const std::string& utf8) { return platform::convertWithIconv("CP932", "UTF-8", utf8); }

// 128 bits from the system's random device as hex: the engine's random
// sequence is seeded from the time, so a handle drawn from it could be guessed.
std::string newHandle()
{
    static std::random_device device;
    static constexpr char digits[] = "0123456789abcdef";
    std::string handle;
    for (int i = 0; i < 4; ++i) {
        for (std::uint32_t word = device(), n = 0; n < 8; ++n, word >>= 4) {
            handle += digits[word & 0xF];
        }
    }
    return handle;
}

}  // namespace

std::optional<ControlMethod> controlMethodNamed(std::string_view name)
{
    for (std::size_t i = 0; i < std::size(METHOD_NAMES); ++i) {
        if (METHOD_NAMES[i] == name) {
            return static_cast<ControlMethod>(i + 1);
        }
    }
    return std::nullopt;
}

ControlPool::ControlPool(const OrvaneClassObject& api, PoolLimits limits) : m_api(api), m_limits(limits) {}

ControlPool::~ControlPool()
{
    for (const auto& [handle, entry] : m_controls) {
        m_api.DestroyControl(entry.control);
    }
}

ControlPool::Created ControlPool::create(std::uint64_t connection, const std::string& address)
{
    if (connection != 0) {
        std::size_t held = 0;
        for (const auto& [handle, entry] : m_controls) {
            held += entry.connection == connection ? 1 : 0;
        }
        if (held >= m_limits.maxPerConnection) {
            return {{}, Refusal::ConnectionFull};
        }
    }
    if (m_controls.size() >= m_limits.maxControls) {
        destroyIdle();
    }
    // One client's pages cannot hold the whole pool: at its share, a new
    // control of the address takes the place of its own idlest one, however
    // recently used: the address's own pages are the ones to lose it.
    std::size_t ofAddress = 0;
    for (const auto& [handle, entry] : m_controls) {
        ofAddress += entry.address == address ? 1 : 0;
    }
    if (ofAddress >= m_limits.maxPerAddress && !destroyIdlest(0, &address)) {
        return {{}, Refusal::AddressFull};
    }
    if (m_controls.size() >= m_limits.maxControls && !destroyIdlest(m_limits.idleWhenFullMillis)) {
        return {{}, Refusal::PoolFull};
    }
    OrvaneCtrl* control = m_api.CreateControl();
    if (!control) {
        return {{}, Refusal::NotCreated};
    }
    std::string handle = newHandle();
    m_controls[handle] = {control, platform::clock().elapsedMillis(), connection, address};
    return {handle, Refusal::None};
}

bool ControlPool::destroyIdlest(std::int64_t millis, const std::string* address)
{
    const std::int64_t now = platform::clock().elapsedMillis();
    std::map<std::string, std::size_t> held;
    for (const auto& [handle, entry] : m_controls) {
        ++held[entry.address];
    }
    // Fairness first: the address holding most gives up a control before
    // one holding few does, however recently the latter's were used.
    auto chosen = m_controls.end();
    for (auto it = m_controls.begin(); it != m_controls.end(); ++it) {
        const Entry& entry = it->second;
        if (now - entry.lastUse < millis || (address && entry.address != *address)) {
            continue;
        }
        if (chosen == m_controls.end()) {
            chosen = it;
            continue;
        }
        const std::size_t mine = held[entry.address];
        const std::size_t theirs = held[chosen->second.address];
        if (mine > theirs || (mine == theirs && entry.lastUse < chosen->second.lastUse)) {
            chosen = it;
        }
    }
    if (chosen == m_controls.end()) {
        return false;
    }
    m_api.DestroyControl(chosen->second.control);
    m_controls.erase(chosen);
    return true;
}

bool ControlPool::release(const std::string& handle)
{
    const auto found = m_controls.find(handle);
    if (found == m_controls.end()) {
        return false;
    }
    m_api.DestroyControl(found->second.control);
    m_controls.erase(found);
    return true;
}

std::optional<std::string> ControlPool::call(const std::string& handle, ControlMethod method,
                                             const std::string& argument)
{
    const auto found = m_controls.find(handle);
    if (found == m_controls.end()) {
        return std::nullopt;
    }
    std::string result = invoke(found->second.control, method, argument);
    found->second.lastUse = platform::clock().elapsedMillis();
    return result;
}

std::string ControlPool::invoke(OrvaneCtrl* control, ControlMethod method, const std::string& argument)
{
    const std::string text = toShiftJis(argument);
    switch (method) {
    case ControlMethod::Iinitialize:
        return m_api.Iinitialize(control, text.c_str()) ? "1" : "0";
    case ControlMethod::IsetUserQuestion: {
        // A question that is not wholly text of Shift_JIS characters is asked
        // as a blank one, answered at once with an empty reply: cut down to
        // what converts it would be another question, and emptied it would
        // be ignored and leave the previous reply to be read again.
        const std::optional<std::string> whole = platform::convertWhole("CP932", "UTF-8", argument);
        m_api.IsetUserQuestion(control, whole ? whole->c_str() : " ");
        return {};
    }
    // The text leaves the host as a copy, so the control's string is freed
    // at once: a page that never frees its strings makes the control keep
    // none of them.
    case ControlMethod::IgetReplyInfo: {
        std::string reply = platform::bstrToUtf8(m_api.IgetReplyInfo(control));
        m_api.IfreeReplyBstr(control);
        return reply;
    }
    case ControlMethod::IfreeReplyBstr:
        m_api.IfreeReplyBstr(control);
        return {};
    case ControlMethod::IgetErrorMessage: {
        std::string error = platform::bstrToUtf8(m_api.IgetErrorMessage(control));
        m_api.IfreeErrorBstr(control);
        return error;
    }
    case ControlMethod::IfreeErrorBstr:
        m_api.IfreeErrorBstr(control);
        return {};
    case ControlMethod::IgetExtensionInfo: {
        std::string value = platform::bstrToUtf8(m_api.IgetExtensionInfo(control, text.c_str()));
        m_api.IfreeExtensionInfo(control);
        return value;
    }
    case ControlMethod::IfreeExtensionInfo:
        m_api.IfreeExtensionInfo(control);
        return {};
    }
    return {};
}

void ControlPool::destroyIdle()
{
    const std::int64_t now = platform::clock().elapsedMillis();
    for (auto it = m_controls.begin(); it != m_controls.end();) {
        if (now - it->second.lastUse > m_limits.idleMillis) {
            m_api.DestroyControl(it->second.control);
            it = m_controls.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace quibo::orvane
