/*
 * Runs Promotion against a local HTTP server that serves a copy of the sample rules and pictures,
 * then checks what ended up in the settings keys, in the data folder and in the recorded events.
 * Most tests follow one path: write or spoil a served file, call fetch, and read the keys once all
 * transfers have been delivered. Two tests skip the network and call the completion handlers
 * directly, which fixes the order and the status of the results. Promotion, the HTTP client, the
 * settings and the server address are shared by the whole process, so the fixture sets them up
 * before a test and restores them after it.
 */
#include "promo/Promotion.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "eng/downloader.h"
#include "eng/event_sink.h"
#include "eng/file_utils.h"
#include "eng/http_client.h"
#include "engine/temp_folder.h"
#include "network_steps.h"
#include "promo/PromotionServer.h"
#include "promo_server.h"
#include "settings/SettingsKeys.h"

using net_testing::settle;
using qmtools::PromoFault;

namespace {

// The folder is found from the path the compiler recorded for this source file, so the source tree
// has to be in place when the tests run, not just when they are built.
const std::string kSample =
    (std::filesystem::path(__FILE__).parent_path() / "../../tools/promo_server/sample").string();
const std::string kRulesFolder = "tavvik_extra/universal/";
// Built from kRulesFolder while the program starts. Constants of one source file are initialised
// in the order they are written, so kRulesFolder has to stay above the names that use it.
const std::string kExitRules = kRulesFolder + "back_exit.xml";
const std::string kMainRules = kRulesFolder + "start_universal_landscape.txt";

std::string withServer(std::string text, const std::string& address) {
    // The search restarts at the front after each replacement, so the address must not itself
    // contain the placeholder, or the loop would not end.
    for (size_t at = text.find("{server}"); at != std::string::npos; at = text.find("{server}")) {
        // 8 is the length of "{server}"; the two have to change together.
        text.replace(at, 8, address);
    }
    return text;
}

class PromotionTest : public ::testing::Test {
  protected:
    // The sample is copied so that tests can rewrite or delete served files without touching the
    // source tree. The writable path is set before the settings defaults are written. The address
    // is read after start has succeeded; if it fails, the assertion leaves SetUp and gtest skips
    // the test body.
    void SetUp() override {
        std::filesystem::copy(kSample, served.path(), std::filesystem::copy_options::recursive);
        eng::FileUtils::instance().setWritablePath(data.path());
        settings::writeLaunchDefaults();
        settings::writePromotionDefaults();
        ASSERT_TRUE(server.start());
        promo::setServer(server.address());
    }
    // Runs after a failed test body as well. The folders and the server are members of the
    // fixture, so they still exist while the singletons that may refer to them are taken down.
    void TearDown() override {
        Promotion::destroyInstance();
        eng::HttpClient::destroyInstance();
        eng::Director::reset();
        eng::FileUtils::reset();
        promo::setServer(promo::kDefaultServer);
    }

    // The rules answers start the picture downloads, so one wait is not enough: settle goes on
    // stepping frames until the pictures that followed from the rules have been delivered too.
    void fetch() {
        Promotion::instance()->callForLinks();
        settle();
    }
    // Lists the rules requests in the order they were recorded since the last clear. Picture
    // transfers are recorded as "download" events and do not show up here.
    std::vector<std::string> requestedUrls() const {
        std::vector<std::string> urls;
        for (const auto& e : events.named("http"))
            urls.push_back(e.text("url"));
        return urls;
    }
    std::string url(const std::string& path) const {
        return "http://" + server.address() + "/" + path;
    }

