#pragma once
// Compiles one authored layout source (assets/src/layouts/**/NAME.csb.txt) into the layout file
// the engine loads (NAME.csb, JSON inside). assets/README.md describes the source grammar.

#include <jansson.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "source_text.h"

namespace assetgen {

// A picture a layout names; the generator paints a placeholder when no manifest declares it.
struct PictureUse {
    std::string name;  // as the layout writes it, e.g. "MainMenu/play.png"
    int width = 0;     // 0: no size known from the layout
    int height = 0;
    std::string folder;  // search-path folder of the layout ("misc", "scenes", "" for the root)
    std::string usedBy;  // "file:line" of the first use, for diagnostics
};

struct CompiledNode {
    std::string name;
    std::string type;
    std::string nestedFile;  // for "layout" nodes
    std::vector<std::unique_ptr<CompiledNode>> children;
};

struct TrackUse {
    std::string path;
    int line = 0;
};

struct CompiledLayout {
    std::string source;      // the source file, for diagnostics
    std::string outputName;  // path below the asset root, e.g. "misc/MainMenu.csb"
    json_t* json = nullptr;  // owned
    CompiledNode root;
    std::vector<TrackUse> tracks;
    std::vector<PictureUse> pictures;

    CompiledLayout() = default;
    CompiledLayout(const CompiledLayout&) = delete;
    CompiledLayout& operator=(const CompiledLayout&) = delete;
    CompiledLayout(CompiledLayout&& other) noexcept;
    ~CompiledLayout();
};

// Parses and checks one source; reports every fault to `diagnostics` (the layout is still
// returned so that later checks can run).
CompiledLayout compileLayout(const std::string& sourcePath, const std::string& outputName,
                             const std::string& text, Diagnostics& diagnostics);

// Checks that every track path resolves, following nested layouts by their file names.
void checkTrackPaths(const std::vector<CompiledLayout>& layouts, Diagnostics& diagnostics);

}  // namespace assetgen
