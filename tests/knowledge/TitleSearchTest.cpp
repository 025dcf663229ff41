// The graded title search: what a keyboard does to a text leaves its
// character terms alone, and over a small library desk (compiled with the
// install tree's analyser) the topics rank by the telling words a question
// shares with their titles and with the entities they are listed for.
#include "knowledge/TitleSearch.h"

#include "analysis/CodeConverter.h"
#include "knowledge/AnalyzedSentence.h"
#include "knowledge/CDictionary.h"
#include "knowledge/Topic.h"
#include "knowledge/TopicTitle.h"
#include "tests/support/InstalledAnalyzer.h"
#include "tools/KnowledgeCompiler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>

namespace quibo {
namespace {

std::string euc(const char8_t* text)
{
    return CodeConverter(reinterpret_cast<const char*>(text)).convert(CodeConverter::EUC, CodeConverter::UTF8);
}

TEST(TitleSearchCharacterTest, WidthCaseBlanksAndHyphensLeaveTheTermsAlone)
{
    const std::vector<std::string> plain = TitleSearch::characterTerms(euc(u8"wifi設定"));
    EXPECT_EQ(TitleSearch::characterTerms(euc(u8"Ｗｉ－Ｆｉ　設定")), plain);
    EXPECT_EQ(TitleSearch::characterTerms(euc(u8"WI-FI 設定")), plain);
    EXPECT_EQ(TitleSearch::characterTerms(euc(u8"「ＷｉＦｉ」の、設定？")).size(), plain.size() + 2);
    // Unigrams and bigrams of W I F I 設 定, the letters as ASCII capitals.
    ASSERT_EQ(plain.size(), 11u);
    EXPECT_EQ(plain[0], "W");
    EXPECT_EQ(plain[1], "WI");
    EXPECT_EQ(plain[7], euc(u8"I設"));
    // The long vowel mark is a letter of the word, not a mark.
    EXPECT_EQ(TitleSearch::characterTerms(euc(u8"ルーター")).size(), 7u);
}

class TitleSearchTest : public test::InstalledAnalyzerTest {
protected:
    static void SetUpTestSuite()
    {
        InstalledAnalyzerTest::SetUpTestSuite();
        std::ifstream in(std::string(QUIBO_TEST_DATA) + "/library_knowledge.txt");
        std::ostringstream source;
        source << in.rdbuf();
        s_base = compiled(source.str()).release();
    }
    static void TearDownTestSuite()
    {
        delete s_base;
        s_base = nullptr;
        InstalledAnalyzerTest::TearDownTestSuite();
    }
    void SetUp() override
    {
        InstalledAnalyzerTest::SetUp();
        ASSERT_NE(s_base, nullptr);
    }

    // A base of a test's own, compiled quietly.
    static std::unique_ptr<CDictionary> compiled(const std::string& source)
    {
        testing::internal::CaptureStdout();
        std::unique_ptr<CDictionary> base = KnowledgeCompiler(KnowledgeCompiler::languageAnalyzer()).compile(source);
        testing::internal::GetCapturedStdout();
        return base;
    }
    static TitleSearch::Ranking rank(CDictionary& base, const char8_t* question)
    {
        testing::internal::CaptureStdout();
        AnalyzedSentenceList sentences = base.analyseText(euc(question), {-1}, 0);
        testing::internal::GetCapturedStdout();
        return base.titleSearch().rank(sentences.empty() ? MorphemeList() : sentences.front()->words());
    }
    TitleSearch::Ranking rank(const char8_t* question) { return rank(*s_base, question); }
    // The keys of the question's terms, in order.
    std::vector<std::string> keys(const char8_t* question)
    {
        std::vector<std::string> found;
        for (const TitleSearch::Term& term : rank(question).terms)
            found.push_back(term.key);
        return found;
    }
    static std::string topicOf(const TitleSearch::Hit& hit)
    {
        for (const auto& [name, topic] : s_base->topics())
            if (topic == hit.topic)
                return name;
        return "";
    }

