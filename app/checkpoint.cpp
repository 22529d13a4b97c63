/*
 * Describes the visible part of a node tree as lists of event fields, and either emits the lists
 * or hashes them. Both public functions walk the tree through forEachVisible, which has nodeFields
 * describe each node it reaches, so a digest covers the same fields in the same order as the
 * emitted lines. A field added, dropped or reordered in nodeFields therefore changes recorded
 * checkpoints and digests alike.
 */
#include "checkpoint.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string_view>
#include <vector>

#include "eng/event_sink.h"
#include "eng/file_utils.h"
#include "eng/menu.h"
#include "eng/node.h"
#include "eng/particle_system.h"
#include "eng/progress_timer.h"
#include "eng/sprite.h"
#include "eng/texture.h"
#include "eng/ui_button.h"
#include "node_path.h"
#include "node_tree_dump.h"

namespace app {

namespace {

// Halves round away from zero: 2.25 becomes 2.3. A value such as -0.04 rounds to negative zero,
// which compares equal to 0.0 and is replaced by the plain one.
double tenth(float value) {
    const double rounded = std::round(double{value} * 10.0) / 10.0;
    return rounded == 0.0 ? 0.0 : rounded;  // no "-0.0"
}

std::string tenthText(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", tenth(value));
    return text;
}

// A rectangle as one string keeps the line short and its numbers printed the same everywhere.
std::string boxText(const eng::Rect& box) {
    std::string text = tenthText(box.origin.x);
    for (float value : {box.origin.y, box.size.width, box.size.height}) {
        text += ' ';
        text += tenthText(value);
    }
    return text;
}

// A node's element of its path: its name, else "#tag", else its class in brackets.
std::string pathElement(const eng::Node* node) {
    // Siblings can share an element, for example two unnamed, untagged nodes of one class, so a
    // path does not have to be unique.
    if (!node->name().empty())
        return node->name();
    // Appended rather than added to a literal, which GCC 12 takes for an overlapping copy
    // (-Wrestrict).
    if (node->tag() != eng::kInvalidTag) {
        std::string element = "#";
        element += std::to_string(node->tag());
        return element;
    }
    std::string element = "(";
    element += nodeTypeName(node);
    element += ')';
    return element;
}

// A picture of the writable folder (downloaded or captured) is named from that folder, so that a
// checkpoint and the view's digest are the same wherever the folder lies.
std::string pictureText(const std::string& name) {
    const std::string& writable = eng::FileUtils::instance().writablePath();
    // Every string starts with the empty string, so without the first test an unset folder would
    // put the "<data>/" prefix on all names. With the folder "/tmp/q/", "/tmp/q/a.png" becomes
    // "<data>/a.png".
    if (writable.empty() || !name.starts_with(writable))
        return name;
    std::string text = "<data>/";
    text += std::string_view(name).substr(writable.size());
    return text;
}

std::string colourText(eng::Color3B colour) {
    // The hash sign, six digits and the terminating null fill the eight bytes exactly.
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", colour.r, colour.g, colour.b);
    return text;
}

// Path, type, box and opacity are given for every node. The state fields further down appear just
// when they differ from the usual: an enabled button has no "enabled" field and a white node no
// "color". A missing field thus means the ordinary state.
std::vector<eng::EventField> nodeFields(const eng::Node* node, const std::string& path) {
    std::vector<eng::EventField> fields;
    fields.emplace_back("path", path);
    fields.emplace_back("type", nodeTypeName(node));
    if (auto* sprite = dynamic_cast<const eng::Sprite*>(node)) {
        fields.emplace_back("texture", pictureText(sprite->pictureName()));
        // A part of the picture (a cell of a sheet) is told by its rectangle.
        const eng::Rect rect = sprite->textureRect();
        const eng::Texture* texture = sprite->texture();
        // A rectangle that starts at the origin and has the texture's full pixel size is the whole
        // picture and is left out.
        if (texture != nullptr && (rect.origin.x != 0 || rect.origin.y != 0 ||
                                   rect.size.width != float(texture->pixelsWide()) ||
                                   rect.size.height != float(texture->pixelsHigh()))) {
            fields.emplace_back("rect", boxText(rect));
        }
        if (sprite->isFlippedX() || sprite->isFlippedY())
            fields.emplace_back("flip", std::string(sprite->isFlippedX() ? "x" : "") +
                                            (sprite->isFlippedY() ? "y" : ""));
    }
    fields.emplace_back("box", boxText(worldBox(node)));
    fields.emplace_back("opacity", int{node->displayedOpacity()});
    const eng::Color3B colour = node->displayedColor();
    if (!(colour == eng::Color3B::white()))
        fields.emplace_back("color", colourText(colour));
    if (auto* item = dynamic_cast<const eng::MenuItem*>(node); item && !item->isEnabled())
        fields.emplace_back("enabled", false);
    if (auto* button = dynamic_cast<const eng::UiButton*>(node)) {
        if (!button->isEnabled())
            fields.emplace_back("enabled", false);
        if (!button->isTouchEnabled())
            fields.emplace_back("touch", false);
    }
    if (auto* bar = dynamic_cast<const eng::ProgressTimer*>(node))
        fields.emplace_back("percent", tenthText(bar->percentage()));
    if (auto* emitter = dynamic_cast<const eng::ParticleSystem*>(node);
        emitter && !emitter->isActive())
        fields.emplace_back("active", false);
    return fields;
}

// `path` is already the full path of `node`; each child's element is appended on the way down, as
// in "demo" and then "demo/box1". The parent is visited before its children.
template <class Visit>
void forEachVisible(eng::Node* node, const std::string& path, Visit& visit) {
    // Returning here skips the whole subtree, including children whose own visible flag is still
    // set.
    if (!node->isVisible())
        return;
    visit(nodeFields(node, path));
    for (eng::Node* child : node->children())
        forEachVisible(child, path + "/" + pathElement(child), visit);
}

template <class Visit>
void forEachVisible(eng::Node* scene, Visit visit) {
    // A null scene visits nothing: a checkpoint is then its label event alone, and a digest is the
    // hash's start value with 0 nodes.
    if (scene != nullptr)
        forEachVisible(scene, pathElement(scene), visit);
}

// 64-bit FNV-1a: the same on every platform, and enough to tell two screens apart.
class Fnv1a {
  public:
    // The order, XOR first and then multiply, is what makes this the 1a variant. Bytes are taken
    // as unsigned, since a negative char would be sign-extended and flip the upper bits of the
    // hash too. The multiplication wraps at 64 bits by design.
    void add(std::string_view text) {
        for (unsigned char c : text) {
            hash_ ^= c;
            hash_ *= 0x100000001b3ull;
        }
    }
    std::string hex() const {
        char text[17];
        std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash_));
        return text;
    }

