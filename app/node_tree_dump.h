#pragma once
// The `tree` command's dump of a node tree: for every node its name, type, pos, anchor, size,
// scale, rotation, visible, opacity, z (local z-order), box (bounding box in world
// coordinates), children, and for sprites the picture's file name as "texture".

#include <string>

typedef struct json_t json_t;

namespace eng {
class Node;
}

namespace app {

// A new JSON object (the caller owns the reference).
json_t* nodeTreeJson(eng::Node* root);

// The tree as compact JSON text on one line; "null" for no root.
std::string nodeTreeText(eng::Node* root);

// Writes the dump to `path` ("-": standard output). False, with `error` set, when it cannot.
bool writeNodeTree(eng::Node* root, const std::string& path, std::string* error);

// The node's class name without namespaces ("Sprite", "Scene", "MainMenu").
std::string nodeTypeName(const eng::Node* node);

}  // namespace app
