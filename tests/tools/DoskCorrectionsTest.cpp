// The dictionary compiler's corrections: a class pattern may name the word
// of a function word's own context, so that one particle's connection is
// corrected and not its class's.  The sources are UTF-8; so are the texts
// here (u8 literals).
#include "tools/DoskCorrections.h"

#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>

namespace quibo {
namespace {

std::string utf8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

// The contexts of left-id.def: 0 the sentence edge.
const std::vector<std::string> CONTEXTS = {
    utf8(u8"BOS/EOS,*,*,*,*"),
    utf8(u8"助詞,副助詞,*,*,は"),
    utf8(u8"助詞,副助詞,*,*,だけ"),
    utf8(u8"判定詞,*,判定詞,ダ列基本連体形,*"),
    utf8(u8"名詞,普通名詞,*,*,*"),
};

bool readCorrections(const std::string& text, DoskCorrections& corrections, std::string& error)
{
    test::TempFolder folder;
    const std::string path = folder.path("corrections.txt");
    std::ofstream(path) << text;
    return readDoskCorrections(path, corrections, error);
}

// The lexicon rows as the word directives of `directives` correct them;
// how many rows were added, -1 when the directives or the rows are refused.
int correctRows(const std::string& directives, std::vector<std::string>& rows)
{
    DoskCorrections corrections;
    std::string error;
    int added = -1;
    EXPECT_TRUE(readCorrections(directives, corrections, error)) << error;
    EXPECT_TRUE(error.empty() && correctLexicon(corrections, ".", CONTEXTS, {}, rows, added, error)) << error;
    return added;
}

TEST(DoskCorrectionsTest, AFifthFieldCorrectsTheConnectionOfOneWordOfTheClass)
{
    DoskCorrections corrections;
    std::string error;
    ASSERT_TRUE(readCorrections(utf8(u8"# the copula's な after は and at the start\n"
                                     u8"connect 助詞,副助詞,*,*,は 判定詞,*,判定詞,ダ列基本連体形 +6000\n"
                                     u8"connect EOS 判定詞 +100\n"),
                                corrections, error))
        << error;
    const std::size_t n = CONTEXTS.size();
    std::vector<std::int16_t> matrix(n * n, 10);
    correctMatrix(corrections, CONTEXTS, matrix);
    auto cost = [&](std::size_t left, std::size_t right) { return matrix[left * n + right]; };
    EXPECT_EQ(cost(1, 3), 6010);  // は + な
    EXPECT_EQ(cost(2, 3), 10);    // だけ + な: the same class, another word
    EXPECT_EQ(cost(4, 3), 10);
    EXPECT_EQ(cost(0, 3), 110);   // four fields match a context named by five
    EXPECT_EQ(cost(1, 4), 10);
}

TEST(DoskCorrectionsTest, AFifthFieldOfAWordCostIsTheRowsBaseForm)
{
    std::vector<std::string> rows = {
        utf8(u8"すす,1,1,100,動詞,*,子音動詞ラ行,語幹,すする,すす,*"),
        utf8(u8"すす,2,2,100,名詞,普通名詞,*,*,すす,すす,*"),
        utf8(u8"す,3,3,100,形容詞,*,イ形容詞アウオ段,語幹,すい,す,*"),
    };
    ASSERT_EQ(correctRows(utf8(u8"cost すす *,*,*,*,すする +4000\ncost す 形容詞 +8000\n"), rows), 0);
    EXPECT_EQ(splitCsv(rows[0])[3], "4100");
    EXPECT_EQ(splitCsv(rows[1])[3], "100");
    EXPECT_EQ(splitCsv(rows[2])[3], "8100");
}

TEST(DoskCorrectionsTest, ALoanwordIsAlsoSpeltInHiraganaWhereThatReadsAsNoNativeWord)
{
    std::vector<std::string> rows = {
        utf8(u8"ルーター,4,4,7549,名詞,普通名詞,*,*,ルーター,ルーター,自動獲得:Wikipedia"),
        utf8(u8"ログイン,4,4,5550,名詞,サ変名詞,*,*,ログイン,ろぐいん,*"),
        utf8(u8"ナイト,4,4,7549,名詞,普通名詞,*,*,ナイト,ナイト,*"),      // ないと: the end of しないと
        utf8(u8"アサガオ,4,4,3000,名詞,普通名詞,*,*,アサガオ,あさがお,*"),  // あさがお is listed below
        utf8(u8"あさがお,4,4,3000,名詞,普通名詞,*,*,あさがお,あさがお,*"),
        utf8(u8"オススメ,4,4,12235,名詞,サ変名詞,*,*,オススメ,オススメ,自動獲得:テキスト"),  // お + すすめ
        utf8(u8"サモンナイト,4,4,7549,名詞,固有名詞,*,*,サモンナイト,サモンナイト,*"),
        utf8(u8"ヴァイオリン,4,4,4000,名詞,普通名詞,*,*,ヴァイオリン,ヴァイオリン,*"),  // ゔ has no EUC-JP code
    };
    ASSERT_EQ(correctRows(utf8(u8"hiragana-spelling 1000 名詞,普通名詞 名詞,サ変名詞\n"), rows), 2);
    ASSERT_EQ(rows.size(), 10u);
    // Read as the katakana word itself, at the extra cost.
    EXPECT_EQ(rows[8], utf8(u8"るーたー,4,4,8549,名詞,普通名詞,*,*,ルーター,ルーター,自動獲得:Wikipedia"));
    EXPECT_EQ(rows[9], utf8(u8"ろぐいん,4,4,6550,名詞,サ変名詞,*,*,ログイン,ろぐいん,*"));
    DoskCorrections corrections;
    std::string error;
    EXPECT_FALSE(readCorrections(utf8(u8"hiragana-spelling much 名詞\n"), corrections, error));
}

TEST(DoskCorrectionsTest, ANounTypedInKanaReadsAsItsWrittenFormWhereItIsLongEnough)
{
    std::vector<std::string> rows = {
        utf8(u8"しききん,4,4,11823,名詞,普通名詞,*,*,しききん,しききん,代表表記:敷金/しききん カテゴリ:人工物-金銭"),
        utf8(u8"りょうきん,4,4,11823,名詞,普通名詞,*,*,りょうきん,りょうきん,\"代表表記:料金/りょうきん ドメイン:ビジネス\""),
        utf8(u8"きかん,4,4,9677,名詞,時相名詞,*,*,きかん,きかん,代表表記:期間/きかん"),       // too short
        utf8(u8"おすすめ,4,4,5000,名詞,サ変名詞,*,*,おすすめ,おすすめ,代表表記:お勧め/おすすめ"),  // kept: お勧め holds a kanji
        utf8(u8"ごはんや,4,4,5000,名詞,普通名詞,*,*,ごはんや,ごはんや,代表表記:ご飯屋/ごはんや"),
        utf8(u8"しききん,4,4,11823,名詞,普通名詞,*,*,しききん,しききん,代表表記:敷き金/しききん"),
        utf8(u8"ありがとう,4,4,3000,感動詞,*,*,*,ありがとう,ありがとう,代表表記:有り難う/ありがとう"),  // no noun
        utf8(u8"どらいやー,4,4,3000,名詞,普通名詞,*,*,どらいやー,どらいやー,代表表記:ドライヤー/どらいやー"),
        utf8(u8"さくら,4,4,3000,名詞,普通名詞,*,*,さくら,さくら,代表表記:桜/さくら"),                  // three kana
        utf8(u8"こうしんりょう,4,4,11823,名詞,普通名詞,*,*,こうしんりょう,こうしんりょう,代表表記:香辛料/こうしんりよう"),
    };
    ASSERT_EQ(correctRows(utf8(u8"written-form 4 名詞,普通名詞 名詞,サ変名詞\n"), rows), 0);
    ASSERT_EQ(rows.size(), 10u);
    EXPECT_EQ(rows[0], utf8(u8"しききん,4,4,11823,名詞,普通名詞,*,*,敷金,しききん,代表表記:敷金/しききん カテゴリ:人工物-金銭"));
    EXPECT_EQ(rows[1], utf8(u8"りょうきん,4,4,11823,名詞,普通名詞,*,*,料金,りょうきん,\"代表表記:料金/りょうきん ドメイン:ビジネス\""));
    EXPECT_EQ(rows[2], utf8(u8"きかん,4,4,9677,名詞,時相名詞,*,*,きかん,きかん,代表表記:期間/きかん"));
    EXPECT_EQ(rows[3], utf8(u8"おすすめ,4,4,5000,名詞,サ変名詞,*,*,お勧め,おすすめ,代表表記:お勧め/おすすめ"));
    EXPECT_EQ(rows[4], utf8(u8"ごはんや,4,4,5000,名詞,普通名詞,*,*,ご飯屋,ごはんや,代表表記:ご飯屋/ごはんや"));
    EXPECT_EQ(rows[5], utf8(u8"しききん,4,4,11823,名詞,普通名詞,*,*,敷き金,しききん,代表表記:敷き金/しききん"));
    EXPECT_EQ(rows[6], utf8(u8"ありがとう,4,4,3000,感動詞,*,*,*,ありがとう,ありがとう,代表表記:有り難う/ありがとう"));
    // A written form without kanji is the loanwords' own correction's.
    EXPECT_EQ(rows[7], utf8(u8"どらいやー,4,4,3000,名詞,普通名詞,*,*,どらいやー,どらいやー,代表表記:ドライヤー/どらいやー"));
    EXPECT_EQ(rows[8], utf8(u8"さくら,4,4,3000,名詞,普通名詞,*,*,さくら,さくら,代表表記:桜/さくら"));
    // The written form's reading is another word's spelling.
    EXPECT_EQ(rows[9], utf8(u8"こうしんりょう,4,4,11823,名詞,普通名詞,*,*,こうしんりょう,こうしんりょう,代表表記:香辛料/こうしんりよう"));
}

TEST(DoskCorrectionsTest, APatternOfSixFieldsIsMalformedAndNamesItsLine)
{
    DoskCorrections corrections;
    std::string error;
    EXPECT_FALSE(readCorrections(utf8(u8"connect EOS 助詞 +1\n\nconnect 助詞,副助詞,*,*,は,x EOS +1\n"), corrections,
                                 error));
    EXPECT_NE(error.find(":3:"), std::string::npos) << error;
}

}  // namespace
}  // namespace quibo
