// Visits to the sample bakery as a newcomer plays them, through the C facade
// over the install tree: a reservation whose bread is changed half way, one
// called off, the visitor's answers said back, and the questions a bakery's
// visitors ask besides (today's hours, allergies, eating in, leave-takings).
// Every class is played in several wordings; each turn names the reply
// table its answer must come from, and what the reply must (and must not)
// say.
#include "Orvane/ChatFacade.h"

#include "analysis/CodeConverter.h"
#include "conversation/SessionLog.h"
#include "platform/Clock.h"
#include "platform/IconvText.h"
#include "platform/Random.h"
#include "tests/support/InstallTree.h"
#include "tests/support/KnowledgeSamples.h"
#include "tests/support/ScopedTimeZone.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quibo {
namespace {

struct Turn {
    const char* question;
    const char* table;             // where the reply must come from
    std::vector<const char*> says;  // texts the reply holds
    std::vector<const char*> never; // texts it must not hold
};
using Visit = std::vector<Turn>;

std::string sjis(const std::string& euc)
{
    std::string out;
    return CodeConverter().convertText(out, euc, CodeConverter::SJIS);
}

std::string fromSjis(const std::string& text)
{
    std::string out;
    return CodeConverter().convertText(out, text, CodeConverter::EUC);
}

std::string utf8(const std::string& euc) { return platform::convertWithIconv("UTF-8", "EUC-JP-MS", euc); }

std::string answeredTable(const std::string& key)
{
    const std::string id = SessionLogRegistry::get(key, "", "", "")->utterances().back().result().srv;
    return id.substr(0, id.rfind('_'));
}

// The sample base under a fixed time and draw; the keeper's key holds the
// service for every visit.
class BakeryVisitTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_clock.setWallMillis(1709602200000);  // 2024-03-05 10:30 JST
        testing::internal::CaptureStdout();
        chatOpen(m_keeper.c_str(), m_sample.c_str(), test::rcPathIn(m_tree.root()).c_str(), "", "", 1);
        testing::internal::GetCapturedStdout();
    }
    void TearDown() override { chatClose(m_keeper.c_str()); }

    void play(const char* name, const std::vector<Visit>& visits)
    {
        for (std::size_t v = 0; v < visits.size(); ++v) {
            const std::string key = std::string(name) + std::to_string(v) + ":;" + m_sample;
            chatOpen(key.c_str(), m_sample.c_str(), "", "", "", 1);
            for (const Turn& turn : visits[v]) {
                std::string reply;
                chatAsk(key.c_str(), sjis(turn.question).c_str(), reply, 0);
                const std::string text = fromSjis(reply);
                const std::string where = utf8(turn.question) + " -> " + utf8(text);
                EXPECT_EQ(utf8(answeredTable(key)), utf8(turn.table)) << where;
                for (const char* said : turn.says)
                    EXPECT_NE(text.find(said), std::string::npos) << where << "\n  lacks " << utf8(said);
                for (const char* unsaid : turn.never)
                    EXPECT_EQ(text.find(unsaid), std::string::npos) << where << "\n  holds " << utf8(unsaid);
            }
            chatClose(key.c_str());
        }
    }

    test::BuildInstallTree m_tree;
    test::ScopedTimeZone m_zone{"JST-9"};
    platform::FakeClock m_clock;
    platform::ScopedClock m_scopedClock{m_clock};
    platform::FakeRandom m_draws{{0}};
    platform::ScopedRandom m_scopedDraws{m_draws};
    const std::string m_sample = test::sampleKnowledgePath();
    const std::string m_keeper = "bakery-keeper:;" + m_sample;
};

// A visitor who names another bread half way gets that bread's reservation;
// what was already given (the time) is kept, so the next answer is taken
// for the step that follows, and the confirmation books the bread named last.
TEST_F(BakeryVisitTest, ABreadChangedHalfWayIsTheBreadBooked)
{
    play("change", {
        {{"クロワッサンを予約したい", "クロワッサン予約表", {"クロワッサン"}, {}},
         {"あ、やっぱりメロンパンにします", "メロンパン予約表", {"メロンパンですね", "日にち"}, {"円"}},
         {"明日の10時", "メロンパン予約表", {"「明日の１０時」"}, {}},
         {"佐藤と申します", "メロンパン予約表", {"メロンパンを", "「佐藤」"}, {"クロワッサン", "申します"}}},
        {{"予約したいです", "予約表", {}, {}},
         {"クロワッサン", "クロワッサン予約表", {}, {}},
         {"明後日の15時", "クロワッサン予約表", {"「明後日の１５時」"}, {}},
         {"やっぱり食パンにします", "食パン予約表", {"「明後日の１５時」", "お名前"}, {"食パンにします"}},
         {"鈴木です", "食パン予約表", {"食パンを", "「鈴木」"}, {"お受け取りは", "クロワッサン"}}},
        {{"食パンを予約したいです", "食パン予約表", {}, {}},
         {"土曜日の朝8時でお願いします", "食パン予約表", {"「土曜日の朝８時」"}, {"でお願い"}},
         {"えっと、クロワッサンでお願いします", "クロワッサン予約表", {"「土曜日の朝８時」", "お名前"}, {}},
         {"はい、田中です", "クロワッサン予約表", {"クロワッサンを", "「田中」"}, {"食パン"}}},
        // An answer the hours' replies use three words of (土曜日, 午前,
        // ８時) is still the reservation's time.
        {{"食パンを予約したいです", "食パン予約表", {}, {}},
         {"土曜日の午前8時でお願いします", "食パン予約表", {"「土曜日の午前８時」"}, {}}},
        // Before the time is given a change starts the other bread's steps.
        {{"メロンパンを予約したい", "メロンパン予約表", {}, {}},
         {"やっぱりクロワッサンがいいです", "クロワッサン予約表", {"クロワッサンですね", "日にち"}, {}},
         {"明日の夕方", "クロワッサン予約表", {"「明日の夕方」"}, {}}},
        // After a booking, another bread is a reservation of its own.
        {{"食パンを予約したい", "食パン予約表", {}, {}},
         {"明日の9時", "食パン予約表", {}, {}},
         {"佐藤です", "食パン予約表", {"食パンを"}, {}},
         {"クロワッサンを予約したいです", "クロワッサン予約表", {"クロワッサンですね", "日にち"}, {"佐藤"}}},
    });
}

