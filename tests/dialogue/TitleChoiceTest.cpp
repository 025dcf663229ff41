// What a visitor gets when a question's words pair off with no title: the
// graded search answers a clear fit, asks back between two topics that fit
// alike, and leaves a weak fit and a remark to the conversation acts.  Each
// question is the first of a conversation of its own, over a small library
// desk compiled with the install tree's analyser.
#include "conversation/ChatSession.h"
#include "tests/support/ServedTestBase.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace quibo {
namespace {

constexpr auto euc = &test::ServedTestBase::toEuc;

std::string readSource() { return test::readFile(std::string(QUIBO_TEST_DATA) + "/library_knowledge.txt"); }

// The trace of a question asked first in a conversation of its own.
TurnTrace traceOf(test::ServedTestBase& base, const char8_t* question)
{
    ChatService& service = base.service();
    const std::string key = base.newKey("traced");
    testing::internal::CaptureStdout();
    ChatSession* session = service.openConversation(key, base.file());
    TurnTrace trace;
    if (session) {
        session->trace().wanted = true;
        service.getReply(key, base.file(), euc(question), "", false);
        trace = session->trace();
    }
    service.closeConversation(key);
    testing::internal::GetCapturedStdout();
    EXPECT_NE(session, nullptr);
    return trace;
}

class TitleChoiceTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { s_base = new test::ServedTestBase(readSource(), "library.pdata"); }
    static void TearDownTestSuite()
    {
        delete s_base;
        s_base = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(s_base->ready()); }

    std::string firstReply(const char8_t* question) { return s_base->firstReply(question); }

    TurnTrace tracedTurn(const char8_t* question) { return traceOf(*s_base, question); }

    static inline test::ServedTestBase* s_base = nullptr;
};

TEST_F(TitleChoiceTest, AQuestionInOtherWordsGetsTheTopicThatFitsItClearly)
{
    const struct {
        const char8_t* question;
        const char8_t* reply;
    } cases[] = {
        // Said word for word, a title answers as it always did.
        {u8"本の返却期限はいつですか", u8"返却期限は借りた日から２週間です。"},
        // カード names part of the title's 利用者カード; 作り方 is another
        // form of its 作る: no title pairs off, the card's topic fits best.
        {u8"カードの作り方を教えて", u8"利用者カードは窓口で作れます。身分証をお持ちください。"},
        // The returning topic's title asks the same things in another frame.
        {u8"返却の期限を知りたい", u8"返却期限は借りた日から２週間です。"},
    };
    for (const auto& one : cases)
        EXPECT_EQ(firstReply(one.question), euc(one.reply)) << reinterpret_cast<const char*>(one.question);
}

TEST_F(TitleChoiceTest, HowAQuestionIsPutDoesNotChangeTheTopicThatAnswersIt)
{
    // Wanting, being able, a bare の-question with or without です, a
    // negative question and a hedge ask about the same thing as the plain
    // question.
    const std::vector<std::vector<const char8_t*>> alike = {
        {u8"利用者カードを作りたい", u8"利用者カードを作りたいのですが", u8"利用者カードを作れますか",
         u8"利用者カードを作ることはできますか", u8"利用者カードは作れないかもしれません"},
        {u8"駐車場はありますか", u8"駐車場のもの？", u8"駐車場のものですか", u8"駐車場はないですか"},
        // Xじゃないの？ and Xじゃないとだめ？ ask about X: only the joining
        // form (ではなく, じゃなくて) sets X aside.
        {u8"返却期限はいつですか", u8"返却期限じゃないの？", u8"返却期限じゃないとだめ？"},
    };
    for (const std::vector<const char8_t*>& group : alike) {
        const std::string plain = firstReply(group.front());
        for (const char8_t* question : group)
            EXPECT_EQ(firstReply(question), plain) << reinterpret_cast<const char*>(question);
    }
    // What a question sets aside with ではなく is not what it asks.
    EXPECT_EQ(firstReply(u8"利用者カードではなく本の返却期限を知りたい"),
              euc(u8"返却期限は借りた日から２週間です。"));
    EXPECT_EQ(firstReply(u8"駐車場じゃなくて返却期限を教えて"), euc(u8"返却期限は借りた日から２週間です。"));
}

