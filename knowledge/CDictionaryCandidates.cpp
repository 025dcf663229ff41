// What the knowledge base does with a loaded file and with each utterance:
// entity classification, recognition of knowledge terms in a visitor's
// words, and the ranked candidate sentences reply generation asks for.
#include "knowledge/CDictionary.h"

#include "analysis/ConsoleLine.h"
#include "analysis/LanguageAnalyzer.h"
#include "knowledge/Entity.h"
#include "meaning/MeanEntry.h"

#include <algorithm>
#include <tuple>

namespace quibo {

namespace {

// A blank word (空白) separates what the visitor wrote before from the
// sentence that is judged, where it stands between two sentences.
constexpr PosCode BLANK = 0x10020;
// Tested as a single bit: mergeTerms leaves an unknown word that has this bit without FLAG_U.
constexpr PosCode ADVERB_BIT = 0x800000;
// Compared as a whole code, not as a bit, and checked in endsSentence before the particle test, so
// this particle can end a sentence while the others cannot.
constexpr PosCode FINAL_PARTICLE = 0x1000008;

// A word that a sentence can end with: a mark (。？！), an interjection, a
// final particle, or a word that conjugates (verb, adjective, copula,
// auxiliary).  A noun or another particle leaves the sentence open.
bool endsSentence(const Morpheme& word)
{
    const PosCode code = word.getPosCode();
    // The blank is tested first, so it never ends a sentence, whatever bits its code shares with
    // the classes below.
    if (code == BLANK)
        return false;
    if (code == FINAL_PARTICLE)
        return true;
    if (code & pos::PARTICLE)
        return false;
    return (code & (pos::SPECIAL | pos::INTERJECTION | pos::VERB | pos::ADJECTIVE | pos::COPULA | pos::AUXILIARY)) != 0;
}

// A word that cannot open a sentence: a particle, an auxiliary, the copula
// or a suffix leans on the word before it.
bool leansBack(const Morpheme& word)
{
    return (word.getPosCode() & (pos::PARTICLE | pos::AUXILIARY | pos::COPULA | pos::SUFFIX)) != 0;
}

// Ranks the types a term can be bound to. pickPreferred keeps the highest, and a type ranked 0 is
// never picked.
int preference(const KnowledgeObject* object)
{
    switch (object->getTypeId()) {
    case knowledge_type::ENTITY: return 4;
    case knowledge_type::ENTITY_THESAURUS:
    case knowledge_type::ENTITY_SYNONYMS: return 3;
    case knowledge_type::PREDICATIVE: return 2;
    case knowledge_type::PREDICATIVE_ANTONYMS:
    case knowledge_type::PREDICATIVE_SYNONYMS: return 1;
    default: return 0;
    }
}

// buildCandidates uses this with isPredicativeThesaurus to leave out thesaurus objects when the
// span already has an entity or a predicative.
bool isEntityThesaurus(const KnowledgeObject* object)
{
    const int type = object->getTypeId();
    return type == knowledge_type::ENTITY_THESAURUS || type == knowledge_type::ENTITY_SYNONYMS;
}

bool isPredicativeThesaurus(const KnowledgeObject* object)
{
    const int type = object->getTypeId();
    return type == knowledge_type::PREDICATIVE_ANTONYMS || type == knowledge_type::PREDICATIVE_SYNONYMS;
}

// The old binding is cleared before the new object is bound to the word.
void rebind(Morpheme& word, KnowledgeObject* object)
{
    word.setKnowledgeObject(nullptr);
    word.bindKnowledgeObject(object);
}

// A word made only of sentence punctuation (or of nothing).
bool isPunctuationOnly(std::string_view surface)
{
    static const std::string marks[] = {"。", "、", "！"};
    for (std::size_t at = 0; at < surface.size(); at += 2) {
        const std::string_view character = surface.substr(at, 2);
        if (std::find(std::begin(marks), std::end(marks), character) == std::end(marks))
            return false;
    }
    // An empty surface skips the loop and counts as punctuation only.
    return true;
}

// mergeTerms leaves these two commas out of a term's lookup text after its first word.
bool isComma(const Morpheme& word)
{
    static const std::string IDEOGRAPHIC = "、";
    static const std::string FULL_WIDTH = "，";
    return word.surfaceRef() == IDEOGRAPHIC || word.surfaceRef() == FULL_WIDTH;
}

}  // namespace

// The first word of the list may always start a term. A later word is excluded by its
// part-of-speech code alone.
bool CDictionary::cannotStartTerm(const Morpheme& word, std::size_t index)
{
    if (index == 0)
        return false;
    const PosCode code = word.getPosCode();
    return (code & 0x1000000) != 0 || code == 0x20000010 || code == 0x20000020 || code == 0x20000040;
}

// Words compare by key form, surface, part of speech, conjugation and attribute word, in that
// order, and a list that is a prefix of another sorts first. Two lists that agree in these five
// fields for every word are one key in the sets that use this order, even if other fields differ.
bool WordSequenceLess::operator()(const std::vector<Morpheme>& a, const std::vector<Morpheme>& b) const
{
    auto fields = [](const Morpheme& word) {
        return std::make_tuple(word.keyFormRef(), word.surfaceRef(), word.getPosCode(),
                               word.getConjugation(), word.getAttributeWord());
    };
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [&](const Morpheme& x, const Morpheme& y) { return fields(x) < fields(y); });
}

