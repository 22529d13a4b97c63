/*
 * Finds a node by a slash-separated path and works out where a node lies and whether it shows.
 * findNodeByPath splits the path into elements and lets a Search walk the tree by two recursions:
 * searchFirst tries every node below the root as a start, and follow goes down from it one element
 * per level. Each full chain ends in chainEnds; the first visible one makes done() true, which
 * stops both recursions.
 */
#include "node_path.h"

#include <charconv>
#include <string>
#include <vector>

#include "eng/node.h"

namespace app {

namespace {

// name is a view into the caller's path, so an element must not outlive that text.
struct PathElement {
    bool byTag = false;
    int tag = 0;
    std::string_view name;

    bool matches(const eng::Node* node) const {
        return byTag ? node->tag() == tag : node->name() == name;
    }
};

// "#12" is a tag only when all of it after '#' is a number; "#a" is the name "#a".
PathElement parseElement(std::string_view text) {
    PathElement element;
    element.name = text;
    if (text.size() > 1 && text.front() == '#') {
        int tag = 0;
        const char* begin = text.data() + 1;
        const char* end = text.data() + text.size();
        // from_chars takes a minus sign but no plus: "#-5" is tag -5, "#+5" stays a name, and so
        // does a number too large for int.
        auto [stop, error] = std::from_chars(begin, end, tag);
        if (error == std::errc() && stop == end) {
            element.byTag = true;
            element.tag = tag;
        }
    }
    return element;
}

std::vector<PathElement> parsePath(std::string_view path) {
    std::vector<PathElement> elements;
    while (true) {
        size_t slash = path.find('/');
        // With no slash left, substr(0, npos) takes the rest. The list gets at least one element,
        // which searchFirst needs for elements[0].
        elements.push_back(parseElement(path.substr(0, slash)));
        if (slash == std::string_view::npos)
            break;
        path.remove_prefix(slash + 1);
    }
    return elements;
}

struct Search {
    const std::vector<PathElement>& elements;
    eng::Node* firstChain = nullptr;
    eng::Node* visibleChain = nullptr;

    bool done() const { return visibleChain != nullptr; }

    void chainEnds(eng::Node* node) {
        if (firstChain == nullptr)
            firstChain = node;
        if (isVisibleOnScreen(node))
            visibleChain = node;
    }

    // Follows elements[index...] down from `node`, which matched elements[index - 1].
    void follow(eng::Node* node, size_t index) {
        if (index == elements.size()) {
            chainEnds(node);
            return;
        }
        for (eng::Node* child : node->children()) {
            if (done())
                return;
            if (elements[index].matches(child))
                follow(child, index + 1);
        }
    }

    void searchFirst(eng::Node* node) {
        for (eng::Node* child : node->children()) {
            if (done())
                return;
            if (elements[0].matches(child))
                follow(child, 1);
            // Runs also when child itself matched, since another chain may start below it.
            searchFirst(child);
        }
    }
};

}  // namespace

eng::Node* findNodeByPath(eng::Node* root, std::string_view path) {
    if (root == nullptr || path.empty())
        return nullptr;
    std::vector<PathElement> elements = parsePath(path);
    for (const PathElement& element : elements) {
        if (element.name.empty())
            return nullptr;  // "a//b", "/a" or "a/"
    }
    Search search{elements};
    search.searchFirst(root);
    return search.visibleChain != nullptr ? search.visibleChain : search.firstChain;
}

bool isVisibleOnScreen(const eng::Node* node) {
    // A null node counts as visible, and the node's position plays no part.
    for (; node != nullptr; node = node->parent()) {
        if (!node->isVisible())
            return false;
    }
    return true;
}

eng::Rect worldBox(const eng::Node* node) {
    eng::Rect box = node->boundingBox();
    const eng::Node* parent = node->parent();
    // The box is in the parent's coordinates, so the parent's transform is applied, not the node's
    // own.
    if (parent != nullptr)
        box = parent->nodeToWorldTransform().apply(box);
    return box;
}

eng::Vec2 worldCentre(const eng::Node* node) {
    return worldBox(node).center();
}

}  // namespace app
