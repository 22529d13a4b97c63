/*
 * Turns the text of one layout source into two matching results: a JSON tree to be written out,
 * and a light tree of nodes, track paths and picture uses for later checks. compileLayout splits
 * the text into lines and a Compiler walks them once, top to bottom, using indentation to find
 * each node's parent. Mistakes go to Diagnostics and the walk carries on, so one run can report
 * several. checkTrackPaths comes afterwards, over the whole list of layouts, because a track path
 * may lead into a nested layout compiled from another source.
 */
#include "layout_compiler.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace assetgen {
namespace {

// A line starting with one of these words opens a node, and also ends the key lines of a track
// above it.
const std::set<std::string> kNodeKinds = {"node", "sprite", "particle", "button", "layout"};
// Words accepted after a key. They go into the JSON unchanged, and another word in that place is
// an error.
const std::set<std::string> kEases = {
    "linear",    "in",      "out",      "inout",      "quadIn",    "quadOut",
    "quadInOut", "cubicIn", "cubicOut", "cubicInOut", "sineIn",    "sineOut",
    "sineInOut", "backIn",  "backOut",  "backInOut",  "bounceOut", "elasticOut"};
// Source property of a track → property name in the layout file.
const std::map<std::string, std::string> kTrackProperties = {
    {"pos", "position"},    {"scale", "scale"}, {"rot", "rotation"}, {"opacity", "opacity"},
    {"visible", "visible"}, {"color", "color"}, {"pic", "picture"}};
// The same five folders that useGeneratedAssets adds as search paths. A new search path has to be
// added here too, or bare names in it will not be found by findLayout.
const std::vector<std::string> kSearchFolders = {"Armatures", "misc", "scenes", "sounds",
                                                 "starsPop"};

// Returns a new reference. The callers pass it to json_object_set_new or json_array_append_new,
// which take it over.
json_t* pair(float a, float b) {
    return json_pack("[ff]", double(a), double(b));
}

// Red sits in the top byte and the lowest byte, alpha, is dropped: 0xff800040 gives [255, 128, 0].
json_t* colorArray(uint32_t rgba) {
    return json_pack("[iii]", int(rgba >> 24), int((rgba >> 16) & 0xff), int((rgba >> 8) & 0xff));
}

// The length test also keeps size() - 4 from wrapping on short words, and refuses a bare ".png".
// The match is case-sensitive.
bool isPictureName(const std::string& token) {
    return token.size() > 4 && token.compare(token.size() - 4, 4, ".png") == 0;
}

// Good for one run: lastFrame_ is not reset between runs, and run() overwrites the layout's json
// pointer without releasing it. The layout and diagnostics are held by reference and must outlive
// it.
class Compiler {
  public:
    Compiler(CompiledLayout& layout, Diagnostics& diagnostics)
        : layout_(layout), diagnostics_(diagnostics) {
        // "scenes/MainMenu.csb" gives the folder "scenes". A name without a slash, or under a
        // folder outside the search list, leaves folder_ empty.
        size_t slash = layout.outputName.find('/');
        std::string first = slash == std::string::npos ? "" : layout.outputName.substr(0, slash);
        if (std::find(kSearchFolders.begin(), kSearchFolders.end(), first) !=
            kSearchFolders.end()) {
            folder_ = first;
        }
    }