// Each of the four flag bits is tested on its own, so an entity with several flags goes into
// several sets. Null entries are skipped.
void CDictionary::classifyEntities()
{
    for (const auto& [name, entity] : m_entities) {
        if (!entity)
            continue;
        for (int bit : {1, 2, 4, 8}) {
            if (entity->hasFlag(bit))
                getEntitySet(bit)->insert(entity);
        }
    }
}

// The comparison is strict, so the first object of the highest rank wins. Null objects and objects
// of rank 0 are ignored, and the result is nullptr when nothing ranks above 0. For example,
// {PREDICATIVE, ENTITY_SYNONYMS, ENTITY_THESAURUS} gives the ENTITY_SYNONYMS object.
KnowledgeObject* CDictionary::pickPreferred(const std::vector<KnowledgeObject*>& objects)
{
    KnowledgeObject* best = nullptr;
    int bestPreference = 0;
    for (KnowledgeObject* object : objects) {
        const int rank = object ? preference(object) : 0;
        if (rank > bestPreference) {
            best = object;
            bestPreference = rank;
        }
    }
    return best;
}

// Every run of words that may start a term is tried against the term index, longest first. Runs
// are accepted greedily and never overlap. Each accepted run is collapsed into one word at its
// first position. On return, spans is parallel to the returned list: a free word gets an empty
// span.
MorphemeList CDictionary::mergeTerms(const MorphemeList& words, std::vector<TermSpan>& spans)
{
    const std::vector<Morpheme>& source = words.words();
    const std::size_t count = source.size();
    spans.assign(count, TermSpan{});
    enum class Use { Free, Head, Absorbed };
    std::vector<Use> use(count, Use::Free);
    std::vector<Morpheme> merged(count);

    struct Candidate {
        std::string text;
        std::size_t start;
        std::size_t end;
        // The weight is the negative of words plus bytes, so an ascending sort puts bigger runs
        // first. Two words of 6 bytes give -8 and one word of 3 bytes gives -4, so the two-word
        // run is tried first.
        long weight;  // more words and longer text sort first
    };
    std::vector<Candidate> candidates;
    for (std::size_t i = 0; i < count; ++i) {
        // A term is looked up by the words' surfaces and by their key forms,
        // which may start with another character (とりせつ read as トリセツ).
        if ((!m_termFirstChars.contains(std::string(source[i].keyFormRef().substr(0, 2))) &&
             !m_termFirstChars.contains(std::string(source[i].surfaceRef().substr(0, 2)))) ||
            cannotStartTerm(source[i], i))
            continue;
        // Holds the surfaces of words i to i+w-1, leaving out commas after the first word.
        std::string surfaces;
        for (std::size_t w = 1; i + w - 1 < count; ++w) {
            const Morpheme& word = source[i + w - 1];
            // A comma typed inside a phrase (では、また) leaves the phrase
            // what its term says; it ends no term.
            if (w > 1 && isComma(word))
                continue;
            // Only the last word contributes its key form. The earlier words still contribute
            // their surfaces.
            std::string withKeyForm = surfaces;
            withKeyForm += word.keyFormRef();
            surfaces += word.surfaceRef();
            // The text only grows with w, so once it passes the limit no longer run from i can
            // fit. A negative limit counts as 0, which stops every run.
            if (surfaces.size() > static_cast<std::size_t>(std::max(m_termMaxLength, 0)))
                break;
            candidates.push_back({surfaces, i, i + w, -static_cast<long>(w + surfaces.size())});
            // The key-form text is queued only when it differs, so the same text is not looked up
            // twice for one run.
            if (withKeyForm != surfaces) {
                const long weight = -static_cast<long>(w + withKeyForm.size());
                candidates.push_back({std::move(withKeyForm), i, i + w, weight});
            }
        }
    }
    // The sort is stable, so among equal weights the run found first (the leftmost start) is tried
    // first.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate& a, const Candidate& b) { return a.weight < b.weight; });

    for (const Candidate& candidate : candidates) {
        std::vector<KnowledgeObject*> objects;
        auto range = m_termIndex.equal_range(candidate.text);
        for (auto it = range.first; it != range.second; ++it)
            objects.push_back(it->second);
        KnowledgeObject* preferred = pickPreferred(objects);
        if (!preferred)
            continue;
        // A run that overlaps an already accepted term is rejected, even if it is heavier than a
        // later one.
        if (std::any_of(use.begin() + static_cast<long>(candidate.start), use.begin() + static_cast<long>(candidate.end),
                        [](Use u) { return u != Use::Free; }))
            continue;

        const Morpheme& first = source[candidate.start];
        std::string surface(first.surfaceRef());
        std::string reading(first.readingRef());
        std::string baseForm(first.baseFormRef());
        std::uint32_t flags = 0;
        std::uint32_t attributes = 0;
        // The span covers every word from start to end, so a comma that was left out of the lookup
        // text is still part of the merged surface, reading and base form.
        for (std::size_t k = candidate.start; k < candidate.end; ++k) {
            if (k > candidate.start) {
                surface += source[k].surfaceRef();
                reading += source[k].readingRef();
                baseForm += source[k].baseFormRef();
            }
            flags |= source[k].getFlags();
            attributes |= source[k].getAttributeWord();
        }
        // A term of two or more words loses the I, U, N and G flags that its parts carried.
        if (candidate.end - candidate.start >= 2)
            flags &= ~(Morpheme::FLAG_I | Morpheme::FLAG_U | Morpheme::FLAG_N | Morpheme::FLAG_G);
        if ((flags & Morpheme::HEAD_FLAGS) == Morpheme::HEAD_FLAGS)
            flags &= ~Morpheme::FLAG_X;

        Morpheme term;
        term.setSurface(surface);
        term.setReading(reading);
        // The part of speech comes from the first word and the conjugation from the last.
        term.setOriginalPosCode(first.getOriginalPosCode());
        term.setBaseForm(baseForm);
        term.bindKnowledgeObject(preferred);
        term.setConjugation(source[candidate.end - 1].getConjugation());
        term.setFlags(flags);
        term.setAttributeWord(attributes);
        merged[candidate.start] = std::move(term);

        TermSpan& span = spans[candidate.start];
        span.start = static_cast<std::int32_t>(candidate.start);
        span.end = static_cast<std::int32_t>(candidate.end);
        // All objects indexed under the text are kept, not only the preferred one, so that
        // buildCandidates can branch on them. If several objects share a type, the last ENTITY and
        // the last PREDICATIVE are the ones recorded.
        span.objects = objects;
        span.objectCount = static_cast<std::int32_t>(objects.size());
        for (KnowledgeObject* object : objects) {
            if (!object)
                continue;
            if (object->getTypeId() == knowledge_type::ENTITY)
                span.entity = object;
            else if (object->getTypeId() == knowledge_type::PREDICATIVE)
                span.predicative = object;
        }
        use[candidate.start] = Use::Head;
        for (std::size_t k = candidate.start + 1; k < candidate.end; ++k)
            use[k] = Use::Absorbed;
    }

    // Absorbed words are dropped, and free words get an empty span, so the output words and output
    // spans stay aligned.
    std::vector<Morpheme> output;
    std::vector<TermSpan> outputSpans;
    for (std::size_t k = 0; k < count; ++k) {
        if (use[k] == Use::Free) {
            Morpheme word = source[k];
            // Only words that pass through unmerged are marked: unknown words that lack the adverb
            // bit.
            if (word.isUnknownWord() && (word.getPosCode() & ADVERB_BIT) == 0)
                word.orFlags(Morpheme::FLAG_U);
            output.push_back(std::move(word));
            outputSpans.emplace_back();
        } else if (use[k] == Use::Head) {
            output.push_back(std::move(merged[k]));
            outputSpans.push_back(std::move(spans[k]));
        }
    }
    // A span's index in spans is its word's position in the returned list, but span.start and
    // span.end still hold positions in the input list.
    spans = std::move(outputSpans);
    return MorphemeList(std::move(output));
}

