/*
 * Wraps a LatticeBuilder loaded with an EUC-JP dictionary and turns raw text into dictionary
 * words, each with surface, base form, reading and part-of-speech attributes. The constructor
 * loads the dictionary and then builds two lookup tables: ASCII and half-width kana to full-width
 * forms, and full-width characters to katakana readings. Each table is a map plus a flat index of
 * pointers into it, and any failure leaves m_state at -1, which makes both analyze overloads
 * return -1. findWords runs a fixed order of steps: cleanText, foldKeyboardForms, a lattice build,
 * dropStretchMarks with a second build when marks went, and restoreSentenceBreaks. The vector
 * overload of analyze fills owned RawWord values, while the receiver overload hands out
 * RawWordView values that point into the text and into thread-local buffers.
 */
#include "analysis/DoskDictionary.h"

#include <algorithm>
#include <cstring>
#include <exception>

namespace quibo {
namespace {

// toFullWidth checks this limit only before each step, and a step adds at most two bytes, so its
// output is at most 1024 bytes; longer text is cut there.
constexpr std::size_t FULL_WIDTH_LIMIT = 1022;
// A respelled reading that reaches this many bytes is discarded, so the word ends up with an empty
// reading rather than a truncated one.
constexpr std::size_t READING_LIMIT = 128;
// Values as the class table holds them: attribute 0 is the class and attribute 1 the subclass, as
// fillWord and restoreSentenceBreaks read them.
constexpr int POS_CLASS_UNDEFINED = 15;
constexpr int POS_CLASS_PARTICLE = 9;
constexpr int POS_SUBCLASS_FINAL_PARTICLE = 4;
constexpr int POS_CLASS_INTERJECTION = 12;
constexpr int POS_SUBCLASS_KATAKANA = 2;
// The reading map's keys lie in the EUC-JP rows A1 to A4 (symbols, Latin
// letters, hiragana), which an index by row and cell covers.
constexpr unsigned READING_INDEX_ROWS = 4;

// Full-width forms of ASCII 0x20..0x7E other than digits and letters.
struct SymbolForm {
    char ascii;
    unsigned char first, second;
};
// Together with the digit and letter loops of buildFullWidthMap, these 33 entries cover all 95
// printable ASCII bytes, which lets toFullWidth use an index slot for 0x20..0x7E without a null
// check.
constexpr SymbolForm ASCII_SYMBOLS[] = {
    {' ', 0xA1, 0xA1}, {'!', 0xA1, 0xAA}, {'"', 0xA1, 0xC9}, {'#', 0xA1, 0xF4}, {'$', 0xA1, 0xF0},
    {'%', 0xA1, 0xF3}, {'&', 0xA1, 0xF5}, {'\'', 0xA1, 0xC7}, {'(', 0xA1, 0xCA}, {')', 0xA1, 0xCB},
    {'*', 0xA1, 0xF6}, {'+', 0xA1, 0xDC}, {',', 0xA1, 0xA4}, {'-', 0xA1, 0xDD}, {'.', 0xA1, 0xA5},
    {'/', 0xA1, 0xBF}, {':', 0xA1, 0xA7}, {';', 0xA1, 0xA8}, {'<', 0xA1, 0xE3}, {'=', 0xA1, 0xE1},
    {'>', 0xA1, 0xE4}, {'?', 0xA1, 0xA9}, {'@', 0xA1, 0xF7}, {'[', 0xA1, 0xCE}, {'\\', 0xA1, 0xEF},
    {']', 0xA1, 0xCF}, {'^', 0xA1, 0xB0}, {'_', 0xA1, 0xB2}, {'`', 0xA1, 0xAE}, {'{', 0xA1, 0xD0},
    {'|', 0xA1, 0xC3}, {'}', 0xA1, 0xD1}, {'~', 0xA1, 0xC1},
};

// Full-width forms of the half-width kana 8E A1 .. 8E DD, in that order.
constexpr const char* HALF_WIDTH_KANA_FORMS =
    "。「」、・ヲァィゥェォャュョッーアイウエオカキクケコサシスセソタチツテトナニヌネノハヒフヘホマミムメモヤユヨラリルレロワン";

// A half-width kana is keyed as 0x8E00 | its second byte, so it never collides with an ASCII key
// below 0x100; in the index it lands at 0x100 | code (8E B1 gives key 0x8EB1 and slot 0x1B1).
constexpr int HALF_WIDTH_KEY = 0x8E00;

// Full-width characters of the cleaned text (EUC-JP row 3 and row 1).
bool isUpperLatin(unsigned char lead, unsigned char trail) { return lead == 0xA3 && trail >= 0xC1 && trail <= 0xDA; }
bool isLowerLatin(unsigned char lead, unsigned char trail) { return lead == 0xA3 && trail >= 0xE1 && trail <= 0xFA; }
bool isDigit(unsigned char lead, unsigned char trail) { return lead == 0xA3 && trail >= 0xB0 && trail <= 0xB9; }
bool isLatin(unsigned char lead, unsigned char trail) { return isUpperLatin(lead, trail) || isLowerLatin(lead, trail); }
bool isBlank(unsigned char lead, unsigned char trail) { return lead == 0xA1 && trail == 0xA1; }
// － (ASCII '-' made full-width), the hyphen ‐ and the long vowel mark ー,
// which an input method writes for '-' in kana mode.
bool isHyphen(unsigned char lead, unsigned char trail)
{
    return lead == 0xA1 && (trail == 0xDD || trail == 0xBE || trail == 0xBC);
}

// A two-byte string, one EUC-JP double-byte character.
std::string pair(unsigned char first, unsigned char second)
{
    return std::string{static_cast<char>(first), static_cast<char>(second)};
}

// Katakana letter names of A..Z.
constexpr const char* LETTER_NAMES[26] = {
    "エー", "ビー", "シー", "ディー", "イー", "エフ", "ジー", "エイチ", "アイ",
    "ジェイ", "ケイ", "エル", "エム", "エヌ", "オー", "ピー", "キュー", "アール",
    "エス", "ティー", "ユー", "ブイ", "ダブリュー", "エックス", "ワイ", "ゼット"};

}  // namespace

// Construction leaves m_state at -1 when loading fails or when either table build throws; that
// exception is caught here.
DoskDictionary::DoskDictionary(const std::string& path)
    : m_builder(std::make_unique<LatticeBuilder>()), m_path(path)
{
    if (!load(dictionaryPath(path), CODE_TYPE_EUC)) {
        m_state = -1;
        return;
    }
    try {
        buildFullWidthMap();
        buildReadingMap();
        m_state = 0;
    } catch (const std::exception&) {
        m_state = -1;
    }
}

// Maps a given path to the dictionary file: "data/models/x.bin" gives "data/dosk/dosk.dic",
// "models/x.bin" and "x.bin" give "dosk/dosk.dic", and a path whose last component starts with
// "dosk.dic" is used unchanged.
std::string DoskDictionary::dictionaryPath(const std::string& path)
{
    auto last = path.find_last_of("\\/");
    std::string lastComponent = last == std::string::npos ? path : path.substr(last + 1);
    if (lastComponent.compare(0, 8, "dosk.dic") == 0) return path;
    if (last == std::string::npos || last == 0) return "dosk/dosk.dic";
    auto secondLast = path.find_last_of("\\/", last - 1);
    if (secondLast == std::string::npos) {
        // The separator found in the path is reused, so a backslash path keeps backslashes.
        char separator = path[last];
        return std::string("dosk") + separator + "dosk.dic";
    }
    char separator = path[secondLast];
    return path.substr(0, secondLast + 1) + "dosk" + separator + "dosk.dic";
}

bool DoskDictionary::load(const std::string& filePath, int codeType)
{
    // The code type is recorded before the load, so it is set even when the load fails.
    m_codeType = codeType;
    return m_builder->load(filePath, codeType);
}

void DoskDictionary::buildFullWidthMap()
{
    m_fullWidthMap.clear();
    for (int c = '0'; c <= '9'; ++c)
        m_fullWidthMap[c].form = pair(0xA3, static_cast<unsigned char>(0xB0 + (c - '0')));
    for (int c = 'A'; c <= 'Z'; ++c)
        m_fullWidthMap[c].form = pair(0xA3, static_cast<unsigned char>(0xC1 + (c - 'A')));
    for (int c = 'a'; c <= 'z'; ++c)
        m_fullWidthMap[c].form = pair(0xA3, static_cast<unsigned char>(0xE1 + (c - 'a')));
    for (const SymbolForm& symbol : ASCII_SYMBOLS)
        m_fullWidthMap[static_cast<unsigned char>(symbol.ascii)].form = pair(symbol.first, symbol.second);

    // Two bytes of the string are taken per code, in code order, so code B1 reads bytes 32 and 33;
    // the string must consist of two-byte characters only.
    const char* kana = HALF_WIDTH_KANA_FORMS;
    for (int code = 0xA1; code <= 0xDD; ++code) {
        FullWidthForm& form = m_fullWidthMap[HALF_WIDTH_KEY | code];
        form.form.assign(kana + 2 * (code - 0xA1), 2);
        const auto first = static_cast<unsigned char>(form.form[0]);
        const auto second = static_cast<unsigned char>(form.form[1]);
        // In these rows the voiced form is the next character (second byte + 1) and the
        // semi-voiced form the one after it (+ 2); code 0xCA gets both.
        const bool voicedRow = code >= 0xB6 && code <= 0xC4;      // カ .. ト
        const bool semiVoicedRow = code >= 0xCA && code <= 0xCE;  // ハ .. ホ
        if (voicedRow || semiVoicedRow) {
            form.hasVoiced = true;
            form.voiced = pair(first, static_cast<unsigned char>(second + 1));
        }
        if (semiVoicedRow) {
            form.hasSemiVoiced = true;
            form.semiVoiced = pair(first, static_cast<unsigned char>(second + 2));
        }
        // ウ lies outside both rows, so its voiced form is set on its own.
        if (code == 0xB3) {  // ウ -> ヴ
            form.hasVoiced = true;
            form.voiced = "ヴ";
        }
    }
    // Slots 0..0xFF hold ASCII keys and 0x100..0x1FF half-width kana. The pointers refer to map
    // elements, so the index must be rebuilt whenever the map is; toFullWidth uses it only at
    // exactly 0x200 entries.
    m_fullWidthIndex.assign(0x200, nullptr);
    for (const auto& [key, form] : m_fullWidthMap)
        m_fullWidthIndex[key < 0x100 ? key : 0x100 | (key & 0xFF)] = &form;
}

void DoskDictionary::buildReadingMap()
{
    m_readingMap.clear();
    // Upper and lower case of each full-width letter both read as the letter's katakana name.
    for (int i = 0; i < 26; ++i) {
        m_readingMap[pair(0xA3, static_cast<unsigned char>(0xC1 + i))] = LETTER_NAMES[i];
        m_readingMap[pair(0xA3, static_cast<unsigned char>(0xE1 + i))] = LETTER_NAMES[i];
    }
    // Hiragana ぁ (A4A1) .. ん (A4F3) and katakana share their second byte.
    for (int second = 0xA1; second <= 0xF3; ++second)
        m_readingMap[pair(0xA4, static_cast<unsigned char>(second))] = pair(0xA5, static_cast<unsigned char>(second));
    m_readingMap["＋"] = "プラス";
    // Slot (row - 0xA1) * 256 + trail byte; keys outside rows A1..A4 stay reachable only through
    // the map in readingOf.
    m_readingIndex.assign(READING_INDEX_ROWS * 256, nullptr);
    for (const auto& [key, reading] : m_readingMap) {
        const auto row = static_cast<unsigned char>(key[0]);
        if (key.size() == 2 && row >= 0xA1 && row < 0xA1 + READING_INDEX_ROWS)
            m_readingIndex[(row - 0xA1) * 256u + static_cast<unsigned char>(key[1])] = &reading;
    }
}

// Leading controls, spaces and full-width blanks go, and each blank run becomes one space written
// only before a following character, so trailing blanks vanish: "  ab\t\tc  " becomes "ab c"
// before the full-width step.
void DoskDictionary::cleanText(std::string& text) const
{
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    std::size_t i = 0;
    while (i < n) {
        if (p[i] < 0x21) {
            ++i;
        } else if (p[i] == 0xA1 && i + 1 < n && p[i + 1] == 0xA1) {
            i += 2;
        } else {
            break;
        }
    }
    // Nothing grows: a blank run becomes one byte, 〓 replaces three.
    std::string out(n - i, '\0');
    char* to = out.data();
    bool blank = false;
    while (i < n) {
        const unsigned char b = p[i];
        if (b == ' ' || b == '\t') {
            blank = true;
            ++i;
            continue;
        }
        if (b == 0xA1 && i + 1 < n && p[i + 1] == 0xA1) {
            blank = true;
            i += 2;
            continue;
        }
        // Controls, DEL and characters cut at the end are dropped: each would
        // break the one-unit-per-two-bytes link between text and code units.
        if (b < 0x20 || b == 0x7F) {
            ++i;
            continue;
        }
        // Width comes from the lead byte: 0x8F starts a three-byte character, any other byte from
        // 0x80 up a two-byte one.
        std::size_t width = 1;
        if (b == 0x8F)
            width = 3;
        else if (b >= 0x80)
            width = 2;
        if (width > n - i) break;
        if (blank) {
            *to++ = ' ';
            blank = false;
        }
        if (b == 0x8F) {
            // No code unit for JIS X 0212 characters.
            constexpr std::string_view GETA = "〓";
            static_assert(GETA.size() == 2);
            *to++ = GETA[0];
            *to++ = GETA[1];
        } else {
            *to++ = static_cast<char>(b);
            if (width == 2) *to++ = static_cast<char>(p[i + 1]);
        }
        i += width;
    }
    out.resize(static_cast<std::size_t>(to - out.data()));
    // Empty text is not passed to toFullWidth. Otherwise the single space left for each blank run
    // becomes the full-width blank A1 A1, which is the form foldKeyboardForms tests for.
    text = out.empty() ? std::string() : toFullWidth(out);
}

std::string DoskDictionary::toFullWidth(const std::string& text) const
{
    // Every step writes at most two bytes after the limit check.
    char buffer[FULL_WIDTH_LIMIT + 3];
    std::size_t size = 0;
    auto put = [&buffer, &size](const std::string& form) {
        buffer[size++] = form[0];
        buffer[size++] = form[1];
    };
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    // Without a built index, ASCII bytes and half-width kana are copied as they are.
    const bool indexed = m_fullWidthIndex.size() == 0x200;
    const FullWidthForm* lastKana = nullptr;  // kana written just before
    for (std::size_t i = 0; i < n;) {
        if (size > FULL_WIDTH_LIMIT) break;
        const unsigned char b = p[i];
        if (b >= 0x20 && b <= 0x7E && indexed) {
            put(m_fullWidthIndex[b]->form);
            lastKana = nullptr;
            ++i;
            continue;
        }
        // A voiced (DE) or semi-voiced (DF) mark combines only with the kana written just before
        // it, because lastKana is cleared after every other character.
        if (b == 0x8E && i + 1 < n) {
            const unsigned char code = p[i + 1];
            const FullWidthForm* combined = nullptr;
            if (code == 0xDE && lastKana && lastKana->hasVoiced) combined = lastKana;
            if (code == 0xDF && lastKana && lastKana->hasSemiVoiced) combined = lastKana;
            if (combined) {
                // Undoes the two bytes of that kana, which were the last ones written, and puts
                // the combined form in their place.
                size -= 2;
                put(code == 0xDE ? combined->voiced : combined->semiVoiced);
                lastKana = nullptr;
                i += 2;
                continue;
            }
            // Codes with no form, such as a DE or DF mark that did not combine, are copied as the
            // raw pair.
            const FullWidthForm* found = indexed ? m_fullWidthIndex[0x100 | code] : nullptr;
            if (found) {
                put(found->form);
                lastKana = found;
            } else {
                buffer[size++] = static_cast<char>(b);
                buffer[size++] = static_cast<char>(code);
                lastKana = nullptr;
            }
            i += 2;
            continue;
        }
        lastKana = nullptr;
        buffer[size++] = static_cast<char>(b);
        // A high byte takes its next byte as the trail; a lone 0x8E at the very end also arrives
        // here and is copied alone.
        if (b >= 0x80 && i + 1 < n) buffer[size++] = static_cast<char>(p[++i]);
        ++i;
    }
    return std::string(buffer, size);
}

RawWord DoskDictionary::buildRawWord(const std::string& surface, const std::string& baseForm,
                                     const std::string& reading, int posClass, int posSubclass,
                                     int conjugationType, int conjugationForm,
                                     const std::string& classNameComponent) const
{
    RawWord word;
    word.surface = surface;
    word.baseForm = baseForm;
    word.reading = reading;
    word.posClass = posClass;
    word.posSubclass = posSubclass;
    word.conjugationType = conjugationType;
    word.conjugationForm = conjugationForm;
    word.conjugationFormText = classNameComponent;
    // The reading is completed from the surface and class, as fillWord does for words from the
    // lattice.
    completeReading(word);
    return word;
}

void DoskDictionary::completeReading(RawWord& word) const
{
    if (word.reading.empty()) word.reading = word.surface;
    // Only class 15 words outside subclass 2 are respelled; every other word keeps its reading, or
    // its surface when the reading was empty.
    if (word.posClass != POS_CLASS_UNDEFINED || word.posSubclass == POS_SUBCLASS_KATAKANA) return;
    std::string rebuilt;
    // Past the check above, the view always points into rebuilt, which is copied into the reading
    // before it goes out of scope.
    word.reading = std::string(completedReading(word.surface, word.reading, word.posClass, word.posSubclass, rebuilt));
}

// The result views reading, the surface, or respelled, so the caller must keep respelled alive and
// unchanged as long as it uses the view.
std::string_view DoskDictionary::completedReading(std::string_view surface, std::string_view reading, int posClass,
                                                  int posSubclass, std::string& respelled) const
{
    if (reading.empty()) reading = surface;
    if (posClass != POS_CLASS_UNDEFINED || posSubclass == POS_SUBCLASS_KATAKANA) return reading;
    respelled.clear();
    // Walks in two-byte steps and maps each pair through readingOf; pairs with no reading and an
    // odd last byte are copied unchanged.
    for (std::size_t i = 0; i < reading.size(); i += 2) {
        const std::size_t width = std::min<std::size_t>(2, reading.size() - i);
        const std::string* found = width == 2 ? readingOf(reading[i], reading[i + 1]) : nullptr;
        if (found)
            respelled += *found;
        else
            respelled.append(reading.substr(i, width));
        if (respelled.size() >= READING_LIMIT) {
            respelled.clear();
            break;
        }
    }
    return respelled;
}

const std::string* DoskDictionary::readingOf(char first, char second) const
{
    const auto row = static_cast<unsigned char>(first);
    // Inside rows A1..A4 the index answers alone, so a null slot there means no reading and the
    // map is never searched; the map is used for other rows and when the index has not been built.
    if (row >= 0xA1 && row < 0xA1 + READING_INDEX_ROWS && !m_readingIndex.empty())
        return m_readingIndex[(row - 0xA1) * 256u + static_cast<unsigned char>(second)];
    const auto found = m_readingMap.find(std::string{first, second});
    return found == m_readingMap.end() ? nullptr : &found->second;
}

void DoskDictionary::foldKeyboardForms(std::string& text) const
{
    // For callers that don't need the positions of dropped blanks.
    std::vector<std::size_t> dropped;
    foldKeyboardForms(text, dropped);
}

void DoskDictionary::foldKeyboardForms(std::string& text, std::vector<std::size_t>& droppedBlanks) const
{
    droppedBlanks.clear();
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    // The character at byte i, as (lead, trail); a one-byte character has
    // trail 0 and is neither a letter nor a digit.
    auto at = [p, n](std::size_t i) -> std::pair<unsigned char, unsigned char> {
        if (i >= n) return {0, 0};
        return {p[i], p[i] >= 0x80 && i + 1 < n ? p[i + 1] : 0};
    };
    // Every high byte counts as the lead of a two-byte character.
    auto width = [p, n](std::size_t i) -> std::size_t { return p[i] >= 0x80 && i + 1 < n ? 2 : 1; };
    auto alnum = [](std::pair<unsigned char, unsigned char> c) {
        return isLatin(c.first, c.second) || isDigit(c.first, c.second);
    };
    auto digit = [](std::pair<unsigned char, unsigned char> c) { return isDigit(c.first, c.second); };
    auto letter = [](std::pair<unsigned char, unsigned char> c) { return isLatin(c.first, c.second); };

    // Blanks and hyphens.  A blank between words or between Latin words is
    // one a visitor may type or leave out; one between two numbers keeps
    // them apart.  A hyphen inside a Latin name (Wi-Fi, e-mail, COVID-19) is
    // left out as often as written; one between two numbers (a telephone
    // number, a range) is kept, and the long vowel mark only goes between
    // letters.
    std::string out;
    out.reserve(n);
    // The last character kept, so a dropped character never counts as a neighbour when judging the
    // next one.
    std::pair<unsigned char, unsigned char> previous{0, 0};
    for (std::size_t i = 0; i < n;) {
        const std::size_t w = width(i);
        const auto c = at(i);
        const auto next = at(i + w);
        bool drop = false;
        if (isBlank(c.first, c.second)) {
            drop = !(digit(previous) && digit(next));
        } else if (isHyphen(c.first, c.second)) {
            // The blanks around a hyphen are gone already on the left; on
            // the right the next character after a blank counts.
            auto after = next;
            if (isBlank(next.first, next.second)) after = at(i + w + 2);
            // The long vowel mark goes only between letters. Other hyphens go between letters or
            // digits unless both sides are digits: "Ｗｉ－Ｆｉ" and "Ａ－１" lose it, "０３－１２" keeps it.
            if (c.second == 0xBC)
                drop = letter(previous) && letter(after);
            else
                drop = alnum(previous) && alnum(after) && !(digit(previous) && digit(after));
        }
        if (!drop) {
            out.append(text, i, w);
            previous = c;
        } else if (isBlank(c.first, c.second)) {
            // Records the output offset where the blank stood, which is the start of the next kept
            // character; restoreSentenceBreaks matches word offsets against it.
            droppedBlanks.push_back(out.size());
        }
        i += w;
    }

    // The case of each run of Latin letters: as written when the dictionary
    // lists the run so, else the case in which it lists it (ＣＤ, ｋｇ), so
    // that a listed word is found whatever the visitor typed; upper case for
    // a run it does not list.
    auto* q = reinterpret_cast<unsigned char*>(out.data());
    const std::size_t m = out.size();
    std::vector<DoskMatch> matches;
    // True when some trie match over the run's code units spans all of them; matches is reused
    // between calls.
    auto listedWhole = [this, &matches](const std::string& run) {
        const CodeUnits units = toCodeUnits(run, CODE_TYPE_EUC);
        m_builder->trie().matches(units.data(), units.size(), matches);
        return std::any_of(matches.begin(), matches.end(),
                           [&units](const DoskMatch& match) { return match.length == static_cast<int>(units.size()); });
    };
    for (std::size_t i = 0; i < m;) {
        // Only a two-byte character can start a Latin run; single bytes and a lone last byte are
        // stepped over.
        if (q[i] < 0x80 || i + 1 >= m) {
            ++i;
            continue;
        }
        if (!isLatin(q[i], q[i + 1])) {
            i += 2;
            continue;
        }
        std::size_t end = i;
        while (end + 1 < m && isLatin(q[end], q[end + 1])) end += 2;
        const std::string written(out, i, end - i);
        std::string raised = written, lowered = written;
        // Odd positions are trail bytes, and upper and lower case differ by 0x20 there, so ａ
        // (trail E1) becomes Ａ (trail C1).
        for (std::size_t k = 1; k < raised.size(); k += 2) {
            if (isLowerLatin(0xA3, static_cast<unsigned char>(raised[k]))) raised[k] = static_cast<char>(raised[k] - 0x20);
            if (isUpperLatin(0xA3, static_cast<unsigned char>(lowered[k]))) lowered[k] = static_cast<char>(lowered[k] + 0x20);
        }
        // Written case wins when the dictionary lists it; otherwise upper case if listed, else
        // lower case if listed, else upper case. So "Ｃｄ" stays when listed, and an unlisted "ｘｙ"
        // becomes "ＸＹ".
        const std::string* chosen = &raised;
        if (written != raised && listedWhole(written))
            chosen = &written;
        else if (!listedWhole(raised) && listedWhole(lowered))
            chosen = &lowered;
        // All three spellings have the same length, so the run is overwritten in place.
        std::copy(chosen->begin(), chosen->end(), out.begin() + static_cast<std::ptrdiff_t>(i));
        i = end;
    }
    text = std::move(out);
}

// Puts a full-width blank word back wherever a dropped blank stood at the start of a word that
// follows an interjection or a final particle. Every later word's offset moves two bytes per
// inserted blank, and nothing changes when the dictionary has no entry for the blank.
void DoskDictionary::restoreSentenceBreaks(std::string& text, const std::vector<std::size_t>& droppedBlanks,
                                          std::vector<DoskWord>& path) const
{
    if (droppedBlanks.empty() || path.empty()) return;
    // The blank's own dictionary word, as the lattice reads a blank.
    const CodeUnits blank = toCodeUnits("　", CODE_TYPE_EUC);
    std::vector<DoskMatch> matches;
    m_builder->trie().matches(blank.data(), blank.size(), matches);
    DoskEntry entry;
    if (matches.empty() || !m_builder->trie().entry(matches.front().entry, entry)) return;
    const DoskClassTable& classes = m_builder->classTable();
    auto endsSentence = [&classes](const DoskWord& word) {
        const int posClass = classes.attribute(word.classId, 0);
        return posClass == POS_CLASS_INTERJECTION ||
               (posClass == POS_CLASS_PARTICLE && classes.attribute(word.classId, 1) == POS_SUBCLASS_FINAL_PARTICLE);
    };
    std::vector<DoskWord> restored;
    restored.reserve(path.size() + droppedBlanks.size());
    std::string withBreaks;
    std::size_t blankIndex = 0, copied = 0;
    for (std::size_t k = 0; k < path.size(); ++k) {
        DoskWord word = path[k];
        const auto start = static_cast<std::size_t>(word.offset);
        while (blankIndex < droppedBlanks.size() && droppedBlanks[blankIndex] < start) ++blankIndex;
        // k > 0 means no blank is ever put back before the first word.
        const bool breakHere = k > 0 && blankIndex < droppedBlanks.size() && droppedBlanks[blankIndex] == start &&
                               endsSentence(path[k - 1]);
        withBreaks.append(text, copied, start - copied);
        copied = start;
        if (breakHere) {
            // The inserted word takes the blank's first trie match as its entry and that entry's
            // class; its offset is the current end of the rebuilt text.
            restored.push_back({static_cast<std::int16_t>(withBreaks.size()), 2,
                                static_cast<std::int32_t>(entry.classId), matches.front().entry});
            withBreaks += "　";
        }
        // Offsets are rewritten to positions in the rebuilt text, which must match the text
        // assigned below.
        word.offset = static_cast<std::int16_t>(withBreaks.size());
        restored.push_back(word);
    }
    withBreaks.append(text, copied, std::string::npos);
    text = std::move(withBreaks);
    path = std::move(restored);
}

bool DoskDictionary::findWords(std::string& text, std::vector<DoskWord>& path) const
{
    cleanText(text);
    if (text.empty() || m_state != 0) return false;
    // Reused storage for each call on this thread; foldKeyboardForms clears it first.
    thread_local std::vector<std::size_t> droppedBlanks;
    foldKeyboardForms(text, droppedBlanks);
    if (text.empty()) return false;
    m_builder->build(toCodeUnits(text, CODE_TYPE_EUC), path);
    // The path's offsets refer to the text before the marks went, so the lattice is built again on
    // the shortened text.
    if (dropStretchMarks(text, droppedBlanks, path)) m_builder->build(toCodeUnits(text, CODE_TYPE_EUC), path);
    restoreSentenceBreaks(text, droppedBlanks, path);
    return true;
}

// Collects each ー at the start of a word that follows hiragana, with the marks after it inside
// that word, and erases them back to front so earlier offsets stay valid. Dropped blank positions
// after each mark move back two bytes, so すごーーい becomes すごい when a word starts at its first mark.
bool DoskDictionary::dropStretchMarks(std::string& text, std::vector<std::size_t>& droppedBlanks,
                                      const std::vector<DoskWord>& path) const
{
    // Whether the two bytes at an offset are ー in EUC-JP.
    auto markAt = [&text](std::size_t at) {
        return at + 1 < text.size() && static_cast<unsigned char>(text[at]) == 0xA1 &&
               static_cast<unsigned char>(text[at + 1]) == 0xBC;
    };
    std::vector<std::size_t> marks;
    for (const DoskWord& word : path) {
        std::size_t at = static_cast<std::size_t>(word.offset);
        // Only a word that starts right after hiragana (row 0xA4); its
        // whole run of marks goes (すごーーい).
        if (at < 2 || static_cast<unsigned char>(text[at - 2]) != 0xA4) continue;
        // Stops at the word's end or at the first pair that is not ー.
        for (const std::size_t end = at + static_cast<std::size_t>(word.length); at < end && markAt(at); at += 2)
            marks.push_back(at);
    }
    if (marks.empty()) return false;
    for (auto mark = marks.rbegin(); mark != marks.rend(); ++mark) {
        text.erase(*mark, 2);
        for (std::size_t& blank : droppedBlanks)
            if (blank > *mark) blank -= 2;
    }
    return true;
}

void DoskDictionary::fillWord(const std::string& text, const DoskWord& found, RawWord& word) const
{
    const DoskClassTable& classes = m_builder->classTable();
    word.surface.assign(text, static_cast<std::size_t>(found.offset), static_cast<std::size_t>(found.length));
    const int c = found.classId;
    // A positive entry takes its forms from the dictionary, with the surface as base form when
    // they cannot be read; any other word gets the surface as base form and a reading composed
    // from its class.
    if (found.entry > 0) {
        if (!m_builder->entryForms(found.entry, word.baseForm, word.reading)) word.baseForm = word.surface;
    } else {
        word.baseForm = word.surface;
        m_builder->composeReading(word.reading, word.surface, c);
    }
    word.posClass = classes.attribute(c, 0);
    word.posSubclass = classes.attribute(c, 1);
    word.conjugationType = classes.attribute(c, 2);
    word.conjugationForm = classes.attribute(c, 3);
    // Class attributes 0 to 3 give the class, subclass, conjugation type and conjugation form.
    word.conjugationFormText = classes.lastNameComponent(c);
    completeReading(word);
}

// Same result as fillWord without owned strings: base form and reading view the text or this
// thread's buffers, so a view holds only until the next viewWord call on the same thread.
void DoskDictionary::viewWord(const std::string& text, const DoskWord& found, RawWordView& word) const
{
    // The texts that are neither the surface nor a part of it.
    thread_local std::string baseForm, reading, respelled;
    const DoskClassTable& classes = m_builder->classTable();
    word.surface = std::string_view(text).substr(static_cast<std::size_t>(found.offset),
                                                 static_cast<std::size_t>(found.length));
    const int c = found.classId;
    if (found.entry > 0) {
        word.baseForm = m_builder->entryForms(found.entry, baseForm, reading) ? std::string_view(baseForm) : word.surface;
    } else {
        word.baseForm = word.surface;
        m_builder->composeReading(reading, word.surface, c);
    }
    word.posClass = classes.attribute(c, 0);
    word.posSubclass = classes.attribute(c, 1);
    word.conjugationType = classes.attribute(c, 2);
    word.conjugationForm = classes.attribute(c, 3);
    word.reading = completedReading(word.surface, reading, word.posClass, word.posSubclass, respelled);
}

// The text is rewritten in place to the analysed form. On failure (empty text, or a dictionary
// that failed to load) the result is -1 and words is left as it was.
int DoskDictionary::analyze(std::string& text, std::vector<RawWord>& words) const
{
    thread_local std::vector<DoskWord> path;
    if (!findWords(text, path)) return -1;
    words.clear();
    words.reserve(path.size());
    for (const DoskWord& found : path) {
        // The loop stops at the first path word that starts at or past the end of the text.
        if (static_cast<std::size_t>(found.offset) >= text.size()) break;
        // Each field is made where it stays.
        fillWord(text, found, words.emplace_back());
    }
    return 0;
}

int DoskDictionary::analyze(std::string& text, WordReceiver& receiver) const
{
    // The path's storage is the thread's spare, lent and given back, so that
    // a receiver that analyses again gets storage of its own.
    thread_local std::vector<DoskWord> spare;
    // A receiver that analyses again finds the spare empty and grows its own vector; the outer
    // path is put back last.
    std::vector<DoskWord> path = std::move(spare);
    int result = -1;
    if (findWords(text, path)) {
        // The count is the path's size, which can exceed the words received when the loop stops
        // early.
        receiver.expect(path.size());
        RawWordView word;
        for (const DoskWord& found : path) {
            if (static_cast<std::size_t>(found.offset) >= text.size()) break;
            viewWord(text, found, word);
            // The view's texts are overwritten by the next viewWord, so a receiver must copy
            // whatever it keeps.
            receiver.receive(word);
        }
        result = 0;
    }
    spare = std::move(path);
    return result;
}

}  // namespace quibo
