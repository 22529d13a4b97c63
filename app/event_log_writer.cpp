#include "event_log_writer.h"

#include <jansson.h>

#include <cerrno>
#include <cinttypes>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "eng/classic_numbers.h"
#include "eng/director.h"
#include "json_text.h"

namespace app {

namespace {

// Floats of the engine (volumes, fade lengths) reach the log as doubles; seven significant
// digits print them as they were written (0.8, not 0.800000011920929).
constexpr size_t kRealPrecision = 7;

json_t* jsonValue(const eng::FieldValue& value) {
    struct Visitor {
        json_t* operator()(std::nullptr_t) const { return json_null(); }
        json_t* operator()(bool b) const { return json_boolean(b); }
        json_t* operator()(int64_t i) const { return json_integer(i); }
        json_t* operator()(double d) const { return std::isfinite(d) ? json_real(d) : json_null(); }
        json_t* operator()(const std::string& s) const { return jsonText(s); }
    };
    return std::visit(Visitor{}, value);
}

}  // namespace

std::string EventLogWriter::formatLine(const eng::Event& event, double seconds, uint64_t frame) {
    json_t* object = json_object();
    json_object_set_new(object, "ev", jsonText(event.name));
    for (const eng::EventField& field : event.fields) {
        // "t", "f" and "ev" belong to the line itself; a field of the same name cannot replace
        // them.
        if (field.key == "t" || field.key == "f" || field.key == "ev")
            continue;
        std::string key = validUtf8(field.key);
        json_object_set_new(object, key.c_str(), jsonValue(field.value));
    }
    char* body = json_dumps(
        object, JSON_COMPACT | JSON_PRESERVE_ORDER | JSON_REAL_PRECISION(kRealPrecision));
    json_decref(object);

    char stamp[64];
    eng::ClassicNumbers classic;
    std::snprintf(stamp, sizeof stamp, "{\"t\":%.3f,\"f\":%" PRIu64 ",", seconds, frame);
    std::string line = stamp;
    line += body != nullptr ? body + 1 : "\"ev\":\"\"}";  // the body's own '{' is replaced
    free(body);
    return line;
}

std::unique_ptr<EventLogWriter> EventLogWriter::open(const std::string& path, std::string* error) {
    if (path == "-")
        return std::unique_ptr<EventLogWriter>(new EventLogWriter(stdout, false));
    FILE* file = std::fopen(path.c_str(), "w");
    if (file == nullptr) {
        if (error)
            *error = "cannot write the event log " + path + ": " + std::strerror(errno);
        return nullptr;
    }
    return std::unique_ptr<EventLogWriter>(new EventLogWriter(file, true));
}

EventLogWriter::EventLogWriter(FILE* file, bool ownsFile) : file_(file), ownsFile_(ownsFile) {
    subscription_ = eng::EventSink::subscribe([this](const eng::Event& event) { write(event); });
}

EventLogWriter::~EventLogWriter() {
    eng::EventSink::unsubscribe(subscription_);
    if (ownsFile_)
        std::fclose(file_);
    else
        std::fflush(file_);
}

void EventLogWriter::write(const eng::Event& event) {
    if (failed_)
        return;
    const eng::Director& director = eng::Director::instance();
    std::string line = formatLine(event, director.simulatedTime(), director.frameIndex());
    line += '\n';
    // A full disk ends the log, reported once on standard error; writing it through the engine
    // log would come straight back here.
    if (std::fwrite(line.data(), 1, line.size(), file_) != line.size() || std::fflush(file_) != 0) {
        failed_ = true;
        std::fprintf(stderr, "quillmarr: the event log stopped: %s\n", std::strerror(errno));
    }
}

}  // namespace app