// Builds one word-list variant for each combination of the objects bound to ambiguous terms,
// capped at CANDIDATE_LIMIT. In mode 1 these are first replaced by their phrase-structure
// readings.
AnalyzedSentenceList CDictionary::buildCandidates(const std::string& text, const MorphemeList& words, int mode)
{
    std::vector<TermSpan> spans;
    std::vector<MorphemeList> variants;
    variants.push_back(mergeTerms(words, spans));
    for (std::size_t at = 0; at < spans.size(); ++at) {
        const TermSpan& span = spans[at];
        if (span.objectCount < 2)
            continue;
        // Further objects copy the variants there were before this term,
        // so that no two copies bind the same objects.
        const std::size_t before = variants.size();
        bool first = true;
        // For example, a term with objects A and B turns 1 variant into 2. A later term with C, D
        // and E rebinds both to C, then copies them for D and for E, giving 6. The first object
        // used may differ from the one mergeTerms preferred.
        for (KnowledgeObject* object : span.objects) {
            if (!object)
                continue;
            if (m_expansionFlag && ((span.entity && isEntityThesaurus(object)) ||
                                    (span.predicative && isPredicativeThesaurus(object))))
                continue;
            if (first) {
                for (MorphemeList& variant : variants)
                    rebind(variant.at(at), object);
                first = false;
                continue;
            }
            // Copies stop once the list reaches CANDIDATE_LIMIT, so later objects of this term can
            // be dropped.
            for (std::size_t v = 0; v < before && variants.size() < CANDIDATE_LIMIT; ++v) {
                MorphemeList copy = variants[v];
                rebind(copy.at(at), object);
                variants.push_back(std::move(copy));
            }
        }
    }

    if (mode == 1) {
        // No variant's readings beyond the first CANDIDATE_LIMIT can become
        // a sentence: at most that many readings before them are new.
        std::vector<MorphemeList> readings;
        // Readings are collected in variant order, and a reading that an earlier variant already
        // produced is not added again.
        std::set<std::vector<Morpheme>, WordSequenceLess> seen;
        for (const MorphemeList& variant : variants) {
            if (readings.size() >= CANDIDATE_LIMIT)
                break;
            // When m_phraseStructureBuilder is set, it replaces the default readings.
            std::vector<MorphemeList> own = m_phraseStructureBuilder
                                                ? m_phraseStructureBuilder(variant)
                                                : phraseStructureReadings(variant, *this, CANDIDATE_LIMIT);
            for (MorphemeList& reading : own) {
                if (seen.insert(reading.words()).second)
                    readings.push_back(std::move(reading));
            }
        }
        variants = std::move(readings);
    }

    AnalyzedSentenceList sentences;
    for (const MorphemeList& variant : variants) {
        if (sentences.size() >= CANDIDATE_LIMIT)
            break;
        sentences.push_back(std::make_unique<AnalyzedSentence>(text, variant));
    }
    return sentences;
}

