// A plain keyword search over a base's titles, the peer the topic search is
// measured beside: BM25 over the character unigrams and bigrams of each
// title's text, with no analysis, no synonyms and no rules.  Width and case
// are folded and blanks and punctuation dropped on both sides, so the peer
// is not lost to what a visitor's keyboard does.  It only ever names the
// topic of its best title; it never declines.
#pragma once

#include <cctype>
#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace quibo::bench {

class KeywordSearch {
public:
    // One document: a title's text (UTF-8) and the name of its topic.
    void add(const std::string& text, const std::string& topic)
    {
        Document document{terms(text), topic};
        for (const auto& [term, count] : document.terms.counts)
            ++m_documentFrequency[term];
        m_totalLength += static_cast<double>(document.terms.length);
        m_documents.push_back(std::move(document));
    }

    // The topic of the best-scoring title; "" when no title shares a term.
    std::string best(const std::string& question) const
    {
        const Terms query = terms(question);
        const double average = m_documents.empty() ? 1.0 : m_totalLength / static_cast<double>(m_documents.size());
        const double n = static_cast<double>(m_documents.size());
        double bestScore = 0.0;
        const Document* bestDocument = nullptr;
        for (const Document& document : m_documents) {
            double score = 0.0;
            for (const auto& [term, unused] : query.counts) {
                const auto found = document.terms.counts.find(term);
                if (found == document.terms.counts.end())
                    continue;
                const double df = m_documentFrequency.at(term);
                const double idf = std::log((n - df + 0.5) / (df + 0.5) + 1.0);
                const double tf = found->second;
                score += idf * tf * (K1 + 1.0) /
                         (tf + K1 * (1.0 - B + B * static_cast<double>(document.terms.length) / average));
            }
            if (score > bestScore) {
                bestScore = score;
                bestDocument = &document;
            }
        }
        return bestDocument ? bestDocument->topic : std::string();
    }

private:
    static constexpr double K1 = 1.2;
    static constexpr double B = 0.75;

    struct Terms {
        std::map<std::u32string, int> counts;
        std::size_t length = 0;
    };
    struct Document {
        Terms terms;
        std::string topic;
    };

    static std::u32string decode(std::string_view text)
    {
        std::u32string out;
        for (std::size_t k = 0; k < text.size();) {
            const auto lead = static_cast<unsigned char>(text[k]);
            const int extra = lead < 0x80 ? 0 : lead < 0xE0 ? 1 : lead < 0xF0 ? 2 : 3;
            char32_t code = extra == 0 ? lead : extra == 1 ? (lead & 0x1F) : extra == 2 ? (lead & 0x0F) : (lead & 0x07);
            for (int e = 1; e <= extra && k + e < text.size(); ++e)
                code = (code << 6) | (static_cast<unsigned char>(text[k + e]) & 0x3F);
            out.push_back(code);
            k += 1 + extra;
        }
        return out;
    }

    // Full-width Latin letters and digits as ASCII, lower case; blanks and
    // punctuation (ASCII and the CJK symbols block) dropped.
    static std::u32string fold(const std::u32string& text)
    {
        std::u32string out;
        for (char32_t c : text) {
            if (c >= 0xFF01 && c <= 0xFF5E)
                c -= 0xFEE0;
            if (c >= 'A' && c <= 'Z')
                c += 'a' - 'A';
            const bool blankOrMark = c <= ' ' || (c < 0x80 && !std::isalnum(static_cast<int>(c))) ||
                                     (c >= 0x3000 && c <= 0x303F) || c == 0x30FB || c == 0xFF65;
            if (!blankOrMark)
                out.push_back(c);
        }
        return out;
    }

    static Terms terms(const std::string& utf8)
    {
        const std::u32string text = fold(decode(utf8));
        Terms terms;
        for (std::size_t k = 0; k < text.size(); ++k) {
            ++terms.counts[text.substr(k, 1)];
            if (k + 1 < text.size())
                ++terms.counts[text.substr(k, 2)];
        }
        terms.length = text.size() * 2;
        return terms;
    }

    std::vector<Document> m_documents;
    std::map<std::u32string, double> m_documentFrequency;
    double m_totalLength = 0.0;
};

}  // namespace quibo::bench
