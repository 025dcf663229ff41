/*
 * Keeps one process-wide analyser that owns the morphological dictionary, the semantic network
 * queries, the meaning rules and the number synonym table. init must succeed before analysis is
 * useful: it builds the dictionary, opens the network, loads the meaning rules (which look words
 * up through the network) and then the synonyms, and only then marks the instance ready. analyze
 * runs text through the dictionary into Morpheme records, may match a meaning, merges numerals and
 * appends the surfaces. Network queries go to whichever SemanticQueries object is installed (by
 * default the file-backed one), and answer empty when there is none.
 */
#include "analysis/LanguageAnalyzer.h"

#include "analysis/ConsoleLine.h"
#include "analysis/InstallPath.h"
#include "knowledge/Entity.h"
#include "knowledge/ParsedText.h"

#include <cstdlib>
#include <exception>
#include <new>

namespace quibo {

namespace {

// The one process-wide instance; null when there is none.
LanguageAnalyzer* g_instance = nullptr;

}  // namespace

LanguageAnalyzer* LanguageAnalyzer::instance()
{
    // Built on first use; nothrow new leaves the pointer null on allocation failure, so the caller
    // gets null and the next call tries again.
    if (!g_instance)
        g_instance = new (std::nothrow) LanguageAnalyzer();
    return g_instance;
}

void LanguageAnalyzer::deleteInstance()
{
    // Deleting null does nothing; the pointer is cleared so that the next instance() builds a
    // fresh analyser.
    delete g_instance;
    g_instance = nullptr;
}

bool LanguageAnalyzer::isInitialized()
{
    return g_instance && g_instance->m_initialized;
}

// The entity is given the title's raw pointer, not ownership, so the title is made first and must
// outlive the entity.
LanguageAnalyzer::LanguageAnalyzer()
    : m_dummyTitle(std::make_unique<ParsedText>(std::string(DUMMY_ENTITY_TITLE), MorphemeList(),
                                                std::string())),
      m_dummyEntity(std::make_unique<Entity>(m_dummyTitle.get(), Entity::FLAG_GLOBAL_DUMMY))
{
    // The file-backed queries are the default network: m_network owns them through the general
    // interface, and m_networkFile keeps their concrete type so that open can be called on them.
    auto file = std::make_unique<SemanticNetworkFileQueries>();
    m_networkFile = file.get();
    m_network = std::move(file);
}

LanguageAnalyzer::~LanguageAnalyzer()
{
    // The dictionary's mapping goes first; the rest in reverse of building.
    m_doskDictionary.reset();
}

int LanguageAnalyzer::init(const std::string& rcPath, bool useInstallDirectory)
{
    // Loading again replaces the dictionary: until everything is loaded
    // anew the instance is not ready.
    m_initialized = false;
    try {
        // installPath() ends with a separator, so "QUIBO3.1/" follows it directly; for example
        // "C:\App\" gives "C:\App\QUIBO3.1/data/". When the registry has no value, installPath()
        // is empty and the base becomes the relative "QUIBO3.1/"; without the install directory
        // the data folder is "data/" relative to the working directory.
        const std::string base = useInstallDirectory ? installPath() + "QUIBO3.1/" : std::string();
        const std::string data = base + "data/";

        // The dictionary mapping is shared by name: a dictionary still held
        // from an earlier init would lend its mapping to the new one, which
        // would then load whatever file `rcPath` names, or none.  So the old
        // one is released before the next is created.
        m_doskDictionary.reset();
        // With nothrow new, an allocation failure gives null and is reported just like a
        // dictionary that does not load.
        m_doskDictionary.reset(new (std::nothrow) DoskDictionary(rcPath));
        if (!m_doskDictionary || m_doskDictionary->state() != 0) {
            noteFailure("the morphological dictionary " + DoskDictionary::dictionaryPath(rcPath) + " cannot be loaded");
            return INIT_NO_DICTIONARY;
        }
        // The file's open returns 0 without reading anything while it already holds a network, so
        // a second init keeps the first network whatever `data` now names.
        if (openSemanticNetwork(data + "pstorage") != 0) {
            noteFailure("the semantic network " + data + "pstorage cannot be loaded");
            return INIT_NO_NETWORK;
        }
        // The meaning rules name words of the network, which they look up
        // through this instance: the network is in place by now.
        if (m_meanDictionary.load(data + "mean_dictionary.dat") != 0) {
            noteFailure("the meaning rules " + data + "mean_dictionary.dat cannot be loaded (missing, empty or damaged)");
            return INIT_NO_DICTIONARY;
        }
        // The table is reset before loading so that a second init does not keep earlier entries;
        // the load's result is not checked, so init succeeds whatever it returns.
        m_numberSynonyms = NumberSynonymTable();
        m_numberSynonyms.load(data + "numsyn.txt");
        m_initialized = true;
        return INIT_OK;
    } catch (const std::exception& e) {
        noteFailure(std::string("the language analyser cannot be set up: ") + e.what());
        return INIT_EXCEPTION;
    }
}

// -1 without a dictionary, otherwise the dictionary's own result; either way `text` may come back
// rewritten in its cleaned form.
int LanguageAnalyzer::analyzeRaw(std::string& text, std::vector<RawWord>& words)
{
    if (!m_doskDictionary) {
        return -1;
    }
    return m_doskDictionary->analyze(text, words);
}

// `text` is taken by value, so the caller's text stays as it was; the meaning rules see the
// cleaned copy that appendMorphemes leaves behind. The meaning is matched against the words before
// numerals are merged, and markHeadClass runs only when a meaning is asked for.
MorphemeList LanguageAnalyzer::analyze(std::string text, std::string& surfaces, MeanEntry* meaning)
{
    MorphemeList list;
    appendMorphemes(text, list);
    if (meaning) {
        *meaning = matchMeaning(text, list, {-1});
        list.markHeadClass();
    }
    list.mergeNumeralsInPlace();
    // `surfaces` is appended to, not replaced; the reserve covers its current length plus every
    // surface.
    std::size_t length = surfaces.size();
    for (const Morpheme& word : list.words())
        length += word.surfaceRef().size();
    surfaces.reserve(length);
    for (const Morpheme& word : list.words())
        surfaces += word.surfaceRef();
    return list;
}

MeanEntry LanguageAnalyzer::matchMeaning(const std::string& text, MorphemeList& list,
                                         const std::vector<int>& previousCodes)
{
    return m_meanDictionary.match(text, list, previousCodes);
}

// Words are appended after any already in `list`; an empty text or a missing dictionary leaves the
// list untouched, and `text` is rewritten to its cleaned form.
void LanguageAnalyzer::appendMorphemes(std::string& text, MorphemeList& list)
{
    if (text.empty()) {
        return;
    }
    if (!m_doskDictionary) {
        return;
    }
    // Each word's texts are copied once, from where the analyser made them.
    class Receiver final : public DoskDictionary::WordReceiver {
    public:
        explicit Receiver(std::vector<Morpheme>& words) : m_words(words) {}
        // The reserve is added on top of the words the list already holds.
        void expect(std::size_t count) override { m_words.reserve(m_words.size() + count); }
        // The views are valid only until the next word is made, so each one is copied into a
        // Morpheme at once.
        void receive(const RawWordView& r) override
        {
            m_words.emplace_back(r.surface, r.reading, r.baseForm, r.posClass, r.posSubclass, r.conjugationType,
                                 r.conjugationForm);
        }

    private:
        std::vector<Morpheme>& m_words;
    };
    Receiver receiver(list.words());
    m_doskDictionary->analyze(text, receiver);
}

// The first entry of the result is the list itself. Each synonym of each numeral gives one more
// variant in which only that numeral is replaced; two numerals are never replaced in the same
// variant. For example, [A, 3, B] with a synonym analysed as one word x gives [A, x, B], and with
// one analysed as two words x y gives [A, x, y, B].
std::vector<MorphemeList> LanguageAnalyzer::expandNumberSynonyms(const MorphemeList& list)
{
    std::vector<MorphemeList> result{list};
    const std::vector<Morpheme>& words = list.words();
    for (std::size_t i = 0; i < words.size(); ++i) {
        const Morpheme& numeral = words[i];
        if (numeral.getPosCode() != pos::NUMERAL) {
            continue;
        }
        // The synonym is copied because appendMorphemes rewrites the text it is given. A synonym
        // that analyses to no words takes the multi-word path below, which splices in nothing, so
        // that variant lacks the numeral.
        for (const std::string& synonym : m_numberSynonyms.lookup(std::string(numeral.surfaceRef()))) {
            std::string text = synonym;
            MorphemeList analysed;
            appendMorphemes(text, analysed);
            // Merging makes a multi-character numeral synonym count as one word where the merge
            // applies, which is what sends it down the single-word path.
            analysed = analysed.mergeNumerals();

            // The synonym's words take the numeral's place; what marks the
            // numeral in its sentence (flags, marks, position, knowledge
            // object) stays with each of them.
            auto standIn = [&numeral](const Morpheme& from) {
                // Starting from a copy of the numeral keeps its place-bound state; only the
                // lexical fields below are taken from the synonym's word.
                Morpheme word = numeral;
                word.setSurface(from.surfaceRef());
                word.setKeyForm(from.keyFormRef());
                word.setBaseForm(from.baseFormRef());
                word.setPosCode(from.getPosCode());
                word.setOriginalPosCode(from.getOriginalPosCode());
                word.setConjugation(from.getConjugation());
                word.setReading(from.readingRef());
                return word;
            };
            if (analysed.words().size() == 1) {
                // The single-word case copies the whole list and changes one entry; the other case
                // builds a new list from the spliced words.
                MorphemeList variant = list;
                variant.words()[i] = standIn(analysed.words().front());
                result.push_back(std::move(variant));
                continue;
            }
            std::vector<Morpheme> replaced(words.begin(), words.begin() + i);
            for (const Morpheme& from : analysed.words()) {
                replaced.push_back(standIn(from));
            }
            replaced.insert(replaced.end(), words.begin() + i + 1, words.end());
            result.emplace_back(std::move(replaced), 0);
        }
    }
    return result;
}

// The callee always takes ownership of `relationText`: it is freed here when there is no network,
// or by the file's relations after parsing.
std::vector<SenseRecord> LanguageAnalyzer::getRelations(const std::string& word,
                                                         char* relationText)
{
    if (!m_network) {
        std::free(relationText);
        return std::vector<SenseRecord>();
    }
    return m_network->relations(word, relationText);
}

int LanguageAnalyzer::searchPath(const std::string& word1, const std::string& word2, int& depth,
                                 int limit)
{
    // With no network the answer is 0 and `depth` is left untouched.
    return m_network ? m_network->searchPath(word1, word2, depth, limit) : 0;
}

NetworkText LanguageAnalyzer::reachableWords(const std::string& word, int depth, int mode)
{
    return m_network ? m_network->reachableWords(word, depth, mode) : NetworkText();
}

NetworkText LanguageAnalyzer::relatedWords(const std::string& word, int mode)
{
    return m_network ? m_network->relatedWords(word, mode) : NetworkText();
}

NetworkText LanguageAnalyzer::listRelations(const std::string& word)
{
    return m_network ? m_network->listRelations(word) : NetworkText();
}

NetworkText LanguageAnalyzer::collectWords(const std::string& word, int depth)
{
    return m_network ? m_network->collectWords(word, depth) : NetworkText();
}

// After setSemanticNetwork the concrete pointer is null, so opening creates new file-backed
// queries, which replace the installed network.
int LanguageAnalyzer::openSemanticNetwork(const std::string& path)
{
    if (!m_networkFile) {
        auto file = std::make_unique<SemanticNetworkFileQueries>();
        m_networkFile = file.get();
        m_network = std::move(file);
    }
    return m_networkFile->open(path);
}

void LanguageAnalyzer::setSemanticNetwork(std::unique_ptr<SemanticQueries> network)
{
    // The concrete pointer is cleared so that open no longer reaches the old file object, which
    // the reassignment below destroys; a null network makes every query answer empty.
    m_networkFile = nullptr;
    m_network = std::move(network);
}

}  // namespace quibo