TEST_F(TitleChoiceTest, AnEntityOfAnotherTopicDoesNotTakeAWordTheTitlesSayAsItStands)
{
    // 帰る is an entity of the closing time's topic; the visitor's 行く
    // stays the 行く of the way from the station.
    EXPECT_EQ(firstReply(u8"どうやって行けばいい"), euc(u8"駅から歩いて５分です。"));
    EXPECT_EQ(firstReply(u8"何時までに帰ればいい"), euc(u8"閉館は１９時です。"));
}

TEST_F(TitleChoiceTest, AWeakFitAnswersWhereTheTopicsOwnReplyUsesTheQuestionsWords)
{
    // No title says 財布 or カウンター; the lost-property topic is ranked
    // first on the characters of 忘れ alone, and its reply names both.
    EXPECT_EQ(firstReply(u8"財布を忘れたのですが、カウンターで聞けますか"),
              euc(u8"館内の忘れ物はカウンターで１か月お預かりします。傘や財布、携帯電話もこちらでお尋ねください。"));
    const TurnTrace trace = tracedTurn(u8"財布を忘れたのですが、カウンターで聞けますか");
    EXPECT_EQ(trace.decision.rfind("answered with its best topic by its replies", 0), 0u) << trace.decision;
    // The same reply's words, with nothing that ranks its topic first, are
    // still left to the conversation acts.
    EXPECT_EQ(firstReply(u8"財布をなくしたので交番の場所を教えて"), euc(u8"そうなんですね。"));
    // Two words a reply happens to use (財布, 忘れ) are as often another
    // topic's: the replies answer only where they use three of the question's.
    const TurnTrace two = tracedTurn(u8"財布を忘れたのですが聞けますか");
    EXPECT_EQ(two.decision.rfind("declined", 0), 0u) << two.decision;
    EXPECT_NE(two.decision.find("(they use 0.75 with 2 and"), std::string::npos)
        << two.decision;
}

TEST_F(TitleChoiceTest, TwoTopicsThatFitAlikeMakeTheDeskAskBack)
{
    // The deadline is the returning topic's and the lending topic's alike.
    EXPECT_EQ(firstReply(u8"本の期限を知りたい"),
              euc(u8"いくつか当てはまるものがあります。もう少し詳しく教えていただけますか？"));
}

TEST_F(TitleChoiceTest, AWeakFitAndARemarkAreLeftToTheConversationActs)
{
    // Nothing of the desk is asked about: the question is repeated back.
    EXPECT_EQ(firstReply(u8"明日は雨が降りますか"),
              euc(u8"「明日は雨が降りますか」というご質問ですね。分かりかねます。"));
    // The returning topic stands far above the rest but holds less than
    // half of a question about two things the desk does not know.
    EXPECT_EQ(firstReply(u8"ピアノとギターの返却"), euc(u8"そうなんですね。"));
    // A remark that asks for agreement names the library and is still a
    // remark.
    EXPECT_EQ(firstReply(u8"図書館は素敵ですね"), euc(u8"そうなんですね。"));
}