    void run(const std::vector<SourceLine>& lines) {
        json_t* root = json_object();
        // Without a slash, rfind gives npos and adding 1 wraps to 0, so the whole name is kept.
        // The stem then ends at the first dot: "scenes/MainMenu.csb" becomes "MainMenu".
        std::string stem = layout_.outputName.substr(layout_.outputName.rfind('/') + 1);
        stem = stem.substr(0, stem.find('.'));
        layout_.root.name = stem;
        layout_.root.type = "node";
        json_object_set_new(root, "type", json_string("node"));
        json_object_set_new(root, "name", json_string(stem.c_str()));
        json_object_set_new(root, "size", pair(960, 640));
        json_object_set_new(root, "cascadeOpacity", json_true());
        json_t* rootChildren = json_array();
        // The root object now owns the array. The plain pointer stays usable for appending because
        // root lives until it is packed into the result.
        json_object_set_new(root, "children", rootChildren);

        json_t* animations = json_array();
        json_t* tracks = json_array();
        // Stands for "no duration line". It never reaches the output, since the larger of this and
        // lastFrame_ is used and lastFrame_ is at least 0.
        int explicitDuration = -1;

        // Open node lines: indentation → (json children array, compiled node).
        struct Open {
            // Both pointers are borrowed: the array belongs to the JSON tree, the node to the
            // compiled tree.
            int indent;
            json_t* children;
            CompiledNode* node;
        };
        // The root's indent of -1 is below that of a line at column 0, so the popping loop below
        // stops here and the stack keeps a parent for top-level nodes.
        std::vector<Open> open = {{-1, rootChildren, &layout_.root}};
        // Non-null only while the lines being read may still add keys to the latest track.
        json_t* lastTrackKeys = nullptr;
        std::string lastTrackProperty;

        for (const SourceLine& line : lines) {
            // Set before anything is parsed, because error() and usePicture() read the line number
            // from here.
            line_ = line.number;
            const std::string& head = line.tokens[0];
            // An indented line under a track carries more keys for it, unless it starts with a
            // node kind. If the track line itself was rejected, the pointer is null and its
            // indented lines are reported as misplaced statements.
            if (lastTrackKeys && line.indent > 0 && !kNodeKinds.count(head)) {
                parseKeys(line.tokens, 0, lastTrackProperty, lastTrackKeys);
                continue;
            }
            lastTrackKeys = nullptr;
            if (kNodeKinds.count(head)) {
                // Closes siblings and deeper nodes. With nodes open at indents 0, 2 and 4, a line
                // at 2 pops the 4 and the 2 and becomes a child of the node at 0.
                while (open.back().indent >= line.indent)
                    open.pop_back();
                auto node = std::make_unique<CompiledNode>();
                json_t* json = parseNode(line.tokens, *node);
                // Nothing is pushed for a nameless node, so lines indented under it attach to the
                // node that would have been its parent.
                if (json == nullptr)
                    continue;
                // The array takes over the reference, yet json may still be filled in below
                // because it is the same object.
                json_array_append_new(open.back().children, json);
                json_t* children = json_array();
                json_object_set_new(json, "children", children);
                // Taken before the move. The node itself stays at its heap address, so the pointer
                // survives both the move and later growth of the parent's child list.
                CompiledNode* raw = node.get();
                open.back().node->children.push_back(std::move(node));
                open.push_back({line.indent, children, raw});
                continue;
            }
            // Nodes and track keys are handled above, so what remains must be a top-level
            // statement.
            if (line.indent != 0) {
                error("'" + head + "' belongs at the start of a line");
                continue;
            }
            if (head == "root") {
                // The null node tells parseProperties that this is the layout's root, which has no
                // entry of its own to name a file for.
                parseProperties(line.tokens, 1, root, "node", nullptr);
            } else if (head == "anim") {
                parseAnimation(line.tokens, animations);
            } else if (head == "track") {
                lastTrackKeys = parseTrack(line.tokens, tracks, lastTrackProperty);
            } else if (head == "duration") {
                if (line.tokens.size() != 2 || !parseInteger(line.tokens[1], explicitDuration) ||
                    explicitDuration < 0) {
                    error("duration wants one whole number of frames");
                }
            } else {
                error("unknown statement '" + head + "'");
            }
        }

        // An explicit duration can lengthen the timeline but not cut it: "duration 60" with a key
        // at frame 90 gives 90, while with a last key at 30 it gives 60.
        int duration = std::max(explicitDuration, lastFrame_);
        // The "o" format hands over the references to animations and tracks, and the pack below
        // does the same for root and timeline, so none is released here. The layout ends up owning
        // the whole tree.
        json_t* timeline = json_pack("{s:i, s:o, s:o}", "duration", duration, "animations",
                                     animations, "tracks", tracks);
        layout_.json = json_pack("{s:s, s:i, s:o, s:o}", "format", "quillmarr-layout", "version", 1,
                                 "root", root, "timeline", timeline);
    }

  private:
    void error(const std::string& message) { diagnostics_.error(layout_.source, line_, message); }

    // Keeps one entry per picture name. The first use fixes the folder and the source line; the
    // first use with a known width fixes the size. A track key that notes "a.png" as 0 x 0 is
    // filled in by a later 64 x 32 sprite, and a 100 x 100 sprite after that changes nothing.
    void usePicture(const std::string& name, int width, int height) {
        for (PictureUse& use : layout_.pictures) {
            if (use.name != name)
                continue;
            if (use.width == 0 && width > 0) {
                use.width = width;
                use.height = height;
            }
            return;
        }
        layout_.pictures.push_back(
            {name, width, height, folder_, layout_.source + ":" + std::to_string(line_)});
    }

