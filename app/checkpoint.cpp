#include "checkpoint.h"

#include <cmath>
#include <cstdio>
#include <string_view>
#include <vector>

#include "eng/event_sink.h"
#include "eng/menu.h"
#include "eng/node.h"
#include "eng/particle_system.h"
#include "eng/progress_timer.h"
#include "eng/sprite.h"
#include "eng/ui_button.h"
#include "node_path.h"
#include "node_tree_dump.h"

namespace app {

namespace {

double tenth(float value) {
    const double rounded = std::round(double{value} * 10.0) / 10.0;
    return rounded == 0.0 ? 0.0 : rounded;  // no "-0.0"
}

std::string tenthText(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", tenth(value));
    return text;
}

// A node's element of its path: its name, else "#tag", else its class in brackets.
std::string pathElement(const eng::Node* node) {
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

std::string colourText(eng::Color3B colour) {
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", colour.r, colour.g, colour.b);
    return text;
}

void emitNode(const eng::Node* node, const std::string& path) {
    std::vector<eng::EventField> fields;
    fields.emplace_back("path", path);
    fields.emplace_back("type", nodeTypeName(node));
    if (auto* sprite = dynamic_cast<const eng::Sprite*>(node)) {
        fields.emplace_back("texture", sprite->pictureName());
        if (sprite->isFlippedX() || sprite->isFlippedY())
            fields.emplace_back("flip", std::string(sprite->isFlippedX() ? "x" : "") +
                                            (sprite->isFlippedY() ? "y" : ""));
    }
    const eng::Rect box = worldBox(node);
    // The box as one string keeps the line short and its numbers printed the same everywhere.
    fields.emplace_back("box", tenthText(box.origin.x) + " " + tenthText(box.origin.y) + " " +
                                   tenthText(box.size.width) + " " + tenthText(box.size.height));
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
    eng::EventSink::emit("node", std::move(fields));
}

void emitVisible(eng::Node* node, const std::string& path) {
    if (!node->isVisible())
        return;
    emitNode(node, path);
    for (eng::Node* child : node->children())
        emitVisible(child, path + "/" + pathElement(child));
}

}  // namespace

void emitCheckpoint(eng::Node* scene, const std::string& label) {
    eng::EventSink::emit("checkpoint", {{"label", label}});
    if (scene != nullptr)
        emitVisible(scene, pathElement(scene));
}

}  // namespace app