// What the turn records for the one who wrote the base: who answered, and
// the graded stage's decision in words, for each way the stage can go.
TEST_F(TitleChoiceTest, TheTraceOfATurnTellsWhatTheGradedStageDecided)
{
    const struct {
        const char8_t* question;
        const char8_t* topic;  // "" when no topic answers
        const char8_t* decision;
    } cases[] = {
        {u8"本の返却期限はいつですか", u8"返却", u8"not consulted: the engine's own search paired"},
        {u8"カードの作り方を教えて", u8"カード", u8"answered with its best topic"},
        // The own search reads 有料 as free beside the car park's title.
        {u8"駐車場って有料ですか", u8"駐車場", u8"confirmed the engine's own search"},
        {u8"本の期限を知りたい", u8"", u8"asked back: the two best topics stand within 0.20"},
        {u8"図書館は素敵ですね", u8"", u8"not consulted: the question asks for agreement"},
    };
    for (const auto& one : cases) {
        const TurnTrace trace = tracedTurn(one.question);
        const std::string shown = reinterpret_cast<const char*>(one.question);
        EXPECT_EQ(trace.question, euc(one.question)) << shown;
        if (*one.topic) {
            EXPECT_EQ(trace.answerTopic, euc(one.topic)) << shown;
        }
        EXPECT_EQ(trace.decision.rfind(euc(one.decision), 0), 0u) << shown << ": " << trace.decision;
    }
    // Asked back: the two topics are the nearest, neither answered.
    const TurnTrace asked = tracedTurn(u8"本の期限を知りたい");
    EXPECT_EQ(asked.answerKind, euc(u8"the desk asks back which topic is meant"));
    ASSERT_GE(asked.nearest.size(), 2u);
    EXPECT_FALSE(asked.nearest[0].reasons.empty());
    EXPECT_FALSE(asked.nearest[1].reasons.empty());
}

// A topic that covers nearly all of a question has less left to be told
// from the next by: it answers at a smaller margin than one that covers
// about half.
TEST_F(TitleChoiceTest, ATopicCoveringTheWholeQuestionNeedsASmallerMarginToAnswer)
{
    const struct {
        const char8_t* question;
        double margin;       // before what the topic's replies add
        bool titlesClear;    // the title alone stands clear: the replies add nothing
    } cases[] = {
        {u8"本を返すのはいつまでですか", 0.12, true},  // covers 0.88 of the question
        {u8"カードの作成方法", 0.2, false},             // covers 0.55
    };
    for (const auto& one : cases) {
        const TurnTrace trace = tracedTurn(one.question);
        ASSERT_FALSE(trace.nearest.empty()) << reinterpret_cast<const char*>(one.question);
        char needed[64];
        std::snprintf(needed, sizeof needed, one.titlesClear ? "(needs %.2f, its titles" : "(needs %.2f)",
                      one.margin + (one.titlesClear ? 0.0 : 0.5 * trace.nearest.front().replies));
        EXPECT_EQ(trace.decision.rfind("answered with its best topic: it stands", 0), 0u) << trace.decision;
        EXPECT_NE(trace.decision.find(needed), std::string::npos) << trace.decision << " " << needed;
    }
}

// A question that tells who asks and why before what it asks covers little
// of any title; a topic of many titles that stands well clear answers it
// where what it covers is the things the base names, not only words any
// question holds (何時, 使える).
TEST(LongQuestionTitleChoiceTest, AClearTopicAnswersALongQuestionByTheThingsItNames)
{
    const std::string study = reinterpret_cast<const char*>(u8R"(
entity 自習室
entity 座席
table 自習室表
group 0
entry 自習室は２階にあり、座席は４０席です。予約はいりません。
topic 自習室 table=自習室表 entities=自習室,座席
title X_A_N source=自習室はありますか
title X_Y_N source=自習室はどこですか
title X_Y_N source=自習室は何席ありますか
title X_Y_N source=自習室の座席は予約できますか
title X_Y_N source=自習室は何時から使えますか
title X_Y_N source=自習室で勉強できますか
title X_Y_N source=自習室は無料ですか
)");
    test::ServedTestBase base(readSource() + study, "study-library.pdata");
    ASSERT_TRUE(base.ready());
    const auto decision = [&base](const char8_t* question) { return traceOf(base, question).decision; };
    EXPECT_EQ(base.firstReply(u8"受験生の娘が夏休みに通いたがっています。自習室の座席は足りていますか"),
              euc(u8"自習室は２階にあり、座席は４０席です。予約はいりません。"));
    const std::string named = decision(u8"受験生の娘が夏休みに通いたがっています。自習室の座席は足りていますか");
    EXPECT_EQ(named.rfind("answered with its best topic by the things it names", 0), 0u) << named;
    // As clear a topic, as much covered, but by words the base does not name.
    const std::string unnamed = decision(u8"受験生の娘が夏休みに通いたがっています。何時から使えますか");
    EXPECT_EQ(unnamed.rfind("declined", 0), 0u) << unnamed;
    EXPECT_NE(unnamed.find("names for 0.20 of the question's weight (0.00)"), std::string::npos) << unnamed;
    // A topic of one title stands clear partly by its replies, weaker
    // evidence than titles: it does not answer so long a question by names.
    const std::string thin = decision(u8"先週引っ越してきた者です。駐車場は何台ぐらいとめられますか");
    EXPECT_EQ(thin.find("by the things it names"), std::string::npos) << thin;
}

