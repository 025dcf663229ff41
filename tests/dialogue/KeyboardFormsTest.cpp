// What a keyboard varies without changing the question gets the same reply:
// the case and width of Latin letters, blanks between words, a hyphen or a
// blank inside a Latin name, なんですか beside 何ですか, おすすめ beside
// お勧め, おいくら beside いくら, 〜ばいいか beside 〜ばいいですか, a
// loanword in hiragana beside katakana, a noun in kana beside its kanji, a
// word stretched with ー beside the plain word.  The titles of the desk
// (tests/data/keyboard_knowledge.txt) are
// written as FAQ authors write them, Latin names in full width between
// full-width blanks; it is compiled with the install tree's analyser, and
// each question is the first of a conversation of its own.
#include "tests/support/ServedTestBase.h"

#include <gtest/gtest.h>

namespace quibo {
namespace {

constexpr auto euc = &test::ServedTestBase::toEuc;

class KeyboardFormsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_base = new test::ServedTestBase(test::readFile(std::string(QUIBO_TEST_DATA) + "/keyboard_knowledge.txt"),
                                          "keyboard.pdata");
    }
    static void TearDownTestSuite()
    {
        delete s_base;
        s_base = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(s_base->ready()); }

    std::string firstReply(const char8_t* question) { return s_base->firstReply(question); }

    static inline test::ServedTestBase* s_base = nullptr;
};

TEST_F(KeyboardFormsTest, WhatAKeyboardVariesGetsTheReplyOfThePlainForm)
{
    const struct {
        const char8_t* reply;
        std::vector<const char8_t*> questions;  // the plain form first
    } groups[] = {
        {u8"自由なオペレーティングシステムです。",
         {u8"Debianとは何ですか", u8"Debianとはなんですか", u8"debianとはなんですか", u8"DEBIANとはなんでしょうか",
          u8"ｄｅｂｉａｎ　とは　なんですか"}},
        // The same name in another topic is still told apart by the rest.
        {u8"最新版は１３です。", {u8"Debianの最新版はどれですか", u8"debian の 最新版 は どれですか"}},
        // The title is written with blanks between its words.
        {u8"パッケージは apt install で入れます。",
         {u8"パッケージをインストールする方法は？", u8"パッケージ を インストール する 方法 は？"}},
        {u8"館内で無線ＬＡＮが使えます。",
         {u8"Wi-Fiは使えますか", u8"Wifiは使えますか", u8"wifiは使えますか", u8"WiFiは使えますか",
          u8"Wi Fiは使えますか", u8"ｗｉーｆｉは使えますか"}},
        {u8"季節のクッキー詰め合わせが喜ばれます。",
         {u8"お土産にお勧めのものはありますか", u8"お土産におすすめのものはありますか",
          u8"お土産にお薦めのものはありますか"}},
        {u8"書類はＰＤＦでお送りします。",
         {u8"書類をPDFで受け取れますか", u8"書類をpdfで受け取れますか", u8"書類をＰＤＦで受け取れますか"}},
        {u8"電子メールでお問い合わせいただけます。",
         {u8"e-mailで問い合わせできますか", u8"emailで問い合わせできますか", u8"E-Mailで問い合わせできますか"}},
        {u8"年会費は千円です。",
         {u8"料金はいくらですか", u8"料金はおいくらですか", u8"料金はおいくらくらいですか", u8"りょうきんはいくらですか",
          u8"料金はいくらですかー？"}},
        {u8"二階の総合窓口でお尋ねください。",
         {u8"どの窓口に行けばいいですか", u8"どの窓口に行けばいいか教えてください", u8"どの窓口に行けばいいか"}},
        // Loanwords left in hiragana, one the author's synonym in hiragana.
        {u8"電源ボタンを十秒押してください。", {u8"ルーターを再起動するには？", u8"るーたーを再起動するには？"}},
        {u8"パスワードを確かめてください。", {u8"ログインできません", u8"ろぐいんできません"}},
        {u8"説明書はサイトからダウンロードできます。", {u8"取扱説明書をなくしました", u8"とりせつをなくしました"}},
    };
    for (const auto& group : groups) {
        const std::string plain = firstReply(group.questions.front());
        EXPECT_EQ(plain, euc(group.reply)) << reinterpret_cast<const char*>(group.questions.front());
        for (const char8_t* question : group.questions)
            EXPECT_EQ(firstReply(question), plain) << reinterpret_cast<const char*>(question);
    }
}

TEST_F(KeyboardFormsTest, WordsOfOtherTopicsStillTakeTheirOwnTopic)
{
    // Folding leaves what tells topics apart: 有線ＬＡＮ is not Wi-Fi,
    // 郵送 is not PDF, 電話 is not e-mail.
    EXPECT_EQ(firstReply(u8"有線lanは使えますか"), euc(u8"各部屋に有線ＬＡＮの口があります。"));
    EXPECT_EQ(firstReply(u8"書類を郵送で受け取れますか"), euc(u8"書類の郵送は三日ほどかかります。"));
    EXPECT_EQ(firstReply(u8"電話 で 問い合わせ できますか"), euc(u8"お電話は平日の９時から受け付けます。"));
}

}  // namespace
}  // namespace quibo
