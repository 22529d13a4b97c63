#pragma once
// What the self-playing demo tells the person who started it, on the console: a line as it
// reaches each screen worth naming, and at its end where its output is. The game's own
// diagnostic lines are not repeated here; they stay in the event log (and on standard error
// with --verbose).

#include <cstdio>
#include <string>

namespace app {

struct DemoOutput {
    std::string shotsFolder;  // "" : no shots were asked for
    std::string galleryFolder;
    std::string dataFolder;
    std::string eventsPath;  // "" : no event log
    bool scratch = false;    // the gallery and data folder were made for this run
};

class DemoProgress {
  public:
    // Reports on `console` from now until it is destroyed.
    DemoProgress(std::FILE* console, DemoOutput output, int plays);
    ~DemoProgress();
    DemoProgress(const DemoProgress&) = delete;
    DemoProgress& operator=(const DemoProgress&) = delete;

    void shotWritten() { ++shots_; }
    // The closing summary, once the run has ended with `status`.
    void finish(int status);

  private:
    void onScreen(const std::string& screen, double seconds);
    void say(const std::string& line);

    std::FILE* console_;
    DemoOutput output_;
    int plays_;
    int play_ = 0;
    int subscription_ = 0;
    int shots_ = 0;
    int photosBefore_ = 0;
};

}  // namespace app
