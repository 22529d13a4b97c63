/*
 * Feeds literal strings to the rules parsers and the store link functions, with no server, frames
 * or settings involved. Both rules texts are cut at delimiters and read by position, so the names
 * before "=" carry no meaning. Many cases therefore fix what a short, long or malformed text
 * leaves in each slot. The store link tests cover the next step, where an id becomes a market
 * address only if it is well formed.
 */
#include "promo/RulesParser.h"

#include <gtest/gtest.h>

#include "eng/platform.h"
#include "promo/StoreLink.h"

namespace {

using rules::ExitRules;
using rules::MainRules;

TEST(RulesSplit, PiecesBeforeEachDelimiterAndTheRemainder) {
    // Three commas give three pieces, the empty one between ",," included, and the text after the
    // last comma is kept apart as the remainder.
    auto parts = rules::split("a,b,,c", ",");
    EXPECT_EQ(parts.pieces, (std::vector<std::string>{"a", "b", ""}));
    EXPECT_EQ(parts.remainder, "c");

    auto none = rules::split("abc", ",");
    EXPECT_TRUE(none.pieces.empty());
    EXPECT_EQ(none.remainder, "abc");

    auto trailing = rules::split("a,", ",");
    EXPECT_EQ(trailing.pieces, (std::vector<std::string>{"a"}));
    EXPECT_EQ(trailing.remainder, "");

    EXPECT_EQ(rules::split("x</ids>y</ids>z", "</ids>").pieces.size(), 2u);
    // Since the cut is at the last "=", an address with a query loses all but its final value, so
    // addresses in the rules must not contain that sign.
    EXPECT_EQ(rules::fieldValue("url=http://h/p?a=b"), "b") << "the text after the last \"=\"";
    EXPECT_EQ(rules::fieldValue("no-name"), "no-name");
}

TEST(RulesInteger, ReadLikeTheStandardConversionOrNotAtAll) {
    // Leading blanks and a sign are accepted and trailing text is ignored. The two int limits are
    // still read, while a number beyond them gives no value instead of being clamped.
    const std::pair<const char*, std::optional<int>> cases[] = {
        {"3", 3},
        {" 7x", 7},
        {"\t-2", -2},
        {"+5", 5},
        {"x7", std::nullopt},
        {"", std::nullopt},
        {"-", std::nullopt},
        {"99999999999", std::nullopt},
        {"2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(rules::leadingInteger(text), expected) << '"' << text << '"';
    }
}

TEST(ExitRulesParse, FourIdsAndThePictureAddress) {
    ExitRules exit;
    exit.parse("<ids>a,b,c,d</ids><img>u</img>");
    EXPECT_EQ(exit.appIds, (std::array<std::string, 4>{"a", "b", "c", "d"}));
    EXPECT_EQ(exit.pictureAddress, "u");
}

TEST(ExitRulesParse, TwoIdsLeaveTheRestOfThePreviousParse) {
    ExitRules fresh;
    fresh.parse("<ids>p,q</ids><img>v</img>");
    EXPECT_EQ(fresh.appIds[0], "p");
    // The text is split at commas first, and two ids have just one comma, so the second slot takes
    // everything after it, tags included. The picture address comes with the fourth field, which
    // does not exist here.
    EXPECT_EQ(fresh.appIds[1], "q</ids><img>v</img>");
    EXPECT_EQ(fresh.appIds[2], "");
    EXPECT_EQ(fresh.appIds[3], "");
    EXPECT_EQ(fresh.pictureAddress, "") << "no picture address out of a two-id text";

    ExitRules reused;
    reused.parse("<ids>a,b,c,d</ids><img>u</img>");
    // Parsing does not clear the object: only the first two slots are overwritten, while the later
    // ids and the picture address survive from the text before.
    reused.parse("<ids>p,q</ids><img>v</img>");
    EXPECT_EQ(reused.appIds[0], "p");
    EXPECT_EQ(reused.appIds[2], "c");
    EXPECT_EQ(reused.appIds[3], "d");
    EXPECT_EQ(reused.pictureAddress, "u");
}

TEST(ExitRulesParse, AnyTextParsesWithoutSurprises) {
    for (const char* text : {"", ",,,,,,,,,,,,", "</img></ids><ids><img>", "<ids>"}) {
        ExitRules exit;
        exit.parse(text);
        EXPECT_EQ(exit.pictureAddress.find("</img>"), std::string::npos) << text;
    }
    ExitRules many;
    many.parse("<ids>a,b,c,d</ids><img>u</img>,5,6,7,8,9,10,11");
    // Split at commas, "d</ids><img>u</img>" is the fourth field and "9" the ninth, at index 8; 10
    // and 11 find no slot.
    EXPECT_EQ(many.fields[8], "9")
        << "the ninth slot holds the ninth field, the surplus is dropped";
    EXPECT_EQ(many.pictureAddress, "u");
}

// Starts from a new object each time, so no field can be left over from an earlier text.
MainRules parsedMain(const std::string& text) {
    MainRules main;
    main.parse(text);
    return main;
}

TEST(MainRulesParse, AllNineFields) {
    auto main = parsedMain("p=on|q=off|u=3|l=9|s=2|ids=a,b,c,d|new=N|adid=X|ad=A");
    EXPECT_TRUE(main.firstSwitch);
    EXPECT_FALSE(main.secondSwitch);
    EXPECT_EQ(main.useCase, 3);
    EXPECT_EQ(main.load, 9);
    EXPECT_EQ(main.show, 2);
    EXPECT_EQ(main.newAppIds, (std::array<std::string, 4>{"a", "b", "c", "d"}));
    EXPECT_EQ(main.newAppsPictureAddress, "N");
    EXPECT_EQ(main.adStoreId, "X");
    EXPECT_EQ(main.adPictureAddress, "A");
}

TEST(MainRulesParse, SwitchesAreByteExact) {
    EXPECT_TRUE(parsedMain("a=on|b=on").secondSwitch);
    EXPECT_FALSE(parsedMain("a=On|b=ON").firstSwitch);
    EXPECT_FALSE(parsedMain("a=On|b=ON").secondSwitch);
    // The blank after "on" is enough to make the switch false: values are compared without
    // trimming.
    EXPECT_FALSE(parsedMain("a=on |b=off").firstSwitch);
}

TEST(MainRulesParse, IntegersWithoutLeadingDigitsAreNone) {
    auto main = parsedMain("a|b|u= 7x|l=x5|s=");
    EXPECT_EQ(main.useCase, 7);
    EXPECT_EQ(main.load, std::nullopt);
    EXPECT_EQ(main.show, std::nullopt);
}

TEST(MainRulesParse, FifthNewAppIdStaysWithTheFourth) {
    auto main = parsedMain("a|b|c|d|e|ids=a,b,c,d,e|f|g|h");
    // There are four slots, so the last one takes the rest uncut. The resulting "d,e" is among the
    // ids that the store link test below expects to be refused.
    EXPECT_EQ(main.newAppIds, (std::array<std::string, 4>{"a", "b", "c", "d,e"}));
    EXPECT_EQ(parsedMain("a|b|c|d|e|ids=a,b|f|g|h").newAppIds[1], "b");
}

TEST(MainRulesParse, MoreThanNineFieldsKeepTheFirstNine) {
    auto main = parsedMain("a|b|c|d|e|f|new=N|adid=X|ad=A|extra=E|more=M");
    EXPECT_EQ(main.adPictureAddress, "A");
    EXPECT_EQ(main.fields[8], "ad=A");
}

TEST(StoreLink, OnlyWellFormedApplicationIdsGetALink) {
    for (const char* id : {"net.tavvik.Quillmarr", "com.example_app.v2", "a", "A1.b_2"}) {
        EXPECT_TRUE(store::isValidAppId(id)) << id;
        EXPECT_EQ(store::detailsLink(id), "market://details?id=" + std::string(id));
    }
    // One character over the limit and otherwise valid, so length alone is the reason for refusal.
    const std::string tooLong(store::kMaxAppIdLength + 1, 'a');
    for (const std::string& id :
         {std::string(""), std::string("com.x&referrer=evil"), std::string("com x"),
          std::string("../../etc"), std::string("com..x"), std::string(".com"), std::string("com."),
          std::string("com.x\n"), std::string("intent://x"), tooLong, std::string("d,e"),
          std::string("b</ids><img>u</img>")}) {
        EXPECT_FALSE(store::isValidAppId(id)) << id;
        EXPECT_EQ(store::detailsLink(id), std::nullopt) << id;
    }
}

TEST(StoreLink, OpeningAnInvalidIdOpensNothing) {
    // The list of opened addresses is shared by the whole process, so it is cleared before the
    // test and again after it.
    eng::clearOpenedURLs();
    EXPECT_TRUE(store::openDetails("net.tavvik.SampleOne"));
    EXPECT_FALSE(store::openDetails("x\"; rm -rf ~"));
    // Comparing the whole list shows both that the valid id was opened once and that the refused
    // one added nothing.
    EXPECT_EQ(eng::openedURLs(),
              std::vector<std::string>{"market://details?id=net.tavvik.SampleOne"});
    eng::clearOpenedURLs();
}

}  // namespace