    // Returns a new reference, or null only when the name is missing. Other mistakes are reported
    // but still yield the node, so that its children keep their place in the tree.
    json_t* parseNode(const std::vector<std::string>& tokens, CompiledNode& node) {
        // The '=' test catches a forgotten name, as in "sprite pic=a.png", where a property would
        // otherwise be taken for the name.
        if (tokens.size() < 2 || tokens[1].find('=') != std::string::npos) {
            error("a " + tokens[0] + " line needs a name after the kind");
            return nullptr;
        }
        node.type = tokens[0];
        node.name = tokens[1];
        // Track paths are split at slashes, so checkTrackPaths could not reach a node with one in
        // its name.
        if (node.name.find('/') != std::string::npos) {
            error("node name '" + node.name + "' must not contain '/'");
        }
        json_t* json = json_object();
        json_object_set_new(json, "type", json_string(node.type.c_str()));
        json_object_set_new(json, "name", json_string(node.name.c_str()));
        // Set before the properties are read, so that a "nocascade" flag can replace it.
        if (node.type != "layout")
            json_object_set_new(json, "cascadeOpacity", json_true());
        parseProperties(tokens, 2, json, node.type, &node);

        // Sprites and buttons need a picture, particles and layouts a file, and plain nodes
        // nothing.
        const char* required = node.type == "sprite" || node.type == "button" ? "picture"
                               : node.type == "node"                          ? nullptr
                                                                              : "file";
        if (required && !json_object_get(json, required)) {
            error(node.type + " '" + node.name + "' needs a " + required);
        }
        if (node.type == "layout") {
            // Kept in the compiled tree so that findChild can step from this node into the other
            // layout.
            if (const char* file = json_string_value(json_object_get(json, "file"))) {
                node.nestedFile = file;
            }
        }
        // Has to follow parseProperties: picture names and sizes may come in either order on the
        // line.
        if (node.type == "sprite" || node.type == "button")
            notePictures(json);
        return json;
    }

    // Records the pictures a sprite or button names, giving the same size to a button's normal,
    // pressed and disabled pictures.
    void notePictures(json_t* json) {
        int width = 0, height = 0;
        // A sprite's rect takes precedence over its size, and with neither the pictures are noted
        // as 0 x 0.
        json_t* size = json_object_get(json, "rect");
        if (!size)
            size = json_object_get(json, "size");
        if (size) {
            // Width and height are the last two numbers in both forms: [10, 20, 64, 32] as a rect
            // and [64, 32] as a size both give 64 x 32.
            size_t last = json_array_size(size) - 1;
            width = int(std::lround(json_number_value(json_array_get(size, last - 1))));
            height = int(std::lround(json_number_value(json_array_get(size, last))));
        }
        for (const char* key : {"picture", "pressed", "disabled"}) {
            if (const char* name = json_string_value(json_object_get(json, key))) {
                usePicture(name, width, height);
            }
        }
    }

