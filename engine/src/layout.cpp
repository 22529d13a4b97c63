/*
 * Turns layout files into node trees and finds nodes in them by path. Creating a layout first
 * gathers the pictures that it and its nested layouts use and has the texture cache load them
 * together, then builds the nodes depth first from the parsed documents. The gathering pass is
 * quiet about files it cannot load, so a failure is reported once, by the build. A nested file
 * that fails makes the whole tree null. Prefetching uses the same gathering pass but builds no
 * nodes.
 */
#include "eng/layout.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "eng/event_sink.h"
#include "eng/log.h"
#include "eng/node.h"
#include "eng/particle_system.h"
#include "eng/sprite.h"
#include "eng/texture_cache.h"
#include "eng/ui_button.h"
#include "layout_document.h"

namespace eng {
namespace {

using layout_document::NodeDescription;
using layout_document::NodeType;

// Limits both the chain of files open during a build and the number of files the picture search
// visits.
constexpr size_t kMaxNesting = 16;

// Copies onto a node the properties its description sets. For a nested layout the node is the root
// its own file has already configured, so an unwritten property must not be touched or it would
// overwrite that file's value.
void applyProperties(Node* node, const NodeDescription& d) {
    using namespace layout_document;
    // Applied even to a nested layout's root, which thus takes the name given by the nesting file;
    // paths in that file find it by this name.
    node->setName(d.name);
    if (d.fields & kTextureRect) {
        // A texture rectangle on anything but a sprite is ignored.
        if (auto* sprite = dynamic_cast<Sprite*>(node))
            sprite->setTextureRect(d.textureRect);
    }
    // Comes after the texture rectangle, so that a written size has the last word.
    if (d.fields & kSize)
        node->setContentSize(d.size);
    // Defaults of the description (centred anchor for sprites) count even when not written.
    if ((d.fields & kAnchor) || d.type != NodeType::Layout)
        node->setAnchorPoint(d.anchor);
    if (d.fields & kPosition)
        node->setPosition(d.position);
    if (d.fields & kScale)
        node->setScale(d.scale.x, d.scale.y);
    if (d.fields & kRotation)
        node->setRotation(d.rotation);
    if (d.fields & kVisible)
        node->setVisible(d.visible);
    if (d.fields & kOpacity)
        node->setOpacity(d.opacity);
    if (d.fields & kCascadeOpacity)
        node->setCascadeOpacityEnabled(d.cascadeOpacity);
    if (d.fields & kColor)
        node->setColor(d.color);
    if (d.fields & kCascadeColor)
        node->setCascadeColorEnabled(d.cascadeColor);
    if (d.fields & kLocalZ)
        node->setLocalZOrder(d.localZ);
    if (d.fields & kGlobalZ)
        node->setGlobalZOrder(d.globalZ);
    if (d.fields & kTag)
        node->setTag(d.tag);
}

// Builds one tree. build() handles a node and its children, buildNested() handles a file, and they
// call each other for layouts within layouts.
class Builder {
  public:
    // Null when a nested file fails; the failure has been reported by then.
    Node* build(const NodeDescription& d) {
        Node* node = nullptr;
        switch (d.type) {
            case NodeType::Node:
                node = Node::create();
                break;
            case NodeType::Sprite:
                node = Sprite::create(d.picture);
                break;
            case NodeType::Particle:
                node = ParticleSystem::create(d.file);
                break;
            case NodeType::Button:
                node = UiButton::create(d.picture, d.pressedPicture, d.disabledPicture);
                break;
            case NodeType::Layout:
                node = buildNested(d.file);
                if (node == nullptr) {
                    // Name the file that asked for it too: that is the one a person opens.
                    logf("layout: %s: node \"%s\" nests %s, which cannot be loaded",
                         open_.back().c_str(), d.name.c_str(), d.file.c_str());
                    EventSink::emit("missing", {{"file", open_.back()}, {"name", ""}});
                }
                break;
        }
        if (node == nullptr)
            return nullptr;
        applyProperties(node, d);
        for (const NodeDescription& child : d.children) {
            Node* built = build(child);
            if (built == nullptr)
                return nullptr;
            // The child's order is read back from the node because build() has already applied it:
            // the nesting file's value if written, otherwise that of the nested root.
            node->addChild(built, built->localZOrder());
        }
        return node;
    }

    Node* buildNested(std::string_view file) {
        // The nesting file reports these failures (and the `missing` event) for them.
        if (std::find(open_.begin(), open_.end(), file) != open_.end()) {
            logf("layout: %.*s: nests itself (through %s)", int(file.size()), file.data(),
                 open_.back().c_str());
            return nullptr;
        }
        if (open_.size() >= kMaxNesting) {
            logf("layout: %.*s: nested more than %zu files deep", int(file.size()), file.data(),
                 kMaxNesting);
            return nullptr;
        }
        auto document = layout_document::load(file);
        if (!document)
            return nullptr;
        // The file is listed while its nodes are built, so the last entry is the one that nested
        // failures are blamed on.
        open_.emplace_back(file);
        Node* node = build(document->root);
        open_.pop_back();
        return node;
    }

