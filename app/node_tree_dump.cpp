/*
 * Turns a node tree into JSON and writes it out. writeNodeTree gets its text from nodeTreeText,
 * which builds a jansson tree with the recursive nodeTreeJson, dumps it and releases it. Each
 * value is handed to its parent by a "_new" call that takes over the reference, so one json_decref
 * on the root frees the whole tree.
 */
#include "node_tree_dump.h"

#include <cxxabi.h>
#include <jansson.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <typeinfo>

#include "eng/node.h"
#include "eng/sprite.h"
#include "json_text.h"
#include "node_path.h"

namespace app {

namespace {

// Significant digits for reals. The values start as floats, and widened to double 0.1f would print
// as 0.10000000149011612; with 7 digits it prints as 0.1.
constexpr size_t kRealPrecision = 7;

json_t* pair(float x, float y) {
    return json_pack("[ff]", double{x}, double{y});
}

}  // namespace

// Uses the object's dynamic type, so node must not be null; nodeTreeJson tests that first.
// "eng::Sprite" gives "Sprite", and a name that cannot be demangled is used as it is.
std::string nodeTypeName(const eng::Node* node) {
    const char* mangled = typeid(*node).name();
    int status = 0;
    char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string name = (status == 0 && demangled != nullptr) ? demangled : mangled;
    // The demangler allocates with malloc, so the text is copied into name before this; free
    // accepts null.
    std::free(demangled);
    size_t scope = name.rfind("::");
    return scope == std::string::npos ? name : name.substr(scope + 2);
}

json_t* nodeTreeJson(eng::Node* node) {
    if (node == nullptr)
        return json_null();
    json_t* object = json_object();
    json_object_set_new(object, "name", jsonText(node->name()));
    json_object_set_new(object, "type", jsonText(nodeTypeName(node)));
    json_object_set_new(object, "pos", pair(node->position().x, node->position().y));
    json_object_set_new(object, "anchor", pair(node->anchorPoint().x, node->anchorPoint().y));
    json_object_set_new(object, "size",
                        pair(node->contentSize().width, node->contentSize().height));
    json_object_set_new(object, "scale", pair(node->scaleX(), node->scaleY()));
    json_object_set_new(object, "rotation", json_real(node->rotation()));
    json_object_set_new(object, "visible", json_boolean(node->isVisible()));
    json_object_set_new(object, "opacity", json_integer(node->opacity()));
    json_object_set_new(object, "z", json_integer(node->localZOrder()));
    const eng::Rect box = worldBox(node);
    json_object_set_new(object, "box",
                        json_pack("[ffff]", double{box.origin.x}, double{box.origin.y},
                                  double{box.size.width}, double{box.size.height}));
    if (auto* sprite = dynamic_cast<eng::Sprite*>(node)) {
        json_object_set_new(object, "texture", jsonText(sprite->pictureName()));
    }
    // A node without children still gets an empty array.
    json_t* children = json_array();
    for (eng::Node* child : node->children())
        json_array_append_new(children, nodeTreeJson(child));
    json_object_set_new(object, "children", children);
    return object;
}

std::string nodeTreeText(eng::Node* root) {
    json_t* tree = nodeTreeJson(root);
    // JSON_ENCODE_ANY lets a bare null be dumped, which is what a null root gives; without it
    // jansson takes just an array or object at the top.
    char* text = json_dumps(tree, JSON_COMPACT | JSON_PRESERVE_ORDER | JSON_ENCODE_ANY |
                                      JSON_REAL_PRECISION(kRealPrecision));
    json_decref(tree);
    std::string result = text != nullptr ? text : "null";
    std::free(text);
    return result + "\n";
}

bool writeNodeTree(eng::Node* root, const std::string& path, std::string* error) {
    std::string text = nodeTreeText(root);
    bool toStdout = path == "-";
    FILE* file = toStdout ? stdout : std::fopen(path.c_str(), "w");
    if (file == nullptr) {
        if (error)
            *error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    bool ok = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    // The flush or close stands left of && so that it runs after a short write too. Its result
    // counts because buffered data may fail to reach the disk only here.
    ok = (toStdout ? std::fflush(file) : std::fclose(file)) == 0 && ok;
    if (!ok && error)
        *error = "cannot write " + path + ": " + std::strerror(errno);
    return ok;
}

}  // namespace app
