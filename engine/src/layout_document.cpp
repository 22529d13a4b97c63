/*
 * Reads layout files from JSON into Document values, checks them strictly on the way, and keeps
 * the results in a cache. Both load functions go through loadReporting, which resolves the path,
 * tries the cache, and otherwise reads the bytes and calls parse. Inside parse the small typed
 * readers throw on the first bad value, and the message names the node, track or frame at fault. A
 * document is therefore either complete or not returned at all. The easing curves for timeline
 * keys are computed here too.
 */
#include "layout_document.h"

#include <jansson.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <unordered_map>

#include "eng/event_sink.h"
#include "eng/file_utils.h"
#include "eng/log.h"

namespace eng::layout_document {
namespace {

// Parse faults travel as exceptions inside this file only; parse() turns them into `error`.
struct ParseFault {
    std::string message;
};

// An empty `where` leaves out the prefix, which suits faults of the file as a whole, such as a
// wrong version.
[[noreturn]] void fail(const std::string& where, const std::string& what) {
    throw ParseFault{where.empty() ? what : where + ": " + what};
}

// Owns the root value of a parsed file and releases it on each way out of parse, faults included.
// The json_t pointers handed around below are borrowed from that root and must not be released or
// outlive it.
struct JsonRef {
    json_t* json;
    ~JsonRef() { json_decref(json); }
};

// No layout needs more than this; larger values (1e300) would not even fit a float.
constexpr double kLargestNumber = 1e7;

// The comparison is written as a negated <= so that NaN, which fails every comparison, is refused
// as well. An absent value arrives as null, is no number, and ends in the same fault.
float number(json_t* value, const std::string& where, const char* key) {
    if (!json_is_number(value) || !(std::fabs(json_number_value(value)) <= kLargestNumber))
        fail(where, std::string("\"") + key + "\" wants a number within ±10000000");
    return float(json_number_value(value));
}

// Demands exactly `count` elements, so "pos" with three numbers is refused rather than cut short.
// The caller's `out` must have room for `count` floats.
void numbers(json_t* object, const char* key, size_t count, float* out, const std::string& where) {
    json_t* array = json_object_get(object, key);
    if (!json_is_array(array) || json_array_size(array) != count) {
        fail(where, std::string("\"") + key + "\" wants " + std::to_string(count) + " numbers");
    }
    for (size_t i = 0; i < count; ++i)
        out[i] = number(json_array_get(array, i), where, key);
}

// Only a missing key can be optional; a present value of another type fails either way. An empty
// text passes even when required, so callers that need content test for it themselves.
std::string text(json_t* object, const char* key, const std::string& where, bool required) {
    json_t* value = json_object_get(object, key);
    if (!value && !required)
        return {};
    if (!json_is_string(value))
        fail(where, std::string("\"") + key + "\" wants a text");
    return json_string_value(value);
}

bool flag(json_t* value, const std::string& where, const char* key) {
    if (!json_is_boolean(value))
        fail(where, std::string("\"") + key + "\" wants true or false");
    return json_is_true(value);
}

// The range is tested on the wide JSON integer before the cast, so a huge value is refused instead
// of wrapping into range. A number written with a fraction part, such as 255.0, is a real to
// jansson and is refused too.
int integer(json_t* value, const std::string& where, const char* key, int low, int high) {
    if (!json_is_integer(value) || json_integer_value(value) < low ||
        json_integer_value(value) > high) {
        fail(where, std::string("\"") + key + "\" wants a whole number in " + std::to_string(low) +
                        ".." + std::to_string(high));
    }
    return int(json_integer_value(value));
}

Color3B color(json_t* value, const std::string& where, const char* key) {
    if (!json_is_array(value) || json_array_size(value) != 3) {
        fail(where, std::string("\"") + key + "\" wants [r, g, b]");
    }
    // The 0..255 range given to integer() is what makes the narrowing to a byte lossless.
    uint8_t c[3];
    for (size_t i = 0; i < 3; ++i)
        c[i] = uint8_t(integer(json_array_get(value, i), where, key, 0, 255));
    return {c[0], c[1], c[2]};
}

const std::map<std::string, NodeType, std::less<>> kNodeTypes = {{"node", NodeType::Node},
                                                                 {"sprite", NodeType::Sprite},
                                                                 {"particle", NodeType::Particle},
                                                                 {"button", NodeType::Button},
                                                                 {"layout", NodeType::Layout}};

// The root has depth 0, so depth 64 is still accepted and 65 fails. This bounds the recursion here
// and, through it, the recursion over one file's nodes when they are built.
constexpr int kMaxDepth = 64;

// Fills a default-constructed description. The name is read before the other properties because
// the path used in later messages is made from it: a child "Star" under a root "bg" reports as
// "bg/Star".
void parseNode(json_t* json, const std::string& parentPath, NodeDescription& node, int depth) {
    if (!json_is_object(json))
        fail("node under \"" + parentPath + "\"", "not an object");
    if (depth > kMaxDepth)
        fail("node under \"" + parentPath + "\"", "nested too deeply");
    json_t* name = json_object_get(json, "name");
    if (!json_is_string(name))
        fail("node under \"" + parentPath + "\"", "\"name\" wants a text");
    node.name = json_string_value(name);
    const std::string path = parentPath.empty() ? node.name : parentPath + "/" + node.name;
    const std::string where = "node \"" + path + "\"";
    auto type = kNodeTypes.find(text(json, "type", where, true));
    if (type == kNodeTypes.end())
        fail(where, "unknown \"type\"");
    node.type = type->second;

    // Sprites and their kin default to a centred anchor, plain nodes to the bottom-left corner.
    node.anchor = node.type == NodeType::Node || node.type == NodeType::Layout ? Vec2{0, 0}
                                                                               : Vec2{0.5f, 0.5f};
    const char* key = nullptr;
    void* iter = json_object_iter(json);
    // Walks the keys that are written instead of asking for the known ones, so a misspelled
    // property becomes a fault, and a bit in `fields` is set only for a property the file really
    // has.
    for (; iter; iter = json_object_iter_next(json, iter)) {
        key = json_object_iter_key(iter);
        json_t* value = json_object_iter_value(iter);
        std::string k = key;
        // Sized for "rect", the longest list read into it.
        float v[4];
        // Type and name have been read above; the children wait until this node has passed its own
        // checks.
        if (k == "type" || k == "name" || k == "children")
            continue;
        if (k == "pos") {
            numbers(json, key, 2, v, where);
            node.position = {v[0], v[1]};
            node.fields |= kPosition;
        } else if (k == "anchor") {
            numbers(json, key, 2, v, where);
            node.anchor = {v[0], v[1]};
            node.fields |= kAnchor;
        } else if (k == "size") {
            numbers(json, key, 2, v, where);
            node.size = {v[0], v[1]};
            node.fields |= kSize;
        } else if (k == "scale") {
            numbers(json, key, 2, v, where);
            node.scale = {v[0], v[1]};
            node.fields |= kScale;
        } else if (k == "rot") {
            node.rotation = number(value, where, key);
            node.fields |= kRotation;
        } else if (k == "visible") {
            node.visible = flag(value, where, key);
            node.fields |= kVisible;
        } else if (k == "opacity") {
            node.opacity = uint8_t(integer(value, where, key, 0, 255));
            node.fields |= kOpacity;
        } else if (k == "cascadeOpacity") {
            node.cascadeOpacity = flag(value, where, key);
            node.fields |= kCascadeOpacity;
        } else if (k == "color") {
            node.color = color(value, where, key);
            node.fields |= kColor;
        } else if (k == "cascadeColor") {
            node.cascadeColor = flag(value, where, key);
            node.fields |= kCascadeColor;
        } else if (k == "z") {
            node.localZ = integer(value, where, key, -1000000, 1000000);
            node.fields |= kLocalZ;
        } else if (k == "gz") {
            node.globalZ = number(value, where, key);
            node.fields |= kGlobalZ;
        } else if (k == "tag") {
            node.tag = integer(value, where, key, -1, 1 << 30);
            node.fields |= kTag;
        } else if (k == "rect") {
            numbers(json, key, 4, v, where);
            node.textureRect = Rect(v[0], v[1], v[2], v[3]);
            node.fields |= kTextureRect;
        } else if (k == "picture") {
            // The picture and file names have no bit in `fields`; an empty string stands for one
            // that was not given.
            node.picture = text(json, key, where, true);
        } else if (k == "pressed") {
            node.pressedPicture = text(json, key, where, true);
        } else if (k == "disabled") {
            node.disabledPicture = text(json, key, where, true);
        } else if (k == "file") {
            node.file = text(json, key, where, true);
        } else {
            fail(where, "unknown property \"" + k + "\"");
        }
    }
    // Checks what a type cannot do without, not what it has no use for: a "picture" on a plain
    // node passes. The pressed and disabled pictures of a button may be left out.
    bool wantsPicture = node.type == NodeType::Sprite || node.type == NodeType::Button;
    bool wantsFile = node.type == NodeType::Particle || node.type == NodeType::Layout;
    if (wantsPicture && node.picture.empty())
        fail(where, "needs a \"picture\"");
    if (wantsFile && node.file.empty())
        fail(where, "needs a \"file\"");

    json_t* children = json_object_get(json, "children");
    if (!children)
        return;
    if (!json_is_array(children))
        fail(where, "\"children\" wants a list");
    // Sized once before the recursion, so the reference each call gets to its element stays valid
    // while that child is filled.
    node.children.resize(json_array_size(children));
    for (size_t i = 0; i < node.children.size(); ++i) {
        parseNode(json_array_get(children, i), path, node.children[i], depth + 1);
    }
}

const std::map<std::string, TrackProperty, std::less<>> kTrackProperties = {
    {"position", TrackProperty::Position}, {"scale", TrackProperty::Scale},
    {"rotation", TrackProperty::Rotation}, {"opacity", TrackProperty::Opacity},
    {"visible", TrackProperty::Visible},   {"color", TrackProperty::Color},
    {"picture", TrackProperty::Picture}};

// "in", "out" and "inout" are short names for the quadratic curves. The transparent comparator
// lets parseKey look up a C string without building a std::string.
const std::map<std::string, Ease, std::less<>> kEases = {
    {"linear", Ease::Linear},       {"in", Ease::QuadIn},
    {"out", Ease::QuadOut},         {"inout", Ease::QuadInOut},
    {"quadIn", Ease::QuadIn},       {"quadOut", Ease::QuadOut},
    {"quadInOut", Ease::QuadInOut}, {"cubicIn", Ease::CubicIn},
    {"cubicOut", Ease::CubicOut},   {"cubicInOut", Ease::CubicInOut},
    {"sineIn", Ease::SineIn},       {"sineOut", Ease::SineOut},
    {"sineInOut", Ease::SineInOut}, {"backIn", Ease::BackIn},
    {"backOut", Ease::BackOut},     {"backInOut", Ease::BackInOut},
    {"bounceOut", Ease::BounceOut}, {"elasticOut", Ease::ElasticOut}};

// Reads one key in the form its property dictates. The frame comes first so that later messages
// can name it.
void parseKey(json_t* json, TrackProperty property, const std::string& where, Key& key) {
    if (!json_is_object(json))
        fail(where, "a key is not an object");
    key.frame = integer(json_object_get(json, "frame"), where, "frame", 0, 1 << 24);
    const std::string at = where + " frame " + std::to_string(key.frame);
    // May be null when the key has no value; the reader in each branch refuses that, so no
    // separate test is needed.
    json_t* value = json_object_get(json, "value");
    switch (property) {
        case TrackProperty::Position:
        case TrackProperty::Scale:
            numbers(json, "value", 2, key.values, at);
            break;
        case TrackProperty::Rotation:
            key.values[0] = number(value, at, "value");
            break;
        case TrackProperty::Opacity:
            // Kept on the 0..255 scale of the file, as the colour channels below are, not scaled
            // to 0..1.
            key.values[0] = float(integer(value, at, "value", 0, 255));
            break;
        case TrackProperty::Visible:
            key.values[0] = flag(value, at, "value") ? 1.0f : 0.0f;
            break;
        case TrackProperty::Color: {
            Color3B c = color(value, at, "value");
            key.values[0] = c.r;
            key.values[1] = c.g;
            key.values[2] = c.b;
            break;
        }
        case TrackProperty::Picture:
            key.picture = text(json, "value", at, true);
            break;
    }
    if (json_t* ease = json_object_get(json, "ease")) {
        // An ease that is not a text takes the same way out as an unknown name. Without an "ease"
        // the key stays linear.
        auto found = json_is_string(ease) ? kEases.find(json_string_value(ease)) : kEases.end();
        if (found == kEases.end())
            fail(at, "unknown \"ease\"");
        key.ease = found->second;
    }
}

// A file without a timeline is valid and leaves the duration at 0 with no animations or tracks.
void parseTimeline(json_t* json, Document& document) {
    if (!json)
        return;
    if (!json_is_object(json))
        fail("timeline", "not an object");
    // Required once there is a timeline, and read before the animations because it is the upper
    // limit for their frames.
    document.duration =
        integer(json_object_get(json, "duration"), "timeline", "duration", 0, 1 << 24);
    json_t* animations = json_object_get(json, "animations");
    if (animations && !json_is_array(animations))
        fail("timeline", "\"animations\" wants a list");
    // An absent list is null here, and jansson gives null a size of 0, so the loop simply does not
    // run.
    for (size_t i = 0; i < json_array_size(animations); ++i) {
        json_t* entry = json_array_get(animations, i);
        if (!json_is_object(entry))
            fail("timeline", "an animation is not an object");
        Animation animation;
        animation.name = text(entry, "name", "timeline animation", true);
        const std::string where = "animation \"" + animation.name + "\"";
        animation.from =
            integer(json_object_get(entry, "from"), where, "from", 0, document.duration);
        // The lower limit is the start just read, which keeps 0 <= from <= to <= duration. With a
        // duration of 60 and a start of 20, "to" may be 20 to 60, and 20 makes an animation of a
        // single frame.
        animation.to =
            integer(json_object_get(entry, "to"), where, "to", animation.from, document.duration);
        document.animations.push_back(std::move(animation));
    }
    json_t* tracks = json_object_get(json, "tracks");
    if (tracks && !json_is_array(tracks))
        fail("timeline", "\"tracks\" wants a list");
    for (size_t i = 0; i < json_array_size(tracks); ++i) {
        json_t* entry = json_array_get(tracks, i);
        if (!json_is_object(entry))
            fail("timeline", "a track is not an object");
        Track track;
        track.nodePath = text(entry, "node", "timeline track", true);
        std::string where = "track \"" + track.nodePath + "\"";
        auto property = kTrackProperties.find(text(entry, "property", where, true));
        if (property == kTrackProperties.end())
            fail(where, "unknown \"property\"");
        track.property = property->second;
        where += " " + property->first;
        json_t* hold = json_object_get(entry, "hold");
        if (hold && !json_is_boolean(hold))
            fail(where, "\"hold\" wants true or false");
        // Only a written false clears it: an absent "hold" is null, which is not false, and so
        // gives true. The test above keeps a 0 or a text from counting as true.
        track.holds = !json_is_false(hold);
        json_t* keys = json_object_get(entry, "keys");
        // An empty list is refused, so a parsed track has at least one key.
        if (!json_is_array(keys) || json_array_size(keys) == 0)
            fail(where, "\"keys\" wants a list of keys");
        track.keys.resize(json_array_size(keys));
        for (size_t k = 0; k < track.keys.size(); ++k) {
            parseKey(json_array_get(keys, k), track.property, where, track.keys[k]);
            // Equal frames fail as well as falling ones: 0, 10, 10 stops at the third key.
            // Neighbouring keys are therefore at least one frame apart.
            if (k > 0 && track.keys[k].frame <= track.keys[k - 1].frame) {
                fail(where, "key frames must increase");
            }
        }
        document.tracks.push_back(std::move(track));
    }
}

// What the file looked like when it was parsed, beside the result. A change in either the time
// stamp or the size makes the entry stale.
struct CacheEntry {
    std::filesystem::file_time_type stamp;
    uintmax_t size = 0;
    std::shared_ptr<const Document> document;
};

// A local static is built on first use, so the map is ready even for a load that runs during
// static initialization.
std::unordered_map<std::string, CacheEntry>& cache() {
    static std::unordered_map<std::string, CacheEntry> entries;
    return entries;
}

void reportFailure(std::string_view file, const std::string& why) {
    logf("layout: %.*s: %s", int(file.size()), file.data(), why.c_str());
    EventSink::emit("missing", {{"file", file}, {"name", ""}});
}

}  // namespace

// Maps linear progress t, meant to run from 0 to 1, to eased progress that starts at 0 and ends at
// 1, up to float rounding. The back and elastic curves leave that range on the way, so users of
// the result must cope with values below 0 or above 1.
float applyEase(Ease ease, float t) {
    constexpr float kPi = 3.14159265f;
    constexpr float kBack = 1.70158f;
    // Four parabolas of the same width factor, each shifted to its own centre and raised to its
    // own low point. The comma shifts x first and then evaluates: t = 0.5 falls in the second
    // piece, x becomes about -0.045, and the result is about 0.766.
    auto bounceOut = [](float x) {
        if (x < 1 / 2.75f)
            return 7.5625f * x * x;
        if (x < 2 / 2.75f)
            return x -= 1.5f / 2.75f, 7.5625f * x * x + 0.75f;
        if (x < 2.5f / 2.75f)
            return x -= 2.25f / 2.75f, 7.5625f * x * x + 0.9375f;
        return x -= 2.625f / 2.75f, 7.5625f * x * x + 0.984375f;
    };
    switch (ease) {
        case Ease::Linear:
            return t;
        case Ease::QuadIn:
            return t * t;
        case Ease::QuadOut:
            return t * (2 - t);
        case Ease::QuadInOut:
            // The two halves mirror each other and meet at 0.5: t = 0.25 gives 0.125 and t = 0.75
            // gives 0.875.
            return t < 0.5f ? 2 * t * t : 1 - 2 * (1 - t) * (1 - t);
        case Ease::CubicIn:
            return t * t * t;
        case Ease::CubicOut:
            return 1 - (1 - t) * (1 - t) * (1 - t);
        case Ease::CubicInOut:
            return t < 0.5f ? 4 * t * t * t : 1 - 4 * (1 - t) * (1 - t) * (1 - t);
        case Ease::SineIn:
            return 1 - std::cos(t * kPi / 2);
        case Ease::SineOut:
            return std::sin(t * kPi / 2);
        case Ease::SineInOut:
            return 0.5f * (1 - std::cos(t * kPi));
        case Ease::BackIn:
            // Pulls back before it moves forward: t = 0.5 gives about -0.088. BackOut is its
            // mirror image and overshoots to about 1.088 at the same point.
            return t * t * ((kBack + 1) * t - kBack);
        case Ease::BackOut: {
            float u = t - 1;
            return u * u * ((kBack + 1) * u + kBack) + 1;
        }
        case Ease::BackInOut: {
            // A larger overshoot than the one-way curves use, since each half is drawn at half
            // height. Both formulas give 0.5 at t = 0.5, so the halves join without a jump.
            constexpr float s = kBack * 1.525f;
            if (t < 0.5f)
                return 2 * t * t * ((s + 1) * 2 * t - s);
            float u = 2 * t - 2;
            return 0.5f * (u * u * ((s + 1) * u + s) + 2);
        }
        case Ease::BounceOut:
            return bounceOut(t);
        case Ease::ElasticOut:
            // Pins the ends. At t = 1 the formula alone would give about 1.0005, because the
            // decaying wave has not quite reached zero.
            if (t <= 0 || t >= 1)
                return t;
            return std::pow(2.0f, -10 * t) * std::sin((t - 0.075f) * 2 * kPi / 0.3f) + 1;
    }
    // Reached only by a value outside the enumeration, which is treated as linear.
    return t;
}

std::shared_ptr<const Document> parse(std::string_view bytes, std::string& error) {
    json_error_t jsonError;
    // Takes the length along with the pointer, so the bytes need no terminating zero. It stands
    // outside the try block so that the tree is still alive while a fault is handled.
    JsonRef root{json_loadb(bytes.data(), bytes.size(), 0, &jsonError)};
    if (!root.json) {
        error = "line " + std::to_string(jsonError.line) + ", column " +
                std::to_string(jsonError.column) + ": " + jsonError.text;
        return nullptr;
    }
    try {
        if (!json_is_object(root.json))
            fail("", "not a layout file (no top-level object)");
        json_t* format = json_object_get(root.json, "format");
        if (!json_is_string(format) ||
            std::string_view(json_string_value(format)) != "quillmarr-layout") {
            fail("", "not a layout file (\"format\" is not \"quillmarr-layout\")");
        }
        // Two different messages come from here: 0 or a text fails the range inside integer(),
        // while 2 is in range and reports an unsupported version.
        if (integer(json_object_get(root.json, "version"), "", "version", 1, 1000) != 1) {
            fail("", "layout file version not supported");
        }
        auto document = std::make_shared<Document>();
        json_t* tree = json_object_get(root.json, "root");
        if (!tree)
            fail("", "no \"root\" node");
        parseNode(tree, "", document->root, 0);
        parseTimeline(json_object_get(root.json, "timeline"), *document);
        return document;
    } catch (const ParseFault& fault) {
        // Only parse faults are turned into a message; other exceptions, such as a failed
        // allocation, go on to the caller. The half-filled document is freed as the fault leaves
        // the block.
        error = fault.message;
        return nullptr;
    }
}

namespace {

std::shared_ptr<const Document> loadReporting(std::string_view file, bool report) {
    // Hides the function of the same name so that the quiet mode is decided in one place; the
    // qualified call inside reaches the real one.
    const auto reportFailure = [&](std::string_view name, const std::string& why) {
        if (report)
            layout_document::reportFailure(name, why);
    };
    // The resolved path is the cache key, so different spellings that resolve to the same path
    // share one entry.
    const std::string path = FileUtils::instance().fullPathForFilename(file);
    if (path.empty()) {
        reportFailure(file, "no such file on the search paths");
        return nullptr;
    }
    std::error_code ec;
    // Taken before the bytes are read. If the file is changed in between, the entry carries the
    // older stamp and the next load parses again. The error_code forms report failure through `ec`
    // instead of throwing.
    auto stamp = std::filesystem::last_write_time(path, ec);
    uintmax_t size = std::filesystem::file_size(path, ec);
    auto cached = cache().find(path);
    if (!ec && cached != cache().end() && cached->second.stamp == stamp &&
        cached->second.size == size) {
        return cached->second.document;
    }
    std::vector<uint8_t> bytes = FileUtils::instance().readBytes(file);
    if (bytes.empty()) {
        reportFailure(file, "empty or unreadable");
        return nullptr;
    }
    std::string error;
    auto document =
        parse(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), error);
    // A failure is not cached, so the next load tries again. This is what lets a quiet attempt be
    // followed by one that reports the same fault.
    if (!document) {
        reportFailure(file, error);
        return nullptr;
    }
    // Without a usable stamp and size the document is returned uncached. Replacing an entry does
    // not disturb holders of the old document, who share its ownership.
    if (!ec)
        cache()[path] = {stamp, size, document};
    return document;
}

}  // namespace

std::shared_ptr<const Document> load(std::string_view file) {
    return loadReporting(file, true);
}

std::shared_ptr<const Document> loadQuietly(std::string_view file) {
    return loadReporting(file, false);
}

// Drops only the cache's own references; a document still in use lives until its last holder lets
// go.
void purgeCache() {
    cache().clear();
}

}  // namespace eng::layout_document