// A question that holds a title whole asks what the title asks, whatever
// it tells besides: in a desk of one short title a topic that covers
// little of a long question, the topic answers where it stands far clear,
// and only there.
TEST_F(TitleChoiceTest, AQuestionHoldingATitleWholeIsAnsweredByItsTopicWhereItStandsFarClear)
{
    const char8_t* parking = u8"先週引っ越してきた者です。駐車場は何台ぐらいとめられますか";
    EXPECT_EQ(firstReply(parking), euc(u8"駐車場は３０台分あります。"));
    const TurnTrace held = tracedTurn(parking);
    EXPECT_EQ(held.decision.rfind("answered with its best topic by a title the question holds whole", 0), 0u)
        << held.decision;
    ASSERT_FALSE(held.nearest.empty());
    EXPECT_LT(held.nearest.front().topicCover, 0.5);
    // Both deadlines' titles held whole: neither stands clear of the other.
    const TurnTrace both = tracedTurn(u8"先週引っ越してきた者です。本の返却期限と貸出期限はいつですか");
    EXPECT_EQ(both.decision.find("holds whole"), std::string::npos) << both.decision;
    EXPECT_TRUE(both.answerTopic.empty()) << both.decision;
    // As far clear, but holding part of the title only (忘れ物 without 窓口).
    const TurnTrace part = tracedTurn(u8"先週引っ越してきた者です。忘れ物をしたのですが、どうすればいいですか");
    EXPECT_EQ(part.decision.rfind("declined", 0), 0u) << part.decision;
    ASSERT_GE(part.nearest.size(), 2u);
    EXPECT_GE(part.nearest[1].margin, 0.4);
}

// A subject the desk declines answers with its own title when a visitor
// names it, though the network puts the word in the class of a topic the
// base holds (政治 as a kind of 保険): the class reading is for words the
// base does not know.
// A visitor who types in kana what the base writes in kanji (a foreign
// visitor, a phone's keyboard) is read by the sound of the base's words:
// the analyser alone reads ちゅうしゃ as 注射 and りよう+しゃ as two words.
TEST_F(TitleChoiceTest, AWordTypedInKanaWhereTheBaseWritesKanjiIsReadAsTheBasesWord)
{
    EXPECT_EQ(firstReply(u8"ちゅうしゃじょう ありますか"), firstReply(u8"駐車場はありますか"));
    EXPECT_EQ(firstReply(u8"りようしゃかーどを つくりたい"), firstReply(u8"利用者カードを作りたい"));
    const TurnTrace kana = tracedTurn(u8"ちゅうしゃじょう ありますか");
    ASSERT_FALSE(kana.terms.empty());
    EXPECT_EQ(kana.terms.front().key, euc(u8"駐車場"));
    EXPECT_TRUE(kana.terms.front().known);
}