    // Reads "key=value" tokens, "@x,y" and flags from tokens[first...] into `json`.
    void parseProperties(const std::vector<std::string>& tokens, size_t first, json_t* json,
                         const std::string& type, CompiledNode* node) {
        // A later token replaces an earlier one for the same key. A bad value is reported and
        // skipped, leaving what was set before it.
        for (size_t i = first; i < tokens.size(); ++i) {
            const std::string& token = tokens[i];
            std::string key, value;
            float v[4];
            // Shorthand for a position: "@10,20" is read as "pos=10,20".
            if (token[0] == '@') {
                key = "pos";
                value = token.substr(1);
            } else if (!splitKeyValue(token, key, value)) {
                if (token == "hidden") {
                    json_object_set_new(json, "visible", json_false());
                } else if (token == "visible") {
                    json_object_set_new(json, "visible", json_true());
                } else if (token == "cascade") {
                    json_object_set_new(json, "cascadeOpacity", json_true());
                } else if (token == "nocascade") {
                    json_object_set_new(json, "cascadeOpacity", json_false());
                } else if (token == "cascadecolor") {
                    json_object_set_new(json, "cascadeColor", json_true());
                } else if (node && token.find('.') != std::string::npos && type != "node") {
                    // A bare word with a dot names the node's main file, so "sprite hero a.png"
                    // means the same as "sprite hero pic=a.png".
                    const char* slot = type == "sprite" || type == "button" ? "picture" : "file";
                    json_object_set_new(json, slot, json_string(token.c_str()));
                } else {
                    error("unknown flag '" + token + "'");
                }
                continue;
            }
            if (key == "pos" || key == "anchor" || key == "size") {
                if (!parseNumbers(value, 2, v)) {
                    error(key + " wants x,y");
                    continue;
                }
                json_object_set_new(json, key.c_str(), pair(v[0], v[1]));
            } else if (key == "scale") {
                // One number serves both axes, so "scale=2" is stored as [2, 2]. Two numbers are
                // tried only when that fails.
                if (parseNumbers(value, 1, v)) {
                    v[1] = v[0];
                } else if (!parseNumbers(value, 2, v)) {
                    error("scale wants s or sx,sy");
                    continue;
                }
                json_object_set_new(json, "scale", pair(v[0], v[1]));
            } else if (key == "rot" || key == "gz") {
                if (!parseNumber(value, v[0])) {
                    error(key + " wants a number");
                    continue;
                }
                json_object_set_new(json, key.c_str(), json_real(v[0]));
            } else if (key == "opacity" || key == "z" || key == "tag") {
                int n = 0;
                // Only opacity has a range; z and tag may be negative.
                if (!parseInteger(value, n) || (key == "opacity" && (n < 0 || n > 255))) {
                    error(key + (key == "opacity" ? " wants 0..255" : " wants a whole number"));
                    continue;
                }
                json_object_set_new(json, key.c_str(), json_integer(n));
            } else if (key == "color") {
                uint32_t rgba = 0;
                if (!parseColor(value, rgba)) {
                    error("color wants #rrggbb");
                    continue;
                }
                json_object_set_new(json, "color", colorArray(rgba));
            } else if (key == "rect" && type == "sprite") {
                if (!parseNumbers(value, 4, v)) {
                    error("rect wants x,y,w,h");
                    continue;
                }
                json_object_set_new(json, "rect", json_pack("[ffff]", v[0], v[1], v[2], v[3]));
            } else if ((key == "pic" && (type == "sprite" || type == "button")) ||
                       ((key == "pressed" || key == "disabled") && type == "button")) {
                if (!isPictureName(value)) {
                    error(key + " wants a .png picture name");
                    continue;
                }
                // Only "pic" is renamed for the output; "pressed" and "disabled" keep their source
                // names, which notePictures looks up.
                json_object_set_new(json, key == "pic" ? "picture" : key.c_str(),
                                    json_string(value.c_str()));
            } else if (key == "file" && (type == "particle" || type == "layout")) {
                json_object_set_new(json, "file", json_string(value.c_str()));
            } else {
                error("unknown property '" + key + "' for a " + type);
            }
        }
    }

    // Adds a named frame range to the list. FROM may equal TO, which makes a range of a single
    // frame.
    void parseAnimation(const std::vector<std::string>& tokens, json_t* animations) {
        int from = 0, to = 0;
        if (tokens.size() != 4 || !parseInteger(tokens[2], from) || !parseInteger(tokens[3], to) ||
            from < 0 || to < from) {
            error("anim wants: anim NAME FROM TO (frames, FROM <= TO)");
            return;
        }
        // The JSON array itself is the record of names seen so far. On a repeat the first
        // definition stays.
        for (size_t i = 0; i < json_array_size(animations); ++i) {
            if (tokens[1] ==
                json_string_value(json_object_get(json_array_get(animations, i), "name"))) {
                error("animation '" + tokens[1] + "' is defined twice");
                return;
            }
        }
        // The end of a range counts towards the duration even when no track has a key that late.
        lastFrame_ = std::max(lastFrame_, to);
        json_array_append_new(animations, json_pack("{s:s, s:i, s:i}", "name", tokens[1].c_str(),
                                                    "from", from, "to", to));
    }

