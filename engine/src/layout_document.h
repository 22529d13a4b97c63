#pragma once
// A layout file parsed into plain values: the node tree and the timeline tracks. Documents are
// immutable once parsed and shared (by path) between every node tree and timeline made from the
// same file, so loading a layout a second time only builds nodes.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "eng/math.h"

namespace eng::layout_document {

enum class NodeType { Node, Sprite, Particle, Button, Layout };

// Which properties a node description sets; the others keep the engine's defaults (and a nested
// layout's root keeps what its own file says).
enum Field : uint32_t {
    kPosition = 1u << 0,
    kAnchor = 1u << 1,
    kSize = 1u << 2,
    kScale = 1u << 3,
    kRotation = 1u << 4,
    kVisible = 1u << 5,
    kOpacity = 1u << 6,
    kCascadeOpacity = 1u << 7,
    kColor = 1u << 8,
    kCascadeColor = 1u << 9,
    kLocalZ = 1u << 10,
    kGlobalZ = 1u << 11,
    kTag = 1u << 12,
    kTextureRect = 1u << 13,
};

struct NodeDescription {
    NodeType type = NodeType::Node;
    std::string name;
    uint32_t fields = 0;
    Vec2 position;
    Vec2 anchor;
    Size size;
    Vec2 scale{1, 1};
    float rotation = 0;
    bool visible = true;
    uint8_t opacity = 255;
    bool cascadeOpacity = false;
    Color3B color;
    bool cascadeColor = false;
    int localZ = 0;
    float globalZ = 0;
    int tag = -1;
    std::string picture;  // sprite picture, button normal picture
    std::string pressedPicture;
    std::string disabledPicture;
    Rect textureRect;
    std::string file;  // particle file or nested layout file
    std::vector<NodeDescription> children;
};

enum class TrackProperty { Position, Scale, Rotation, Opacity, Visible, Color, Picture };

enum class Ease {
    Linear,
    QuadIn,
    QuadOut,
    QuadInOut,
    CubicIn,
    CubicOut,
    CubicInOut,
    SineIn,
    SineOut,
    SineInOut,
    BackIn,
    BackOut,
    BackInOut,
    BounceOut,
    ElasticOut,
};

float applyEase(Ease ease, float t);

struct Key {
    int frame = 0;
    float values[3] = {0, 0, 0};  // x,y / sx,sy / degrees / opacity / visible / r,g,b
    std::string picture;
    Ease ease = Ease::Linear;  // towards the next key
};

struct Track {
    std::string nodePath;  // child names from the timeline's node, '/'-separated; "." is itself
    TrackProperty property = TrackProperty::Position;
    std::vector<Key> keys;  // frames strictly increasing
    // False: only the animations that share frames with the keys, and a stop at a frame between
    // them, touch the node; others leave it where it is instead of holding the first or the
    // last key over their frames (a timeline shared by parts that move apart).
    bool holds = true;
};

struct Animation {
    std::string name;
    int from = 0;
    int to = 0;
};

struct Document {
    NodeDescription root;
    int duration = 0;  // last frame of the timeline
    std::vector<Animation> animations;
    std::vector<Track> tracks;
};

// Parses layout-file bytes. On failure returns null and puts into `error` what was wrong and
// where ("line 3, column 7: ..." or "node "bg/Star": "pos" wants two numbers").
std::shared_ptr<const Document> parse(std::string_view bytes, std::string& error);

// The document of a file found through the search paths, parsed once and then served from a
// cache until the file changes. On failure logs "layout: FILE: why", reports a `missing` event
// {"file", "name": ""} and returns null.
std::shared_ptr<const Document> load(std::string_view file);
// The same without a log line or `missing` event on failure, for looking ahead.
std::shared_ptr<const Document> loadQuietly(std::string_view file);

void purgeCache();

}  // namespace eng::layout_document