// Only nouns and affixes in kana are read together: a verb and what
// inflects it (して+いい) are not a noun the base writes in kanji (指定).
TEST(KanaReadingTest, AVerbAndItsEndingsAreNotReadAsANounOfTheBase)
{
    const std::string seat = reinterpret_cast<const char*>(u8R"(
entity 指定
table 指定表
group 0
entry 座席の指定は予約のときにできます。
topic 座席指定 table=指定表
title X_Y_N source=座席の指定はできますか
)");
    test::ServedTestBase base(readSource() + seat, "seat-library.pdata");
    ASSERT_TRUE(base.ready());
    const TurnTrace traced = traceOf(base, u8"ここで勉強していいですか");
    for (const TurnTrace::Term& term : traced.terms)
        EXPECT_NE(term.key, euc(u8"指定"));
    const TurnTrace noun = traceOf(base, u8"座席のしていをお願いします");
    EXPECT_TRUE(std::any_of(noun.terms.begin(), noun.terms.end(),
                            [](const TurnTrace::Term& term) { return term.key == euc(u8"指定") && term.known; }));
}

// A kana word the base itself knows keeps its meaning, though another
// word of the base sounds the same: ちゅうしゃ is 注射 here, not 駐車 (whose
// topic the base lists first).
TEST(KanaReadingTest, AKanaWordTheBaseKnowsIsNotReadAsAnotherThatSoundsTheSame)
{
    const std::string shots = reinterpret_cast<const char*>(u8R"(
table 駐車表
group 0
entry 駐車は裏の空き地にどうぞ。
table 注射表
group 0
entry 注射は少し痛みます。
topic パーキング table=駐車表
title X_Y_N source=駐車はできますか
topic 注射 table=注射表
title X_Y_N source=注射は痛いですか
)");
    test::ServedTestBase base(readSource() + shots, "shot-library.pdata");
    ASSERT_TRUE(base.ready());
    EXPECT_EQ(base.firstReply(u8"ちゅうしゃは いたいですか"), euc(u8"注射は少し痛みます。"));
}

TEST(DeclinedSubjectTest, ASubjectTheDeskDeclinesIsDeclinedThoughItsClassIsATopic)
{
    const std::string declined = reinterpret_cast<const char*>(u8R"(
entity 保険
entity 政治 flags=4
table 保険表
group 0
entry 館内での事故には施設の保険が適用されます。
table 辞退表
group 0
entry 申し訳ありません、そのお話はこちらではお答えできかねます。
topic 保険 table=保険表 entities=保険
title X_A_N source=保険は？
topic 辞退 table=辞退表 entities=政治
title X_A_A source=政治 x=政治
)");
    test::ServedTestBase base(readSource() + declined, "declined-library.pdata");
    ASSERT_TRUE(base.ready());
    for (const char8_t* question : {u8"政治", u8"政治の話をしましょう"})
        EXPECT_EQ(base.firstReply(question), euc(u8"申し訳ありません、そのお話はこちらではお答えできかねます。"))
            << reinterpret_cast<const char*>(question);
    EXPECT_EQ(base.firstReply(u8"保険はありますか"), euc(u8"館内での事故には施設の保険が適用されます。"));
}

