#pragma once
// The automation event log: every event of eng::EventSink as one JSON object a line, stamped
// with the simulated time ("t", seconds, 3 decimals) and the frame ("f"). Each line is flushed
// as it is written so the log is complete up to a crash.

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "eng/event_sink.h"

namespace app {

class EventLogWriter {
  public:
    // "-" writes to standard output. Null, with `error` saying why, when the file cannot be
    // opened.
    static std::unique_ptr<EventLogWriter> open(const std::string& path, std::string* error);
    ~EventLogWriter();
    EventLogWriter(const EventLogWriter&) = delete;
    EventLogWriter& operator=(const EventLogWriter&) = delete;

    // One line without its newline: {"t":1.233,"f":37,"ev":"set","key":"touchState","value":true}
    static std::string formatLine(const eng::Event& event, double seconds, uint64_t frame);

  private:
    EventLogWriter(FILE* file, bool ownsFile);
    void write(const eng::Event& event);

    FILE* file_;
    bool ownsFile_;
    bool failed_ = false;
    int subscription_ = 0;
};

}  // namespace app