    static inline CDictionary* s_base = nullptr;
};

TEST_F(TitleSearchTest, TheTopicHoldingWhatTellsItApartRanksFirst)
{
    const TitleSearch::Ranking returning = rank(u8"返却の期限を知りたい");
    ASSERT_GE(returning.hits.size(), 2u);
    EXPECT_EQ(topicOf(returning.hits[0]), euc(u8"返却"));
    EXPECT_DOUBLE_EQ(returning.hits[0].topicCover, 1.0);
    EXPECT_GT(returning.hits[0].score - returning.hits[1].score, 0.2);

    // The deadline alone is the returning topic's and the lending topic's:
    // the two stand level, far above the rest.
    const TitleSearch::Ranking deadline = rank(u8"本の期限を知りたい");
    ASSERT_GE(deadline.hits.size(), 3u);
    const std::set<std::string> firstTwo = {topicOf(deadline.hits[0]), topicOf(deadline.hits[1])};
    EXPECT_EQ(firstTwo, (std::set<std::string>{euc(u8"返却"), euc(u8"貸出")}));
    EXPECT_LT(deadline.hits[0].score - deadline.hits[1].score, 0.05);
    EXPECT_GT(deadline.hits[1].score - deadline.hits[2].score, 0.2);
}

TEST_F(TitleSearchTest, ATimeTheBaseNeverNamesSetsTheSceneAndWeighsLittle)
{
    // 来月 is no word of the base: the question is still the deadline's,
    // almost wholly covered, where an unknown thing (ロッカー) weighs as a
    // rare word and halves the cover.
    const TitleSearch::Ranking time = rank(u8"来月の返却期限を知りたい");
    ASSERT_FALSE(time.hits.empty());
    EXPECT_EQ(topicOf(time.hits[0]), euc(u8"返却"));
    EXPECT_GT(time.hits[0].topicCover, 0.9);
    const TitleSearch::Ranking thing = rank(u8"ロッカーの返却期限を知りたい");
    ASSERT_FALSE(thing.hits.empty());
    EXPECT_LT(thing.hits[0].topicCover, 0.75);
}

TEST_F(TitleSearchTest, AnEntityATopicIsListedForCountsForItThoughNoTitleSaysIt)
{
    const TitleSearch::Ranking extension = rank(u8"延長はできますか");
    ASSERT_FALSE(extension.hits.empty());
    EXPECT_EQ(topicOf(extension.hits[0]), euc(u8"返却"));
    EXPECT_DOUBLE_EQ(extension.hits[0].topicCover, 1.0);
    EXPECT_DOUBLE_EQ(extension.hits[0].questionCover, 0.0);
}

TEST_F(TitleSearchTest, TopicsAnsweringFromOneTableRankAsOneAnswerHoldingTheWordsOfBoth)
{
    // 駐車場 is said by the car park's topic, 料金 by the second topic over
    // its table: one answer holds the whole question, nothing stands level
    // with it.
    const TitleSearch::Ranking fee = rank(u8"駐車場の料金はいくらですか");
    ASSERT_FALSE(fee.hits.empty());
    EXPECT_EQ(topicOf(fee.hits[0]), euc(u8"駐車場"));
    EXPECT_DOUBLE_EQ(fee.hits[0].topicCover, 1.0);
    for (std::size_t k = 1; k < fee.hits.size(); ++k)
        EXPECT_NE(fee.hits[k].topic->getReplyTable(), fee.hits[0].topic->getReplyTable());
    EXPECT_TRUE(fee.hits.size() == 1 || fee.hits[0].score - fee.hits[1].score > 0.2);
}

// An asking word asks the same in every register and spelling a visitor
// uses: どれくらい and どのくらい (ぐらい, 位), though the analyser reads どれ
// as a pronoun and どの as an adnominal; なんで, どうして and なぜ; どっち
// and どちら.  A title that says one holds a question that says another.
// どれ alone asks which.
TEST_F(TitleSearchTest, AnAskingWordAsksTheSameWhicheverWayItIsSaid)
{
    const std::vector<std::string> plain = keys(u8"返却期限はどのくらい先ですか");
    EXPECT_EQ(std::count(plain.begin(), plain.end(), euc(u8"どのくらい")), 1) << plain.size();
    for (const char8_t* spelt : {u8"返却期限はどれくらい先ですか", u8"返却期限はどれぐらい先ですか",
                                 u8"返却期限はどのぐらい先ですか", u8"返却期限はどの位先ですか"})
        EXPECT_EQ(keys(spelt), plain) << reinterpret_cast<const char*>(spelt);
    const std::vector<std::string> why = keys(u8"なぜ延長できないのですか");
    EXPECT_NE(std::find(why.begin(), why.end(), euc(u8"なぜ")), why.end());
    EXPECT_EQ(keys(u8"なんで延長できないの"), why);
    EXPECT_EQ(keys(u8"どうして延長できないんですか"), why);
    EXPECT_EQ(keys(u8"返却と延長、どっちが先？"), keys(u8"返却と延長、どちらが先？"));
    const std::vector<std::string> which = keys(u8"どれが返却期限ですか");
    EXPECT_NE(std::find(which.begin(), which.end(), euc(u8"どれ")), which.end());
}

TEST_F(TitleSearchTest, ACompoundParticleOrAHedgeNamesNothing)
{
    // について and に関して relate the deadline to the question; their
    // verbs (付く, 関する) are no words a topic could hold.
    EXPECT_EQ(keys(u8"返却期限について知りたい"), keys(u8"返却期限を知りたい"));
    EXPECT_EQ(keys(u8"返却期限に関して知りたい"), keys(u8"返却期限を知りたい"));
    // A hedge frames what is asked however it is spelt (かもしれない is
    // written in kana far more often than 知れない).
    EXPECT_EQ(keys(u8"返却期限を過ぎたかもしれません"), keys(u8"返却期限を過ぎた"));
    // So does asking leave as a na-adjective (大丈夫だ, 可能だ).
    EXPECT_EQ(keys(u8"返却期限を過ぎても大丈夫ですか"), keys(u8"返却期限を過ぎた"));
    EXPECT_EQ(keys(u8"返却期限を過ぎても延長は可能ですか"), keys(u8"返却期限を過ぎても延長できますか"));
}

TEST_F(TitleSearchTest, TheConversationActsAndAQuestionOfNothingFindNoTopic)
{
    // The acts' titles are not searched: a question in their words finds
    // nothing, and neither does one made of framing words alone.
    EXPECT_TRUE(rank(u8"呼びかけ").hits.empty());
    EXPECT_TRUE(rank(u8"教えてください").hits.empty());
    EXPECT_TRUE(rank(u8"教えてください").terms.empty());
}

// What the engine answers by its own entities is not searched: a title
// whose centre is a greeting word's or an engine act's entity (flags 1 and
// 4), and the name of such an entity a topic is listed for.
TEST_F(TitleSearchTest, TitlesAndEntitiesOfTheEnginesOwnAreNotSearched)
{
    const std::string source = reinterpret_cast<const char*>(u8R"(
entity 店 flags=1
entity ＣＡ発話 flags=4
entity 駐車場
table 場所
group 0
entry 裏です。
table 時間
group 0
entry 九時からです。
table 挨拶
group 0
entry おはようございます。
topic 駐車場 table=場所 entities=駐車場,店
title X_A_N source=駐車場の場所 x=駐車場 centres=駐車場
topic 店 table=時間 entities=店
title X_A_N source=営業の時間 x=営業
topic 挨拶 table=挨拶
title X_A_N source=朝の挨拶 x=ＣＡ発話 centres=ＣＡ発話
)");
    const std::unique_ptr<CDictionary> base = compiled(source);
    ASSERT_TRUE(base);
    auto topicsFound = [&](const char8_t* question) {
        std::set<std::string> names;
        for (const TitleSearch::Hit& hit : rank(*base, question).hits)
            for (const auto& [name, topic] : base->topics())
                if (topic == hit.topic)
                    names.insert(name);
        return names;
    };
    EXPECT_EQ(topicsFound(u8"駐車場の場所"), std::set<std::string>{euc(u8"駐車場")});
    EXPECT_FALSE(topicsFound(u8"朝の挨拶").count(euc(u8"挨拶")));
    EXPECT_FALSE(topicsFound(u8"店").count(euc(u8"店")));
    // The car park is listed for 店 too, whose own title answers it.
    EXPECT_TRUE(topicsFound(u8"店").empty());
}

TEST_F(TitleSearchTest, WhatAQuestionAsksIsATermAndATopicShowsItsBestTitle)
{
    // 何時まで asks what the closing time's title asks; it is weighed as a
    // word, though the analyser does not take it for a noun.
    bool asked = false;
    for (const TitleSearch::Term& term : rank(u8"何時までに帰ればいいの").terms)
        asked = asked || term.key.rfind(euc(u8"何"), 0) == 0;
    EXPECT_TRUE(asked);
    // The card's topic is ranked by the title that fits best, not its first.
    const TitleSearch::Ranking card = rank(u8"利用者カードの作成");
    ASSERT_FALSE(card.hits.empty());
    EXPECT_EQ(card.hits[0].title->sourceText(), euc(u8"利用者カードの作成"));
}

// The network's opposites are no synonyms: 貸す, the opposite of a title's
// 借りる, holds nothing of the lending topic.
TEST_F(TitleSearchTest, AnOppositeIsNoSynonym)
{
    const std::string source = reinterpret_cast<const char*>(u8R"(
entity 本
table 期間
group 0
entry ２週間借りられます。
topic 貸出 table=期間 entities=本
title X_Y_N source=本を借りたい
)");
    const std::unique_ptr<CDictionary> base = compiled(source);
    ASSERT_TRUE(base);
    const TitleSearch::Ranking lend = rank(*base, u8"本を貸したい");
    ASSERT_FALSE(lend.hits.empty());
    bool weighed = false;
    for (std::size_t k = 0; k < lend.terms.size(); ++k)
        if (lend.terms[k].key == euc(u8"貸す")) {
            weighed = true;
            EXPECT_DOUBLE_EQ(lend.hits[0].held[k], 0.0);
        }
    EXPECT_TRUE(weighed);
}

TEST_F(TitleSearchTest, TopicsThatFitAlikeKeepTheBasesOrderWhateverTheQuestionNamesFirst)
{
    const std::string source = reinterpret_cast<const char*>(u8R"(
entity 犬
entity 猫
table 犬表
group 0
entry 犬がいます。
table 猫表
group 0
entry 猫がいます。
topic 犬 table=犬表 entities=犬
title X_Y_N source=犬はいますか
topic 猫 table=猫表 entities=猫
title X_Y_N source=猫はいますか
)");
    const std::unique_ptr<CDictionary> base = compiled(source);
    ASSERT_TRUE(base);
    for (const char8_t* question : {u8"猫と犬はいますか", u8"犬と猫はいますか"}) {
        const TitleSearch::Ranking both = rank(*base, question);
        ASSERT_EQ(both.hits.size(), 2u);
        EXPECT_DOUBLE_EQ(both.hits[0].score, both.hits[1].score);
        EXPECT_EQ(both.hits[0].topic, base->topics().at(euc(u8"犬")));
    }
}

// A base made of a FAQ's questions, a title a topic: what the replies say
// tells the topics apart where the titles share the question's words
// alike, and a word every reply uses tells nothing.  A word no title
// holds is half held by the topic whose reply uses it.
TEST_F(TitleSearchTest, ATopicOfOneTitleIsKnownByItsReplies)
{
    const std::string source = reinterpret_cast<const char*>(u8R"(
entity 会員
table 会費
group 0
entry 会員の月会費は３０００円です。学生の方は半額になります。
table 入会
group 0
entry 会員になるには窓口で申込書をご記入ください。本人確認書類が必要です。
table 駐車場
group 0
entry 会員の方の駐車場は２時間まで無料です。
topic 会費 table=会費 entities=会員
title X_A_N source=会員の料金
topic 入会 table=入会 entities=会員
title X_Y_N source=会員になるには
topic 駐車場 table=駐車場
title X_A_N source=駐車場の場所
)");
    const std::unique_ptr<CDictionary> base = compiled(source);
    ASSERT_TRUE(base);
    const auto name = [&](const TitleSearch::Hit& hit) {
        for (const auto& [topicName, topic] : base->topics())
            if (topic == hit.topic)
                return topicName;
        return std::string();
    };
    const TitleSearch::Ranking student = rank(*base, u8"学生の会員は半額ですか");
    ASSERT_GE(student.hits.size(), 2u);
    EXPECT_EQ(name(student.hits[0]), euc(u8"会費"));
    EXPECT_GT(student.hits[0].replies, 0.0);
    EXPECT_DOUBLE_EQ(student.hits[1].replies, 0.0);
    EXPECT_GT(student.hits[0].score - student.hits[1].score, 0.2);
    // No title holds 学生 or 半額; the reply that uses them half holds them.
    for (std::size_t k = 0; k < student.terms.size(); ++k)
        if (!student.known[k]) {
            EXPECT_DOUBLE_EQ(student.hits[0].held[k], 0.5);
            EXPECT_DOUBLE_EQ(student.hits[1].held[k], 0.0);
        }
    EXPECT_GT(student.hits[0].topicCover, student.hits[1].topicCover);
    const TitleSearch::Ranking papers = rank(*base, u8"会員は本人確認書類が要りますか");
    ASSERT_FALSE(papers.hits.empty());
    EXPECT_EQ(name(papers.hits[0]), euc(u8"入会"));
    // 会員 stands in every reply: it is evidence for none.
    for (const TitleSearch::Hit& hit : rank(*base, u8"会員").hits)
        EXPECT_DOUBLE_EQ(hit.replies, 0.0);

    // Every title an author adds says more of the topic than its replies:
    // a second title leaves them well under half their weight, seven none.
    const auto repliesOfFees = [&](int titles) {
        std::string more = source;
        const std::string first = reinterpret_cast<const char*>(u8"title X_A_N source=会員の料金\n");
        for (int k = 1; k < titles; ++k)
            more.insert(more.find(first) + first.size(),
                        reinterpret_cast<const char*>(u8"title X_A_N source=会員の料金表") + std::to_string(k) + "\n");
        const std::unique_ptr<CDictionary> grown = compiled(more);
        for (const TitleSearch::Hit& hit : rank(*grown, u8"学生の会員は半額ですか").hits)
            if (hit.topic->getReplyTable() && hit.topic == grown->topics().at(euc(u8"会費")))
                return hit.replies;
        return -1.0;
    };
    const double one = student.hits[0].replies;
    EXPECT_DOUBLE_EQ(repliesOfFees(1), one);
    EXPECT_GT(repliesOfFees(2), 0.0);
    EXPECT_LT(repliesOfFees(2), one / 2.0);
    EXPECT_DOUBLE_EQ(repliesOfFees(7), 0.0);
}

}  // namespace
}  // namespace quibo
