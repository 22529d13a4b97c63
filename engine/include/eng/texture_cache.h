#pragma once
// Pictures by file name, decoded once and shared by every sprite that shows them. Names are
// found through the file search paths (eng::FileUtils); two names that lead to the same file
// share one texture.

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

class Texture;

class TextureCache {
  public:
    static TextureCache& instance();

    // The texture of a picture file, decoded on first request. A picture that is missing or
    // cannot be decoded gives null, one log line (saying which) and a `missing` event
    // {"file", "name": ""}; it is tried again on the next request.
    Texture* add(std::string_view fileName);
    // Decodes the pictures of `fileNames` that are not cached yet on worker threads and caches
    // them, so that building a screen finds them decoded; the GL upload still happens on first
    // draw. A picture that is missing or cannot be decoded is left out quietly: add() reports it
    // when it is asked for, as without preloading.
    void preload(const std::vector<std::string>& fileNames);
    // Already cached only: never reads a file.
    Texture* get(std::string_view fileName) const;
    // Puts a texture made elsewhere under a name (retained by the cache).
    void add(std::string_view fileName, Texture* texture);

    // Drops every cached texture. Sprites keep the ones they show alive.
    void removeAll();
    // Drops the textures nothing else holds.
    void removeUnused();
    void remove(std::string_view fileName);
    size_t size() const { return byPath_.size(); }

  private:
    TextureCache() = default;
    ~TextureCache();
    std::string resolve(std::string_view fileName) const;
    void forgetNamesOf(const std::string& path);

    std::map<std::string, Texture*, std::less<>> byPath_;  // retained
    // Names as the code gave them, so a repeated request needs no search.
    std::map<std::string, std::string, std::less<>> pathByName_;
};

}  // namespace eng