// A desk whose topics have a title each (a FAQ's questions) is known by
// its replies too; what they add to a topic's score is weaker evidence
// than a title, so the topic must stand clearer by half of it to answer,
// unless its title alone covers the question far better than any other
// topic's: there the lead is the title's own.
TEST(ThinTitleChoiceTest, ATopicRaisedByItsRepliesMustStandClearerUnlessItsTitleAloneStandsClear)
{
    const std::string thin = reinterpret_cast<const char*>(u8R"(
table 同期表
group 0
entry パソコンではブラウザで使います。パソコン専用のアプリはありません。スマホとパソコンのデータは自動で同期されます。
table 概要表
group 0
entry この家計簿アプリはスマホでもパソコンでも無料で使えます。
topic 同期 table=同期表
title X_Y_N source=パソコンのアプリでも同期できますか
topic 概要 table=概要表
title X_Y_N source=どんなアプリがありますか
)");
    test::ServedTestBase base(readSource() + thin, "thin-library.pdata");
    ASSERT_TRUE(base.ready());
    const auto traced = [&base](const char8_t* question) { return traceOf(base, question); };
    // 無料 and アプリ are both topics' words: the best covers little more
    // than the next, and its replies raise the margin it needs.
    const TurnTrace raised = traced(u8"無料のアプリはありますか");
    ASSERT_GE(raised.nearest.size(), 2u);
    EXPECT_GT(raised.nearest[0].replies, 0.0);
    char needed[64];
    std::snprintf(needed, sizeof needed, "(needs %.2f)", 0.2 + 0.5 * raised.nearest[0].replies);
    EXPECT_EQ(raised.decision.rfind("answered with its best topic: it stands", 0), 0u) << raised.decision;
    EXPECT_NE(raised.decision.find(needed), std::string::npos) << raised.decision << " " << needed;
    // At the same lead, 0.58, a fit the covers do not tell apart is not
    // answered by the margin, and one the title alone covers is.
    const TurnTrace held = traced(u8"アプリは無料で使えますか");
    ASSERT_GE(held.nearest.size(), 2u);
    EXPECT_LT(held.nearest[0].topicCover - held.nearest[1].topicCover, 0.3);
    EXPECT_GT(held.nearest[1].margin, 0.2);
    EXPECT_EQ(held.decision.rfind("answered with its best topic: it stands", 0), std::string::npos) << held.decision;
    const char8_t* question = u8"パソコンで使うアプリはありますか";
    EXPECT_EQ(base.firstReply(question),
              euc(u8"パソコンではブラウザで使います。パソコン専用のアプリはありません。スマホとパソコンのデータは自動で"
                  u8"同期されます。"));
    const TurnTrace clear = traced(question);
    ASSERT_GE(clear.nearest.size(), 2u);
    const TurnTrace::Topic& best = clear.nearest[0];
    const TurnTrace::Topic& next = clear.nearest[1];
    EXPECT_LT(next.margin, 0.12 + 0.5 * best.replies);  // raised, it would not stand clear
    EXPECT_GE(best.topicCover - next.topicCover, 0.3);
    EXPECT_EQ(clear.decision.rfind("answered with its best topic: it stands", 0), 0u) << clear.decision;
    EXPECT_NE(clear.decision.find("so its replies did not raise it"), std::string::npos) << clear.decision;
}

// A fitness club's replies on leave of absence and on the monthly fee,
// for the tests of what replies bear out.
std::string leaveTables()
{
    return reinterpret_cast<const char*>(u8R"(
table 休会表
group 0
entry 休会は１か月単位でできます。休会中の会費は５００円で、ロッカーはそのまま使えます。休会の申し込みは前月の２０日までに受付でどうぞ。
table 会費表
group 0
entry 月会費は３０００円です。
)");
}

// A long question tells its story in many words, which many replies use
// in part: the share the replies cover says little.  A topic standing
// clear whose replies use five of the question's words answers however
// long the question is; four are not enough.
TEST(ThinTitleChoiceTest, ATopicClearOfTheNextAnswersALongQuestionWhoseWordsItsRepliesUse)
{
    const std::string thin = leaveTables() + reinterpret_cast<const char*>(u8R"(
topic 休会 table=休会表
title X_Y_N source=休会の手続き
topic 会費 table=会費表
title X_A_N source=会員の料金
)");
    test::ServedTestBase base(readSource() + thin, "long-thin-library.pdata");
    ASSERT_TRUE(base.ready());
    const auto decision = [&base](const char8_t* question) { return traceOf(base, question).decision; };
    // 休会, 会費, ロッカー, 受付 and 申し込む are all in the reply.
    const char8_t* five =
        u8"来月から海外出張が続くので、しばらく休会して会費を安くしたいです。ロッカーの荷物はそのままで受付に申し込めばいいですか";
    EXPECT_EQ(base.firstReply(five),
              euc(u8"休会は１か月単位でできます。休会中の会費は５００円で、ロッカーはそのまま使えます。休会の申し込みは"
                  u8"前月の２０日までに受付でどうぞ。"));
    const std::string answered = decision(five);
    EXPECT_EQ(answered.rfind("answered with its best topic by its replies", 0), 0u) << answered;
    EXPECT_NE(answered.find("its replies use 5 of the question's words (needs 5)"), std::string::npos) << answered;
    // The same story asking after the locker only: four words.
    const std::string declined =
        decision(u8"来月から海外出張が続くので、しばらく休会して会費を安くしたいです。ロッカーは使えますか");
    EXPECT_EQ(declined.rfind("declined", 0), 0u) << declined;
    EXPECT_NE(declined.find("nor 5 of its words while it stands 0.30 above the next"), std::string::npos) << declined;
    // A second topic whose replies use the same five words: neither stands
    // clear, and the desk does not answer.
    const std::string locker = reinterpret_cast<const char*>(u8R"(
table ロッカー表
group 0
entry ロッカーは受付で申し込むと月５００円で使えます。休会中も会費とは別に使えます。
topic ロッカー table=ロッカー表
title X_Y_N source=ロッカーの貸し出し
)");
    test::ServedTestBase both(readSource() + thin + locker, "long-thin-locker-library.pdata");
    ASSERT_TRUE(both.ready());
    EXPECT_NE(both.firstReply(five), euc(u8"ロッカーは受付で申し込むと月５００円で使えます。休会中も会費とは別に使えます。"));
    EXPECT_NE(both.firstReply(five),
              euc(u8"休会は１か月単位でできます。休会中の会費は５００円で、ロッカーはそのまま使えます。休会の申し込みは"
                  u8"前月の２０日までに受付でどうぞ。"));
}