// The readings form a work list. The first entry is the sentence itself, and every reading found
// is later expanded in its turn, until the list reaches limit entries.
std::vector<MorphemeList> phraseStructureReadings(const MorphemeList& sentence, CDictionary& dictionary,
                                                  std::size_t limit)
{
    std::vector<MorphemeList> readings;
    // A limit of 0 gives no readings, not even the sentence.
    if (limit == 0)
        return readings;
    readings.push_back(sentence);
    std::set<std::vector<Morpheme>, WordSequenceLess> noted;
    auto keep = [&](MorphemeList& list) {
        if (readings.size() >= limit)
            return false;
        if (noted.insert(list.words()).second)
            readings.push_back(std::move(list));
        return readings.size() < limit;
    };
    sentence.forEachPhraseReading(dictionary, 0, 1, keep);
    // Every later reading has fewer words than the list it came from, so
    // this ends.  Only runs next to the expressions found are looked up.
    for (std::size_t i = 1; i < readings.size() && readings.size() < limit; ++i) {
        // The list is copied because keep appends to readings, which can reallocate and invalidate
        // a reference into it.
        const MorphemeList next = readings[i];
        next.forEachPhraseReading(dictionary, 0, 0, keep);
    }
    return readings;
}

AnalyzedSentenceList CDictionary::analyseText(const std::string& text, const std::vector<int>& context, int mode)
{
    MorphemeList words;
    // Without an analyzer, words stays empty and one empty sentence is indexed.
    if (LanguageAnalyzer* analyzer = LanguageAnalyzer::instance()) {
        std::string surfaces;
        words = analyzer->analyze(text, surfaces);
    }
    return semanticIndex(text, {words}, context, mode);
}