  private:
    // The files being built, outermost first.
    std::vector<std::string> open_;
};

// Every picture a layout shows, its nested layouts' and its timeline's included, so they can be
// decoded together before the nodes ask for them one by one.
void collectPictures(const layout_document::Document& document, std::vector<std::string>& pictures,
                     std::vector<std::string>& visited) {
    // An explicit stack instead of recursion over nodes; only nested files recurse. The pointers
    // stay valid because the caller holds the document throughout.
    std::vector<const NodeDescription*> pending{&document.root};
    while (!pending.empty()) {
        const NodeDescription& d = *pending.back();
        pending.pop_back();
        for (const std::string* picture : {&d.picture, &d.pressedPicture, &d.disabledPicture}) {
            if (!picture->empty())
                pictures.push_back(*picture);
        }
        // Unlike the builder's list, `visited` never shrinks, so each file is searched once and
        // cycles end. The limit therefore counts distinct files, not depth; pictures of files
        // beyond it are just not gathered ahead.
        if (d.type == NodeType::Layout && visited.size() < kMaxNesting &&
            std::find(visited.begin(), visited.end(), d.file) == visited.end()) {
            visited.push_back(d.file);
            if (auto nested = layout_document::loadQuietly(d.file))
                collectPictures(*nested, pictures, visited);
        }
        for (const NodeDescription& child : d.children)
            pending.push_back(&child);
    }
    for (const layout_document::Track& track : document.tracks) {
        if (track.property != layout_document::TrackProperty::Picture)
            continue;
        for (const layout_document::Key& key : track.keys) {
            if (!key.picture.empty())
                pictures.push_back(key.picture);
        }
    }
}

// Read by createNode() alone; the prefetch functions gather pictures whatever it says.
bool g_preloadsPictures = true;

}  // namespace

void Layout::setPreloadsPictures(bool on) {
    g_preloadsPictures = on;
}

bool Layout::preloadsPictures() {
    return g_preloadsPictures;
}

namespace {

// Empty when the file cannot be loaded. A picture used by several nodes is listed once for each
// use.
std::vector<std::string> picturesOf(std::string_view file) {
    std::vector<std::string> pictures;
    if (auto document = layout_document::loadQuietly(file)) {
        // The file itself counts as visited, so a layout that leads back to it is not searched
        // again.
        std::vector<std::string> visited{std::string(file)};
        collectPictures(*document, pictures, visited);
    }
    return pictures;
}

}  // namespace

Node* Layout::createNode(std::string_view file) {
    if (g_preloadsPictures)
        TextureCache::instance().preload(picturesOf(file));
    return Builder().buildNested(file);
}

void Layout::prefetch(std::string_view file) {
    TextureCache::instance().prefetch(picturesOf(file));
}

void Layout::prefetchNextScreen(const std::vector<std::string_view>& files,
                                const std::vector<std::string>& more) {
    // Named by everything it is made of, so that no two screens to come share a name.
    std::string screen;
    // The line break after each name keeps the parts apart: "ab", "c" and "a", "bc" would
    // otherwise give the same screen name.
    for (const std::string& picture : more)
        screen.append(picture).push_back('\n');
    std::vector<std::string> pictures = more;
    for (std::string_view file : files) {
        screen.append(file).push_back('\n');
        std::vector<std::string> own = picturesOf(file);
        pictures.insert(pictures.end(), std::make_move_iterator(own.begin()),
                        std::make_move_iterator(own.end()));
    }
    TextureCache::instance().prefetchNextScreen(screen, pictures);
}

// Walks down one child name at a time. For "bg/Star" it takes "bg" from 0 to 2, restarts at 3 and
// takes "Star" up to the end. Empty parts and "." stay on the current node, so an empty path gives
// the root. `what` only names the source in the report, and a null root is reported as missing
// too.
Node* Layout::findNode(Node* root, std::string_view path, std::string_view what) {
    Node* node = root;
    size_t start = 0;
    while (node != nullptr && start < path.size()) {
        size_t slash = path.find('/', start);
        if (slash == std::string_view::npos)
            slash = path.size();
        std::string_view name = path.substr(start, slash - start);
        if (name != "." && !name.empty())
            node = node->childByName(name);
        start = slash + 1;
    }
    if (node == nullptr) {
        logf("layout: %.*s: no node \"%.*s\"", int(what.size()), what.data(), int(path.size()),
             path.data());
        EventSink::emit("missing", {{"file", what}, {"name", path}});
    }
    return node;
}

void Layout::purgeCache() {
    layout_document::purgeCache();
}

}  // namespace eng