  private:
    uint64_t hash_ = 0xcbf29ce484222325ull;
};

// Used for the hash alone; emitted events keep their typed values. Doubles are cut to tenths here,
// so a smaller change in one does not alter the digest.
std::string valueText(const eng::FieldValue& value) {
    struct Visitor {
        std::string operator()(std::nullptr_t) const { return "null"; }
        std::string operator()(bool b) const { return b ? "true" : "false"; }
        std::string operator()(int64_t i) const { return std::to_string(i); }
        std::string operator()(double d) const { return tenthText(float(d)); }
        std::string operator()(const std::string& s) const { return s; }
    };
    return std::visit(Visitor{}, value);
}

}  // namespace

void emitCheckpoint(eng::Node* scene, const std::string& label) {
    eng::EventSink::emit("checkpoint", {{"label", label}});
    // The fields are taken by value so that they can be moved into the event.
    forEachVisible(scene, [](std::vector<eng::EventField> fields) {
        eng::EventSink::emit("node", std::move(fields));
    });
}

ViewDigest viewDigest(eng::Node* scene) {
    Fnv1a hash;
    int nodes = 0;
    forEachVisible(scene, [&](const std::vector<eng::EventField>& fields) {
        ++nodes;
        for (const eng::EventField& field : fields) {
            hash.add(field.key);
            hash.add("=");
            hash.add(valueText(field.value));
            // The separators keep boundaries in the hash: without them the value "ab" before the
            // key "c" would hash like "a" before "bc". A second separator closes each node.
            hash.add("\x1f");
        }
        hash.add("\x1e");
    });
    return {hash.hex(), nodes};
}

}  // namespace app