    // The order of these members matters: the server is constructed from served.path(), and since
    // members are destroyed in reverse, the server goes before the folder it serves.
    testing_support::TempFolder served;
    testing_support::TempFolder data;
    qmtools::PromoServer server{served.path()};
    eng::EventRecorder events;
};

// The names in front of "=" differ from those in the other main rules of these tests, yet
// "useCase=3" here and "u=3" further down both store 3: it is the position between the bars that
// picks the setting.
TEST_F(PromotionTest, SampleRulesAreStoredParsedAndTheirThreePicturesDownloaded) {
    served.write(kMainRules,
                 "privacy=on|policy=off|useCase=3|load=7|show=4|apps=n1,n2,n3,n4|"
                 "thumb=http://{server}/tavvik_extra/universal/new_apps.png|adapp=net.ad|"
                 "ad=http://{server}/tavvik_extra/universal/ad.png");
    fetch();

    EXPECT_EQ(settings::rulesExitMetaResponce.read(),
              withServer(served.read(kExitRules), server.address()));
    EXPECT_EQ(settings::rulesMetaResponce.read(),
              withServer(served.read(kMainRules), server.address()));
    const auto& exit = Promotion::instance()->exitRules();
    // The outer parentheses keep the commas between the braces from being taken as separators of
    // macro arguments.
    EXPECT_EQ(exit.appIds,
              (std::array<std::string, 4>{"net.tavvik.SampleOne", "net.tavvik.SampleTwo",
                                          "net.tavvik.SampleThree", "net.tavvik.SampleFour"}));
    EXPECT_EQ(exit.pictureAddress, url(kRulesFolder + "exit_apps.png"));
    EXPECT_EQ(settings::useCase.read(), 3);
    EXPECT_EQ(settings::load.read(), 7);
    EXPECT_EQ(settings::show.read(), 4);

    // The local name is fixed and differs from the served one: exit_apps.png is stored as
    // exitImage.png. The keys are held by reference, so each read sees the value after the fetch.
    struct Picture {
        const settings::StringKey& path;
        const settings::BoolKey& complete;
        const char* file;
        const char* servedAs;
    };
    const Picture pictures[] = {
        {settings::exitImagePath, settings::downloadExitImageComplete, "exitImage.png",
         "exit_apps.png"},
        {settings::adImagePath, settings::downloadAdImageComplete, "adImage.png", "ad.png"},
        {settings::newImagePath, settings::downloadThumbImageComplete, "newImage.png",
         "new_apps.png"},
    };
    for (const Picture& p : pictures) {
        SCOPED_TRACE(p.file);
        EXPECT_EQ(p.path.read(), data / p.file);
        EXPECT_TRUE(p.complete.read());
        EXPECT_EQ(data.read(p.file), served.read(kRulesFolder + p.servedAs));
    }
    // A complete fetch leaves this flag raised. Together with the two complete flags it is what
    // keeps the next callForLinks from asking for anything.
    EXPECT_TRUE(settings::laodingImages.read());
    EXPECT_EQ(Promotion::instance()->finishedDownloads(), 3);
    EXPECT_EQ(events.named("download").size(), 3u);
}

// The exit rules are asked for while the exit picture is incomplete. The main rules are asked for
// while the ad picture is incomplete or "laodingImages" is false, so {true, true, false} still
// gives one request. The thumb picture's flag is not varied.
TEST_F(PromotionTest, GatesOfASecondCallForLinks) {
    fetch();
    ASSERT_TRUE(settings::downloadExitImageComplete.read() &&
                settings::downloadAdImageComplete.read());
    const int requestsAfterFirst = server.requestCount();
    events.clear();
    fetch();
    EXPECT_EQ(server.requestCount(), requestsAfterFirst) << "everything arrived: nothing is asked";
    EXPECT_TRUE(events.named("http").empty());

    struct Case {
        bool exitComplete, adComplete, loading;
        std::vector<std::string> requested;
    };
    const std::string exitRules = url(kExitRules), mainRules = url(kMainRules);
    const Case cases[] = {
        {false, false, true, {exitRules, mainRules}},
        {true, false, true, {mainRules}},
        {false, true, true, {exitRules}},
        {true, true, false, {mainRules}},
        {true, true, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.exitComplete << c.adComplete << c.loading);
        settings::downloadExitImageComplete.write(c.exitComplete);
        settings::downloadAdImageComplete.write(c.adComplete);
        settings::laodingImages.write(c.loading);
        events.clear();
        Promotion::instance()->callForLinks();
        // One wait and one frame deliver the rules answers, which is all the comparison of
        // addresses needs.
        eng::NetworkActivity::waitUntilIdleFor(net_testing::kHangLimit);
        eng::Director::instance().stepFrame();
        EXPECT_EQ(requestedUrls(), c.requested);
        // Pictures started by this case's answers have to finish here; otherwise they could raise
        // a complete flag after the next case has written its own values.
        settle();
    }
}

// A rules request without a 200 answer only clears "laodingImages"; what was stored stays.
TEST_F(PromotionTest, RulesWithoutAnAnswerLeaveTheStoredKeys) {
    const std::string closedPort = "127.0.0.1:" + std::to_string(net_testing::closedPort());
    // An empty server means the local one. Its port is known only at run time, so the loop fills
    // it in.
    struct Case {
        const char* what;
        PromoFault fault;
        std::string server;
    };
    const Case cases[] = {
        {"fresh start, default server", PromoFault::None, std::string(promo::kDefaultServer)},
        {"no server", PromoFault::None, closedPort},
        {"404", PromoFault::NotFound, ""},
        {"500", PromoFault::ServerError, ""},
        {"body cut short", PromoFault::Truncate, ""},
        {"stall past the 4 s timeout", PromoFault::Stall, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Values that differ from the "NULL" of a reset are stored first, so the checks can tell a
        // key that was left alone from one that was cleared.
        settings::rulesExitMetaResponce.write("earlier exit rules");
        settings::rulesMetaResponce.write("earlier main rules");
        settings::laodingImages.write(true);
        settings::useCase.write(2);
        server.setFault(c.fault);
        promo::setServer(c.server.empty() ? server.address() : c.server);
        const int requestsBefore = server.requestCount();
        events.clear();
        fetch();
        EXPECT_FALSE(settings::laodingImages.read());
        EXPECT_EQ(settings::rulesExitMetaResponce.read(), "earlier exit rules");
        EXPECT_EQ(settings::rulesMetaResponce.read(), "earlier main rules");
        EXPECT_EQ(settings::useCase.read(), 2);
        EXPECT_FALSE(settings::downloadExitImageComplete.read());
        EXPECT_EQ(settings::exitImagePath.read(), "NULL");
        EXPECT_TRUE(events.named("download").empty());
        // Both requests are recorded in each case, even where no server could be reached, so a
        // failed exit request does not hold back the main one.
        EXPECT_EQ(requestedUrls().size(), 2u);
        if (c.server == promo::kDefaultServer) {
            EXPECT_EQ(server.requestCount(), requestsBefore) << "the default sends nothing";
        }
        // A Promotion object remembers which downloads it has started and counted, so the next
        // case gets a new one.
        Promotion::destroyInstance();
    }
}

// Three failed pictures: the first error resets the exit rules, the second the main rules, the
// third changes nothing.
TEST_F(PromotionTest, PicturesThatFailFollowTheErrorRule) {
    for (PromoFault fault : {PromoFault::NotFound, PromoFault::ServerError, PromoFault::Truncate,
                             PromoFault::Oversize}) {
        SCOPED_TRACE(static_cast<int>(fault));
        // The preceding round left both rules at "NULL" and the picture paths filled in; the
        // defaults put every round on the same footing.
        settings::writePromotionDefaults();
        // Limiting the fault to ".png" lets the rules arrive intact, so the three downloads do
        // start and then fail.
        server.setFault(fault, ".png");
        fetch();
        EXPECT_EQ(Promotion::instance()->finishedDownloads(), 3);
        EXPECT_EQ(settings::rulesExitMetaResponce.read(), "NULL");
        EXPECT_EQ(settings::rulesMetaResponce.read(), "NULL");
        EXPECT_FALSE(settings::downloadExitImageComplete.read());
        EXPECT_FALSE(settings::downloadAdImageComplete.read());
        EXPECT_FALSE(settings::downloadThumbImageComplete.read());
        // The path is stored although no file came, so a path says nothing about a picture being
        // there; the complete flag does.
        EXPECT_EQ(settings::exitImagePath.read(), data / "exitImage.png");
        for (const char* file : {"exitImage.png", "adImage.png", "newImage.png"}) {
            EXPECT_FALSE(data.exists(file)) << file;
            EXPECT_FALSE(data.exists(std::string(file) + ".part")) << file;
        }
        // Without a new object the count would go on from 3 and the pictures would not be asked
        // for again, as the test of a failed picture further down shows.
        Promotion::destroyInstance();
    }
}

// A download is judged by its transfer, not by its content: an HTML page sent for a picture is
// stored under the picture's name and counts as complete. Whoever shows the picture has to cope
// with that.
TEST_F(PromotionTest, PictureThatIsNoPngStillArrivesAsAFile) {
    server.setFault(PromoFault::NotPng, ".png");
    fetch();
    EXPECT_TRUE(settings::downloadExitImageComplete.read());
    EXPECT_TRUE(settings::downloadAdImageComplete.read());
    EXPECT_TRUE(settings::downloadThumbImageComplete.read());
    EXPECT_EQ(data.read("exitImage.png").substr(0, 6), "<html>");
}

// With the exit rules file gone and "new=" empty, the ad picture is the one download. Its error is
// the first finished event, so it clears the stored exit rules, while the main rules that named
// the picture stay.
TEST_F(PromotionTest, FirstFinishedErrorResetsTheExitRulesEvenForTheAdPicture) {
    std::filesystem::remove(served / kExitRules);
    std::filesystem::remove(served / (kRulesFolder + "ad.png"));
    served.write(kMainRules, "a=on|b=on|u=1|l=2|s=3|ids=x|new=|adid=y|ad=http://{server}/" +
                                 kRulesFolder + "ad.png");
    settings::rulesExitMetaResponce.write("exit rules of an earlier fetch");
    fetch();
    EXPECT_EQ(Promotion::instance()->finishedDownloads(), 1);
    EXPECT_EQ(settings::rulesExitMetaResponce.read(), "NULL");
    EXPECT_FALSE(settings::downloadExitImageComplete.read());
    EXPECT_EQ(settings::rulesMetaResponce.read(),
              withServer(served.read(kMainRules), server.address()));
    EXPECT_FALSE(settings::downloadAdImageComplete.read());
}

// A server sending a million ids once made every write of the settings store 14 MB: a rules
// text over the bound is ignored as if it had not come, one exactly at it is taken.
TEST_F(PromotionTest, RulesTextsOverTheBoundAreIgnoredAndTheKeysKept) {
    const size_t most = Promotion::kMostRulesBytes;
    // Padded with blanks up to the bound where they change nothing: after the exit rules, in
    // the main rules' ad store id. The exit picture is any file the server has.
    auto padded = [most](const std::string& text, const std::string& end) {
        // The text and its end together must be no longer than the bound, since the subtraction is
        // unsigned. The main rules below have 40 + 4 characters, so 65536 - 44 = 65492 blanks go
        // in between.
        return text + std::string(most - text.size() - end.size(), ' ') + end;
    };
    // The address is written out instead of using the placeholder, because the server's
    // substitution would change the length and miss the bound.
    const std::string exitAtBound =
        padded("<ids>a,b,c,d</ids><img>" + url(kMainRules) + "</img>", "");
    const std::string mainAtBound = padded("a=on|b=off|u=3|l=4|s=5|ids=p|new=|adid=y", "|ad=");
    ASSERT_EQ(exitAtBound.size(), most);
    ASSERT_EQ(mainAtBound.size(), most);
    // The round over the bound has to come first: it expects "useCase" at its default of 2 and no
    // download, and the accepted round changes both.
    for (size_t extra : {size_t(1), size_t(0)}) {
        SCOPED_TRACE(extra);
        settings::rulesExitMetaResponce.write("earlier exit rules");
        settings::rulesMetaResponce.write("earlier main rules");
        settings::laodingImages.write(true);
        served.write(kExitRules, exitAtBound + std::string(extra, ','));
        served.write(kMainRules, mainAtBound + std::string(extra, ' '));
        events.clear();
        fetch();
        std::vector<std::string> logged;
        for (const eng::Event& e : events.named("log")) {
            // Searching backwards from position 0 can match only at the start, which makes this a
            // test for the prefix.
            if (e.text("text").rfind("promotion rules ignored", 0) == 0)
                logged.push_back(e.text("text"));
        }
        if (extra == 0) {
            EXPECT_TRUE(logged.empty());
            EXPECT_EQ(settings::rulesExitMetaResponce.read(), exitAtBound);
            EXPECT_EQ(settings::rulesMetaResponce.read(), mainAtBound);
            EXPECT_EQ(settings::useCase.read(), 3);
            continue;
        }
        const std::vector<std::string> expected = {
            "promotion rules ignored: " + url(kExitRules) +
                " sent 65537 bytes, more than the 65536 a rules text may hold",
            "promotion rules ignored: " + url(kMainRules) +
                " sent 65537 bytes, more than the 65536 a rules text may hold"};
        EXPECT_EQ(logged, expected);
        EXPECT_EQ(settings::rulesExitMetaResponce.read(), "earlier exit rules");
        EXPECT_EQ(settings::rulesMetaResponce.read(), "earlier main rules");
        // A text that is too long leaves the flag raised, unlike a request without a 200 answer,
        // which lowers it.
        EXPECT_TRUE(settings::laodingImages.read());
        EXPECT_EQ(settings::useCase.read(), 2);
        EXPECT_TRUE(events.named("download").empty());
        Promotion::destroyInstance();
    }
}

// "u=x" has no digits and keeps the default 2, "l= 9z" skips the blank and stops at the letter to
// give 9, and "s=" keeps the default 1. An empty picture address starts no download and leaves its
// path at "NULL".
TEST_F(PromotionTest, EmptyAddressesAndUnreadableNumbersChangeNothing) {
    served.write(kMainRules, "a=on|b=off|u=x|l= 9z|s=|ids=p,q|new=|adid=y|ad=");
    fetch();
    EXPECT_EQ(settings::useCase.read(), 2);
    EXPECT_EQ(settings::load.read(), 9);
    EXPECT_EQ(settings::show.read(), 1);
    EXPECT_EQ(settings::adImagePath.read(), "NULL");
    EXPECT_EQ(settings::newImagePath.read(), "NULL");
    ASSERT_EQ(events.named("download").size(), 1u) << "only the exit picture is asked for";
    EXPECT_TRUE(settings::downloadExitImageComplete.read());
}

// Exit rules without an img element are treated differently from an empty address in the main
// rules: the download is still asked for, fails, and as the first finished event clears the exit
// rules. The main rules here also show that fields without "=" do no harm to the fetch.
TEST_F(PromotionTest, EmptyExitPictureAddressIsRequestedAndFails) {
    served.write(kExitRules, "<ids>a,b,c,d</ids>");
    served.write(kMainRules, "a|b|c|d|e|f|new=|adid=|ad=");
    fetch();
    EXPECT_EQ(events.named("download").size(), 1u);
    EXPECT_EQ(Promotion::instance()->finishedDownloads(), 1);
    EXPECT_EQ(settings::rulesExitMetaResponce.read(), "NULL");
}

// Both calls use the same Promotion. The complete flags stay false, so each call asks for both
// rules, 2 + 2 = 4 requests, while the three pictures are downloaded once and not again.
TEST_F(PromotionTest, AFailedPictureIsNotRetriedButItsRulesAreFetchedAgain) {
    server.setFault(PromoFault::NotFound, ".png");
    fetch();
    fetch();
    EXPECT_EQ(events.named("download").size(), 3u);
    EXPECT_EQ(events.named("http").size(), 4u);
}

// The error rule tells the failed picture by the number of finished events alone: the error that
// is the first finished event resets the exit rules, the one that is the second the main rules,
// and any later one nothing, whichever pictures succeeded before it.
TEST_F(PromotionTest, TheErrorCounterPicksTheRulesByTheOrderOfFinishedEvents) {
    struct Case {
        const char* name;
        std::vector<const char*> finished;  // a batch id for a success, "error" for an error
        bool exitRulesReset, mainRulesReset, exitComplete, adComplete;
    };
    // In the last case the first error clears the exit rules, the thumb picture takes the second
    // place, and the closing error comes third, so the main rules survive although two errors
    // occurred.
    const Case cases[] = {
        {"error first", {"error"}, true, false, false, false},
        {"error second", {"exitLoader", "error"}, false, true, true, false},
        {"error second after the ad picture",
         {"promotionLoader", "error"},
         false,
         true,
         false,
         false},
        {"two errors", {"error", "error"}, true, true, false, false},
        {"error third", {"exitLoader", "promotionLoader", "error"}, false, false, true, true},
        {"error after an error and a success",
         {"error", "thumbLoader", "error"},
         true,
         false,
         false,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Promotion::destroyInstance();
        settings::rulesExitMetaResponce.write("exit rules");
        settings::rulesMetaResponce.write("main rules");
        settings::downloadExitImageComplete.write(false);
        settings::downloadAdImageComplete.write(false);
        Promotion* promotion = Promotion::instance();
        // Calling the callbacks directly fixes the order of the finished events, which real
        // transfers on several threads would not guarantee.
        for (const char* event : c.finished) {
            if (std::string(event) == "error") {
                promotion->errorCallback(eng::DownloadError{});
            } else {
                // The batch id, not the address or the file, decides which complete flag is
                // raised.
                promotion->successCallback("http://promo/picture.png", data / "picture.png", event);
            }
        }
        EXPECT_EQ(promotion->finishedDownloads(), int(c.finished.size()));
        EXPECT_EQ(settings::rulesExitMetaResponce.read(), c.exitRulesReset ? "NULL" : "exit rules");
        EXPECT_EQ(settings::rulesMetaResponce.read(), c.mainRulesReset ? "NULL" : "main rules");
        EXPECT_EQ(settings::downloadExitImageComplete.read(), c.exitComplete);
        EXPECT_EQ(settings::downloadAdImageComplete.read(), c.adComplete);
    }
}

// Either rules request that gets no answer, or one other than 200, lowers "laodingImages" and
// leaves the stored rules as they were, whatever the other request does.
TEST_F(PromotionTest, EitherRulesRequestWithoutAnAnswerLowersTheLoadingFlag) {
    struct Case {
        const char* name;
        int status;
        bool mainRules;
    };
    const Case cases[] = {{"exit rules, no answer", 0, false},
                          {"exit rules, 404", 404, false},
                          {"main rules, no answer", 0, true},
                          {"main rules, 500", 500, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        settings::laodingImages.write(true);
        settings::rulesExitMetaResponce.write("exit rules");
        settings::rulesMetaResponce.write("main rules");
        // Status 0 stands for no answer at all. The body is filled in even so, to show that it is
        // not stored when the status is anything but 200.
        eng::HttpResponse response;
        response.status = c.status;
        response.body = "not rules";
        if (c.mainRules) {
            Promotion::instance()->onHttpRequestCompleted2(nullptr, response);
        } else {
            Promotion::instance()->onHttpRequestCompleted(nullptr, response);
        }
        EXPECT_FALSE(settings::laodingImages.read());
        EXPECT_EQ(settings::rulesExitMetaResponce.read(), "exit rules");
        EXPECT_EQ(settings::rulesMetaResponce.read(), "main rules");
    }
}

}  // namespace
