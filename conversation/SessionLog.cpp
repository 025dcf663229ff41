/*
 * Keeps the log of one session as a bounded window of per-utterance records, addressed by absolute
 * numbers that go on counting after old records are dropped. Each setter and getter passes its
 * index through to the record it names, and -1 names the newest. writable creates a record when
 * asked for the newest one of an empty log, while readable never creates one. SessionLogRegistry
 * holds one log per key, created by the first get and kept until remove or destroy.
 */
#include "conversation/SessionLog.h"

#include <cstdint>

namespace quibo {
namespace {

// An index of -1, once cast to unsigned, compares equal to this and selects the newest record.
constexpr std::uint32_t NEWEST = 0xFFFFFFFF;

}  // namespace

SessionLog::SessionLog(const std::string& sid, const std::string& kbName, const std::string& peerName,
                       const std::string& ipAddr)
    : m_sid(sid), m_kbName(kbName), m_peerName(peerName), m_ipAddr(ipAddr)
{
}

// Record numbers are absolute because m_forgotten counts the records dropped from the front. The
// result is therefore the number of records ever appended, less one. For example, with 5 forgotten
// and 3 kept after the append, the new record is number 7, and it stays number 7 as older records
// go.
int SessionLog::appendUtterance()
{
    m_utterances.emplace_back();
    // At most one record is dropped per append, so the window never holds more than
    // KEPT_UTTERANCES records.
    if (m_utterances.size() > KEPT_UTTERANCES) {
        m_utterances.pop_front();
        ++m_forgotten;
    }
    return static_cast<int>(m_forgotten + m_utterances.size() - 1);
}

int SessionLog::addUtterance(const std::string& text)
{
    // The text goes into the record just appended, which is the back of the window.
    const int index = appendUtterance();
    m_utterances.back().setInSent(text);
    return index;
}

UtteranceRecord* SessionLog::writable(int index)
{
    // The cast turns every negative index into a huge one: -1 becomes NEWEST, and any other
    // negative index fails the range check and gives null.
    const std::uint32_t at = static_cast<std::uint32_t>(index);
    if (at == NEWEST) {
        // On an empty log, writing to the newest record first creates one, numbered m_forgotten.
        if (m_utterances.empty())
            appendUtterance();
        return &m_utterances.back();
    }
    // The subtraction happens only once at >= m_forgotten holds, so it cannot wrap. Numbers
    // already forgotten, or not yet appended, give null.
    return at >= m_forgotten && at - m_forgotten < m_utterances.size() ? &m_utterances[at - m_forgotten] : nullptr;
}

const UtteranceRecord* SessionLog::readable(int index) const
{
    const std::uint32_t at = static_cast<std::uint32_t>(index);
    // Unlike writable, this never appends, so on an empty log even -1 gives null.
    if (at >= m_forgotten && at - m_forgotten < m_utterances.size())
        return &m_utterances[at - m_forgotten];
    if (at == NEWEST && !m_utterances.empty())
        return &m_utterances.back();
    return nullptr;
}

TimeStamp::Instant SessionLog::startProcTime(int index)
{
    // This goes through writable, so calling it with -1 on an empty log creates a record.
    return write(index, TimeStamp::Instant{}, [](UtteranceRecord& r) { return r.startProcTime(); });
}

double SessionLog::getElapsed(int index)
{
    return write(index, 0.0, [](UtteranceRecord& r) { return r.elapsed(); });
}

int SessionLog::addCond(std::int32_t id, const void* object, int index)
{
    return write(index, 0, [&](UtteranceRecord& r) { return r.addCond(id, object); });
}

void SessionLog::setCondInWords(const MorphemeList& words, int item, int index)
{
    write(index, [&](UtteranceRecord& r) { r.setCondInWords(words, item); });
}

void SessionLog::setCondPhTypes(std::uint32_t flags, int item, int index)
{
    write(index, [&](UtteranceRecord& r) { r.setCondPhTypes(flags, item); });
}

void SessionLog::setCondObject(const void* object, int item, int index)
{
    write(index, [&](UtteranceRecord& r) { r.setCondObject(object, item); });
}

void SessionLog::setCondFlag(std::uint8_t flag, int item, int index)
{
    write(index, [&](UtteranceRecord& r) { r.setCondFlag(flag, item); });
}

int SessionLog::addCand(std::int32_t candId, std::int32_t condId, std::int32_t formCode, std::int32_t searchProcNo,
                        std::int32_t hitLevel, const std::string& candSent, const std::string& candNote, int index)
{
    return write(index, 0, [&](UtteranceRecord& r) {
        return r.addCand(candId, condId, formCode, searchProcNo, hitLevel, candSent, candNote);
    });
}

void SessionLog::setCandCorrels(const CorrelPairs& pairs, int item, int index)
{
    write(index, [&](UtteranceRecord& r) { r.setCandCorrels(pairs, item); });
}

void SessionLog::setCandWordPairs(const std::vector<WordPair>& pairs, int item, int index)
{
    write(index, [&](UtteranceRecord& r) { r.setCandWordPairs(pairs, item); });
}

void SessionLog::setAnsweredSent(const std::string& text, int index)
{
    write(index, [&](UtteranceRecord& r) { r.setAnsweredSent(text); });
}

void SessionLog::setSelCandId(std::int32_t id, int index)
{
    write(index, [&](UtteranceRecord& r) { r.setSelCandId(id); });
}

void SessionLog::setAddSent(const std::string& text, int index)
{
    write(index, [&](UtteranceRecord& r) { r.setAddSent(text); });
}

void SessionLog::setSelSent(const std::string& text, int index)
{
    write(index, [&](UtteranceRecord& r) { r.setSelSent(text); });
}

void SessionLog::setAnsSent(const std::string& text, int index)
{
    write(index, [&](UtteranceRecord& r) { r.setAnsSent(text); });
}

void SessionLog::setSrv(const std::string& text, int index)
{
    write(index, [&](UtteranceRecord& r) { r.setSrv(text); });
}

void SessionLog::setExtText(const std::string& text, int index)
{
    write(index, [&](UtteranceRecord& r) { r.setExtText(text); });
}

void SessionLog::setSentForm(std::int32_t code, int index)
{
    write(index, [&](UtteranceRecord& r) { r.setSentForm(code); });
}

void SessionLog::setHit(bool hit, int index)
{
    write(index, [&](UtteranceRecord& r) { r.setHit(hit); });
}

int SessionLog::getCondCount(int index) const
{
    // The readers pass read a fallback value: 0 for counts, -1 for ids and positions, and an empty
    // string for texts.
    return read(index, 0, [](const UtteranceRecord& r) { return r.getCondCount(); });
}

int SessionLog::findCondId(const void* object, int index) const
{
    return read(index, -1, [&](const UtteranceRecord& r) { return r.findCondId(object); });
}

int SessionLog::findCondIndex(const void* object, int index) const
{
    return read(index, -1, [&](const UtteranceRecord& r) { return r.findCondIndex(object); });
}

int SessionLog::getCandCount(int index) const
{
    return read(index, 0, [](const UtteranceRecord& r) { return r.getCandCount(); });
}

int SessionLog::getCandId(int item, int index) const
{
    return read(index, -1, [&](const UtteranceRecord& r) { return r.getCandId(item); });
}

std::string SessionLog::getAnsSent(int index) const
{
    return read(index, std::string(), [](const UtteranceRecord& r) { return r.getAnsSent(); });
}

std::string SessionLog::getExtText(int index) const
{
    return read(index, std::string(), [](const UtteranceRecord& r) { return r.getExtText(); });
}

namespace SessionLogRegistry {
namespace {

// Constant-initialised: no static initialisation order can reach it unset.
std::unique_ptr<LogMap> g_logs;

}  // namespace

LogMap& instance()
{
    // The map is created on first use, and created again empty after destroy.
    if (!g_logs)
        g_logs = std::make_unique<LogMap>();
    return *g_logs;
}

SessionLog* get(const std::string& key, const std::string& kbName, const std::string& peerName,
                const std::string& ipAddr)
{
    LogMap& logs = instance();
    auto found = logs.find(key);
    // For a key that already has a log, that log is returned unchanged; its names and address stay
    // those of the first call, and these arguments go unused.
    if (found == logs.end())
        found = logs.emplace(key, std::make_unique<SessionLog>(key, kbName, peerName, ipAddr)).first;
    return found->second.get();
}

void remove(const std::string& key)
{
    // Before the first instance() call there is no map, and removing does nothing.
    if (g_logs)
        g_logs->erase(key);
}

// Every log is freed, so pointers handed out by get must not be used afterwards.
void destroy() { g_logs.reset(); }

}  // namespace SessionLogRegistry

}  // namespace quibo