// Returns the index just after the last blank that has a sentence-ending word before it and a word
// after it that can open a sentence. It returns 0 when there is no such blank. Only indices from
// size-2 down to 1 are examined, so at(k+1) and at(k-1) exist. For example, [verb, 。, BLANK, 今日,
// は] gives 3, and an empty list gives 0.
std::size_t CDictionary::judgedFrom(const MorphemeList& sentence)
{
    for (std::size_t k = sentence.size() - std::min<std::size_t>(sentence.size(), 1); k-- > 1;) {
        if (sentence.at(k).getPosCode() == BLANK && endsSentence(sentence.at(k - 1)) &&
            !leansBack(sentence.at(k + 1)))
            return k + 1;
    }
    return 0;
}

MorphemeList CDictionary::judgeSentence(const MorphemeList& sentence, const std::vector<int>& context, int mode,
                                        MeanEntry& judgement)
{
    LanguageAnalyzer* analyzer = LanguageAnalyzer::instance();
    // Without an analyzer, the sentence comes back as it was and judgement is not touched.
    if (!analyzer)
        return sentence;
    // Mode 1 judges the whole sentence. Other modes judge only the part after judgedFrom's blank.
    const std::size_t from = mode == 1 ? 0 : judgedFrom(sentence);
    const auto cut = sentence.words().begin() + static_cast<long>(from);
    MorphemeList judged(std::vector<Morpheme>(cut, sentence.words().end()));
    // Meaning is matched before markHeadClass runs, so the matching sees the judged words
    // unmarked. The words before the cut are copied back unchanged.
    judgement = analyzer->matchMeaning(judged.joinSurfaces(), judged, context);
    judged.markHeadClass();
    std::vector<Morpheme> rewritten(sentence.words().begin(), cut);
    rewritten.insert(rewritten.end(), judged.words().begin(), judged.words().end());
    return MorphemeList(std::move(rewritten), sentence.getListNumber());
}