    // Returns the track's key array so that run() can add keys from the lines that follow. The
    // pointer is borrowed from tracks. Null means the line was rejected, and property is then left
    // as it was.
    json_t* parseTrack(const std::vector<std::string>& tokens, json_t* tracks,
                       std::string& property) {
        if (tokens.size() < 3 || !kTrackProperties.count(tokens[2])) {
            error(
                "track wants: track NODE-PATH pos|scale|rot|opacity|visible|color|pic [nohold] "
                "KEYS...");
            return nullptr;
        }
        property = tokens[2];
        json_t* keys = json_array();
        // The track takes over the key array, which can still be appended to through the keys
        // pointer.
        json_t* track = json_pack("{s:s, s:s, s:o}", "node", tokens[1].c_str(), "property",
                                  kTrackProperties.at(property).c_str(), "keys", keys);
        size_t firstKey = 3;
        // The flag is recognised only directly after the property. Further on it would be read as
        // an ease and refused.
        if (tokens.size() > firstKey && tokens[firstKey] == "nohold") {
            json_object_set_new(track, "hold", json_false());
            ++firstKey;
        }
        json_array_append_new(tracks, track);
        // The path cannot be checked yet: its node may stand further down or in a layout not
        // compiled so far. The line is kept for the error that checkTrackPaths may raise.
        layout_.tracks.push_back({tokens[1], line_});
        parseKeys(tokens, firstKey, property, keys);
        return keys;
    }

    // Keys are FRAME:VALUE tokens; a word after a key is the ease towards the next key.
    void parseKeys(const std::vector<std::string>& tokens, size_t first,
                   const std::string& property, json_t* keys) {
        // In "0:0,0 sineOut 30:100,0" the ease is stored on the key at frame 0 and shapes the way
        // to frame 30.
        for (size_t i = first; i < tokens.size(); ++i) {
            const std::string& token = tokens[i];
            size_t colon = token.find(':');
            if (colon == std::string::npos) {
                // On an empty array the index wraps to the largest size_t, for which
                // json_array_get returns null, so an ease without a key is caught below. Looking
                // in the array rather than at the previous token lets an ease open a continuation
                // line.
                json_t* last = json_array_get(keys, json_array_size(keys) - 1);
                if (!kEases.count(token)) {
                    error("unknown ease '" + token + "'");
                } else if (!last) {
                    error("ease '" + token + "' before any key");
                } else {
                    json_object_set_new(last, "ease", json_string(token.c_str()));
                }
                continue;
            }
            int frame = 0;
            if (!parseInteger(std::string_view(token).substr(0, colon), frame) || frame < 0) {
                error("key '" + token + "' wants FRAME:VALUE");
                continue;
            }
            size_t count = json_array_size(keys);
            // Frames must rise strictly, across continuation lines too: after a key at 30, both 30
            // and 20 are refused.
            if (count > 0 && json_integer_value(json_object_get(json_array_get(keys, count - 1),
                                                                "frame")) >= frame) {
                error("key frames of a track must increase (" + token + ")");
                continue;
            }
            // Parsed before lastFrame_ is raised, so a key with a bad value does not lengthen the
            // timeline.
            json_t* value = parseValue(property, token.substr(colon + 1));
            if (!value)
                continue;
            lastFrame_ = std::max(lastFrame_, frame);
            json_array_append_new(keys, json_pack("{s:i, s:o}", "frame", frame, "value", value));
        }
    }

    // Returns a new reference, or null after reporting. Each branch returns only on a good value,
    // so a failed one falls through to the shared error at the end.
    json_t* parseValue(const std::string& property, const std::string& text) {
        float v[2];
        if (property == "pos") {
            if (parseNumbers(text, 2, v))
                return pair(v[0], v[1]);
        } else if (property == "scale") {
            if (parseNumbers(text, 1, v))
                return pair(v[0], v[0]);
            if (parseNumbers(text, 2, v))
                return pair(v[0], v[1]);
        } else if (property == "rot") {
            if (parseNumber(text, v[0]))
                return json_real(v[0]);
        } else if (property == "opacity") {
            int n = 0;
            if (parseInteger(text, n) && n >= 0 && n <= 255)
                return json_integer(n);
        } else if (property == "visible") {
            if (text == "1" || text == "show" || text == "on")
                return json_true();
            if (text == "0" || text == "hide" || text == "off")
                return json_false();
        } else if (property == "color") {
            uint32_t rgba = 0;
            if (parseColor(text, rgba))
                return colorArray(rgba);
        } else if (property == "pic") {
            if (isPictureName(text)) {
                // A key gives no size, so zeros are passed and a sprite or button using the same
                // picture can supply it.
                usePicture(text, 0, 0);
                return json_string(text.c_str());
            }
        }
        error("bad " + property + " value '" + text + "'");
        return nullptr;
    }

