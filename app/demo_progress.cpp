/*
 * Tells the course of a demo run on the console. The constructor counts the photos already in the
 * gallery, prints the opening line and subscribes to the event sink; from then on every "screen"
 * event goes to onScreen, which turns screens it knows into a line stamped with simulated time.
 * finish counts the gallery again and lists where the output lies. The subscription captures
 * `this`, so the destructor has to end it.
 */
#include "demo_progress.h"

#include <array>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "eng/director.h"
#include "eng/event_sink.h"
#include "scenes/GamePlaySceneSettings.h"

namespace app {

namespace {

namespace fs = std::filesystem;

// Relies on Party being the last id. The names below are indexed by id, so a new scene needs its
// name at the same position; one name too few compiles and leaves an empty string at the end.
constexpr int kSceneCount = int(GamePlaySceneId::Party) + 1;

// The scenes as a player calls them, in chain order.
constexpr std::array<std::string_view, kSceneCount> kSceneNames = {
    "classroom", "item magazine", "first class", "hair styling", "spa",
    "make-up",   "tailor shop",   "shoe making", "jewellery",    "party",
};

// Fractions are cut off and minutes run on past the hour: 125.9 gives " 2:05" and 3700 gives
// "61:40".
std::string clock(double seconds) {
    const int whole = int(seconds);
    char text[16];
    std::snprintf(text, sizeof text, "%2d:%02d", whole / 60, whole % 60);
    return text;
}

// The photos "savePhoto" has stored: the gallery's "Quillmarr_NNNN.png" files.
int photosIn(const std::string& folder) {
    std::error_code error;
    int count = 0;
    // The error_code forms do not throw for a folder that cannot be read: a missing one counts as
    // 0, and an error midway ends the loop with the count so far.
    for (fs::directory_iterator entry(folder, error), end; !error && entry != end;
         entry.increment(error)) {
        const std::string name = entry->path().filename().string();
        if (name.starts_with("Quillmarr_") && name.ends_with(".png"))
            ++count;
    }
    return count;
}

}  // namespace

DemoProgress::DemoProgress(std::FILE* console, DemoOutput output, int plays)
    : console_(console), output_(std::move(output)), plays_(plays) {
    // Has to be read before the run saves anything, as finish subtracts it: 3 files before and 5
    // after are reported as 2 saved.
    photosBefore_ = photosIn(output_.galleryFolder);
    say("quillmarr: the demo plays the whole game by itself: the " + std::to_string(kSceneCount) +
        " scenes, then the photo screen" +
        (plays_ > 1 ? ", " + std::to_string(plays_) + " times over" : std::string()) +
        " (game time on the left)");
    subscription_ = eng::EventSink::subscribe([this](const eng::Event& event) {
        if (event.name != "screen")
            return;
        onScreen(event.text("name"), eng::Director::instance().simulatedTime());
    });
}

DemoProgress::~DemoProgress() {
    eng::EventSink::unsubscribe(subscription_);
}

void DemoProgress::onScreen(const std::string& screen, double seconds) {
    if (screen == "MainMenu") {
        // Counts arrivals at the main menu, which come once more than there are plays. With two
        // plays the lines end in "play 1", "play 2" and "again"; with one play the first has no
        // suffix.
        ++play_;
        say(clock(seconds) + "  main menu" +
            (play_ > plays_ ? " again"
             : plays_ > 1   ? ", play " + std::to_string(play_)
                            : ""));
        return;
    }
    if (screen == "GamePlaySceneSnapShot") {
        say(clock(seconds) + "  photo screen");
        return;
    }
    // A screen whose class name matches no scene prints nothing.
    for (int scene = 0; scene < kSceneCount; ++scene) {
        if (gamePlaySceneSettings(GamePlaySceneId(scene)).className == screen) {
            say(clock(seconds) + "  scene " + std::to_string(scene + 1) + " of " +
                std::to_string(kSceneCount) + ": " + std::string(kSceneNames[size_t(scene)]));
            return;
        }
    }
}

void DemoProgress::finish(int status) {
    say(status == 0 ? "quillmarr: the demo is over"
                    : "quillmarr: the demo stopped (status " + std::to_string(status) + ")");
    auto item = [this](std::string_view what, const std::string& where) {
        std::string line = "  " + std::string(what);
        // Pads to a common column. The longest label, "contact sheet:", takes 16 characters with
        // its indent, so one space remains; a label over 17 would be cut.
        line.resize(17, ' ');
        say(line + where);
    };
    if (!output_.shotsFolder.empty()) {
        item("shots:", output_.shotsFolder + " (" + std::to_string(shots_) + " pictures)");
        item("contact sheet:", (fs::path(output_.shotsFolder) / "contact-sheet.png").string());
    }
    const int photos = photosIn(output_.galleryFolder) - photosBefore_;
    item("photos:", output_.galleryFolder + " (" + std::to_string(photos) + " saved)");
    item("data folder:", output_.dataFolder + (output_.scratch ? " (made for this run)" : ""));
    item("event log:", output_.eventsPath.empty() ? "none (--events FILE writes it, the game's "
                                                    "diagnostic lines included)"
                                                  : output_.eventsPath);
}

void DemoProgress::say(const std::string& line) {
    // Flushed line by line, so progress shows as it happens even when the output is buffered.
    std::fputs((line + "\n").c_str(), console_);
    std::fflush(console_);
}

}  // namespace app