// A topic of many titles gains nothing from its replies, so what they use
// of the question bears it out apart from its score: four of a long
// question's words answer at a smaller margin, where a topic its replies
// raised needs five.
TEST(ThinTitleChoiceTest, RepliesThatAddedNothingToTheScoreAnswerWithFewerWords)
{
    const std::string many = leaveTables() + reinterpret_cast<const char*>(u8R"(
topic 休会 table=休会表
title X_Y_N source=休会の手続き
title X_Y_N source=休会の申請
title X_Y_N source=休会の期間
title X_Y_N source=休会の方法
title X_Y_N source=休会の条件
title X_Y_N source=休会を届ける
title X_Y_N source=休会の締め切り
topic 会費 table=会費表
title X_A_N source=会員の料金
table 旅行表
group 0
entry 旅行先の提携クラブを使えます。
topic 旅行 table=旅行表
title X_Y_N source=旅行の割引
title X_Y_N source=旅行の提携
title X_Y_N source=旅行の紹介
title X_Y_N source=旅行の特典
title X_Y_N source=旅行の予約
title X_Y_N source=旅行の案内
title X_Y_N source=旅行の相談
)");
    test::ServedTestBase base(readSource() + many, "long-many-library.pdata");
    ASSERT_TRUE(base.ready());
    // 休会, 会費, ロッカー and 使える are in the reply.
    const char8_t* four = u8"来月から海外出張が続いて週末も家族と旅行に出かけるので、しばらく休会して会費を安くしたいです。ロッカーは使えますか";
    const TurnTrace answered = traceOf(base, four);
    ASSERT_FALSE(answered.nearest.empty());
    EXPECT_EQ(answered.nearest[0].replies, 0.0);
    EXPECT_EQ(answered.decision.rfind("answered with its best topic by its replies", 0), 0u) << answered.decision;
    EXPECT_LT(answered.nearest[1].margin, 0.3);
    EXPECT_NE(answered.decision.find("its replies use 4 of the question's words (needs 4, its replies adding "
                                     "nothing to its score)"),
              std::string::npos)
        << answered.decision;
    // Three of its words (no locker) are not enough.
    const TurnTrace declined = traceOf(
        base, u8"来月から海外出張が続いて週末も家族と旅行に出かけるので、しばらく休会して会費を安くしたいです。その間も使えますか");
    EXPECT_EQ(declined.decision.rfind("declined", 0), 0u) << declined.decision;
    ASSERT_GE(declined.nearest.size(), 2u);
    EXPECT_GE(declined.nearest[1].margin, 0.17);
    EXPECT_NE(declined.decision.find("nor 4 of its words while it stands 0.17 above the next"), std::string::npos)
        << declined.decision;
}

}  // namespace
}  // namespace quibo