    CompiledLayout& layout_;
    Diagnostics& diagnostics_;
    // Search folder of the output file, copied into each picture use; empty when there is none.
    std::string folder_;
    int line_ = 0;
    // Highest frame reached by an accepted key or animation end, and so the shortest duration the
    // timeline can have.
    int lastFrame_ = 0;
};

// Accepts the full output name or a name relative to a search folder: "MainMenu.csb" finds
// "scenes/MainMenu.csb". If several layouts match, the first in the list wins, whatever the order
// of the folders. The pointer is valid only while the list stays unchanged.
const CompiledLayout* findLayout(const std::vector<CompiledLayout>& layouts,
                                 const std::string& file) {
    for (const CompiledLayout& layout : layouts) {
        if (layout.outputName == file)
            return &layout;
        for (const std::string& folder : kSearchFolders) {
            if (layout.outputName == folder + "/" + file)
                return &layout;
        }
    }
    return nullptr;
}

// Takes one step of a track path. For a nested layout, the children of that layout's root are
// searched first, so a path goes from the layout node straight to them without naming the root.
// The node's own children come second, and null means neither has the name.
const CompiledNode* findChild(const CompiledNode& node, const std::string& name,
                              const std::vector<CompiledLayout>& layouts) {
    if (node.type == "layout") {
        if (const CompiledLayout* nested = findLayout(layouts, node.nestedFile)) {
            for (const auto& child : nested->root.children) {
                if (child->name == name)
                    return child.get();
            }
        }
    }
    for (const auto& child : node.children) {
        if (child->name == name)
            return child.get();
    }
    return nullptr;
}

}  // namespace

CompiledLayout::CompiledLayout(CompiledLayout&& other) noexcept
    : source(std::move(other.source)),
      outputName(std::move(other.outputName)),
      json(other.json),
      root(std::move(other.root)),
      tracks(std::move(other.tracks)),
      pictures(std::move(other.pictures)) {
    // Leaves one owner for the JSON; otherwise both destructors would release the same reference.
    other.json = nullptr;
}

CompiledLayout::~CompiledLayout() {
    if (json)
        json_decref(json);
}

// Returns a layout even when errors were reported, so the caller has to look at the diagnostics
// before using it.
CompiledLayout compileLayout(const std::string& sourcePath, const std::string& outputName,
                             const std::string& text, Diagnostics& diagnostics) {
    CompiledLayout layout;
    layout.source = sourcePath;
    layout.outputName = outputName;
    Compiler(layout, diagnostics).run(splitSourceLines(text, sourcePath, diagnostics));
    return layout;
}

// Call this once all layouts are compiled, since a nested layout absent from the list is reported
// as having no source.
void checkTrackPaths(const std::vector<CompiledLayout>& layouts, Diagnostics& diagnostics) {
    for (const CompiledLayout& layout : layouts) {
        for (const TrackUse& track : layout.tracks) {
            // A path of "." is accepted without a lookup.
            if (track.path == ".")
                continue;
            const CompiledNode* at = &layout.root;
            size_t start = 0;
            // For "a/b" the pieces start at 0 and 2, and the next start, 4, is past the size of 3
            // and ends the loop. With <=, a trailing slash as in "a/" still yields an empty last
            // name to look up.
            while (at && start <= track.path.size()) {
                size_t slash = track.path.find('/', start);
                if (slash == std::string::npos)
                    slash = track.path.size();
                at = findChild(*at, track.path.substr(start, slash - start), layouts);
                start = slash + 1;
            }
            if (!at) {
                diagnostics.error(layout.source, track.line,
                                  "track node '" + track.path + "' is not in this layout");
            }
        }
        // Walks this layout's own nodes with an explicit stack. It does not enter nested layouts,
        // as each one in the list gets its own turn in the outer loop.
        for (const auto& check : layout.root.children) {
            std::vector<const CompiledNode*> stack = {check.get()};
            while (!stack.empty()) {
                const CompiledNode* node = stack.back();
                stack.pop_back();
                if (node->type == "layout" && !findLayout(layouts, node->nestedFile)) {
                    diagnostics.error(layout.source, 0,
                                      "nested layout '" + node->nestedFile + "' has no source");
                }
                for (const auto& child : node->children)
                    stack.push_back(child.get());
            }
        }
    }
}

}  // namespace assetgen