// Calling a reservation off, or asking to change it, ends the reservation
// under way and opens none: the visitor's next words are no step of it.
TEST_F(BakeryVisitTest, AReservationCalledOffOrChangedBooksNothing)
{
    play("cancel", {
        {{"クロワッサンを予約したい", "クロワッサン予約表", {}, {}},
         {"明日の10時", "クロワッサン予約表", {}, {}},
         {"予約を取り消したいです", "予約取り消し表", {}, {"ですね。お受け取り"}},
         {"佐藤です", "自立語反射表", {}, {"承りました"}}},
        {{"食パンを予約したい", "食パン予約表", {}, {}},
         {"やっぱりキャンセルします", "予約取り消し表", {}, {}},
         {"山田です", "自立語反射表", {}, {"お受け取りは"}}},
        {{"予約したい", "予約表", {}, {}},
         {"メロンパン", "メロンパン予約表", {}, {}},
         {"予約をやめたいです", "予約取り消し表", {}, {}},
         {"明日です", "自立語反射表", {}, {"お受け取りは"}}},
        {{"予約を変更したいのですが", "予約取り消し表", {}, {"どれをご予約"}}},
        {{"予約をキャンセルしたい", "予約取り消し表", {}, {"どれをご予約"}}},
    });
}

// A step says back what the visitor gave, not the sentence around it; a
// reply that is no step (the question the desk cannot answer) still quotes
// the whole question.
TEST_F(BakeryVisitTest, AStepSaysBackWhatTheVisitorGave)
{
    play("echo", {
        {{"メロンパンを予約したい", "メロンパン予約表", {}, {}},
         {"明日の昼頃がいいです", "メロンパン予約表", {"「明日の昼頃」"}, {"いいです"}},
         {"名前は高橋です", "メロンパン予約表", {"「高橋」"}, {"名前は高橋", "です」"}}},
        {{"食パンを予約したい", "食パン予約表", {}, {}},
         {"あさって", "食パン予約表", {"「あさって」"}, {}},
         {"山本といいます", "食パン予約表", {"「山本」"}, {"いいます"}}},
        {{"好きな食べ物は何ですか", "自立語確認表", {"「好きな食べ物は何ですか」"}, {}}},
    });
}

// The desk's other questions in their visitors' words.
TEST_F(BakeryVisitTest, TheDeskAnswersItsVisitorsOtherQuestions)
{
    play("ask", {
        {{"今日は何時まで開いてますか", "営業時間表", {}, {"月"}}},
        {{"今日は何時に閉まりますか", "営業時間表", {}, {}}},
        {{"今日は何時までやっていますか", "営業時間表", {}, {}}},
        {{"今日は何時までですか", "営業時間表", {}, {}}},
        {{"アレルギーについて知りたいです", "アレルギー表", {}, {}}},
        {{"卵を使っていないパンはありますか", "アレルギー表", {}, {}}},
        {{"乳製品は入っていますか", "アレルギー表", {}, {}}},
        {{"小麦アレルギーでも食べられますか", "アレルギー表", {}, {}}},
        {{"店内で食べられますか", "イートイン表", {}, {}}},
        {{"イートインはありますか", "イートイン表", {}, {}}},
        {{"お店で食べることはできますか", "イートイン表", {}, {}}},
        {{"それではまた", "別れ表", {}, {}}},
        // A comma typed inside the phrase leaves it the leave-taking it is.
        {{"では、また", "別れ表", {}, {}}},
        {{"それでは、また", "別れ表", {}, {}}},
        {{"営業時間を教えて", "営業時間表", {}, {}}, {"じゃあまた", "別れ表", {}, {}}},
        {{"失礼します", "別れ表", {}, {}}},
        {{"またね", "別れ表", {}, {}}},
    });
}

// The conversation acts as the guide states them: abuse in the spellings
// the analyser reads as an adjective, a proper noun or a special word gets
// the act kept for it (the special word, lacking a group of its own, the
// content word's); an abusive question is still a question; a string of
// kana the dictionary can cut into short words is a remark, and only a
// word the dictionary cannot read is an unknown word.
TEST_F(BakeryVisitTest, ConversationActsFollowTheWordsAsTheAnalyserReadsThem)
{
    play("acts", {
        {{"バカ", "自立語黙り表", {}, {}}},
        {{"馬鹿野郎", "自立語黙り表", {}, {}}},
        {{"アホ", "自立語黙り表", {}, {}}},
        {{"うるさいなあ", "自立語黙り表", {}, {}}},
        {{"くそ", "自立語黙り表", {}, {}}},
        {{"役立たず", "自立語黙り表", {}, {}}},
        {{"営業時間を教えて", "営業時間表", {}, {}}, {"ボケ", "自立語黙り表", {}, {}}},
        {{"お前はバカか", "自立語確認表", {}, {}}},
        {{"ほげほげ", "自立語反射表", {}, {}}},
        {{"ヴ", "未知語表", {}, {}}},
        // カス inside a word is no abuse: the question is a question.
        {{"カスタードクリームのパンはありますか", "自立語確認表", {}, {}}},
    });
}

}  // namespace
}  // namespace quibo