AnalyzedSentenceList CDictionary::semanticIndex(const std::string& text, const std::vector<MorphemeList>& sentences,
                                                const std::vector<int>& context, int mode)
{
    // Cleared on every call, so the word-list dedup in step 3 applies within one text only.
    m_notedWordLists.clear();
    LanguageAnalyzer* analyzer = LanguageAnalyzer::instance();

    // 1. Judge each sentence and prepare its word-list variants.
    std::vector<MeanEntry> judgements;
    std::vector<MorphemeList> variants;
    std::vector<std::size_t> variantEnds;  // per sentence, one past its last variant
    for (const MorphemeList& sentence : sentences) {
        MeanEntry judgement;
        const MorphemeList words = judgeSentence(sentence, context, mode, judgement);
        judgements.push_back(std::move(judgement));

        const MorphemeList merged = words.mergeNumerals();
        extendWordThesauri(merged);
        if (analyzer) {
            for (MorphemeList& variant : analyzer->expandNumberSynonyms(merged))
                variants.push_back(std::move(variant));
        } else {
            variants.push_back(merged);
        }
        variantEnds.push_back(variants.size());
    }

    // 2. Candidates of every variant; the 30th sentence of the text and
    // everything after it are dropped.
    AnalyzedSentenceList kept;
    std::vector<std::pair<std::size_t, std::size_t>> groups;  // kept range of each variant
    std::size_t counted = 0;
    bool full = false;
    for (std::size_t v = 0; v < variants.size() && !full; ++v) {
        std::size_t source = 0;
        // Maps a variant back to its sentence. With ends [2, 5], variants 0 and 1 come from
        // sentence 0 and variants 2 to 4 from sentence 1.
        while (source < variantEnds.size() && v >= variantEnds[source])
            ++source;
        // Falls back to the first sentence's judgement.
        if (source >= judgements.size()) {
            writeConsoleLine("### ERROR semanticIndex ###");
            source = 0;
        }
        AnalyzedSentenceList built = buildCandidates(text, variants[v], mode);
        const std::size_t begin = kept.size();
        for (std::unique_ptr<AnalyzedSentence>& sentence : built) {
            // The counter runs across all variants of all sentences. Once it trips, no further
            // variant is built.
            if (++counted >= CANDIDATE_LIMIT) {
                full = true;
                break;
            }
            // The whole judgement goes with the sentence: a title is graded
            // against its polarities and features, which a title of the same
            // text carries from its own judgement.
            if (source < judgements.size())
                sentence->setJudgement(judgements[source]);
            kept.push_back(std::move(sentence));
        }
        // A group can be empty when nothing of the variant was kept.
        groups.emplace_back(begin, kept.size());
    }

    // 3. A variant's first sentence always stays; a further one only with
    // words not noted yet.
    AnalyzedSentenceList distinct;
    for (const auto& [begin, end] : groups) {
        for (std::size_t k = begin; k < end; ++k) {
            // The insert runs before the first-sentence test, so the words of a kept first
            // sentence are noted too, and later sentences with the same words are dropped.
            const bool fresh = m_notedWordLists.insert(kept[k]->words().words()).second;
            if (k == begin || fresh)
                distinct.push_back(std::move(kept[k]));
        }
    }

    // 4. and 5. Complete them and sort by ordering value.
    for (std::unique_ptr<AnalyzedSentence>& sentence : distinct)
        completeCandidate(*sentence, text);
    // The sort is stable, so candidates with equal ordering values keep their build order.
    std::stable_sort(distinct.begin(), distinct.end(),
                     [](const std::unique_ptr<AnalyzedSentence>& a, const std::unique_ptr<AnalyzedSentence>& b) {
                         return a->orderingValue() < b->orderingValue();
                     });
    return distinct;
}

// Fills the candidate's word lists, its set of knowledge objects, its punctuation mark and its
// flags from copies of its words with their marks set.
void CDictionary::completeCandidate(AnalyzedSentence& sentence, const std::string& text) const
{
    MorphemeList marked = sentence.words();
    marked.setWordMarks();
    const MorphemeList dropped = marked.removeDuplicates(3, false);
    const MorphemeList survivors = marked.removeDuplicates(3, true);

    // Entities with flag 2 always count; others while the set is small;
    // the rest fill a set that stays below three.
    std::vector<KnowledgeObject*> setAside;
    for (const Morpheme& word : survivors.words()) {
        if (!word.isKnowledgeWord() || !word.getKnowledgeObject())
            continue;
        KnowledgeObject* object = word.getKnowledgeObject();
        // Objects that are not Entity give nullptr here and are judged only by the second
        // condition.
        const auto* entity = dynamic_cast<const Entity*>(object);
        // The size is read before each insertion, so a non-ignorable word still enters while the
        // set holds three, taking it to four.
        if ((entity && entity->hasFlag(2)) || (!word.isIgnorable() && sentence.extra().size() <= 3))
            sentence.extra().insert(object);
        else
            setAside.push_back(object);
    }
    if (sentence.extra().size() < 3) {
        for (KnowledgeObject* object : setAside)
            sentence.extra().insert(object);
    }

    // Words with FLAG_I count as punctuation, and a sentence with no words is marked as
    // punctuation only.
    bool punctuationOnly = true;
    for (const Morpheme& word : sentence.words().words()) {
        if (!word.hasFlags(Morpheme::FLAG_I) && !isPunctuationOnly(word.surfaceRef())) {
            punctuationOnly = false;
            break;
        }
    }

    // The word-marked copy replaces the candidate's words only after the object set has been taken
    // from the survivors.
    sentence.setText(text);
    sentence.setWords(marked);
    sentence.setList2(dropped);
    sentence.setList3(survivors);
    sentence.setMark(punctuationOnly);
    sentence.setFlag2(marked.hasContentWordWithoutU());
    sentence.setFlag0(marked.hasFewContentWords());
    sentence.setFlag1(marked.hasFewRequiredWords());
}

}  // namespace quibo
