#pragma once
// Pictures by file name, decoded once and shared by every sprite that shows them. Names are
// found through the file search paths (eng::FileUtils); two names that lead to the same file
// share one texture.

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "eng/texture.h"

namespace eng {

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
    // when it is asked for, as without preloading. Pictures prefetched before are taken as they
    // are (waiting for those still being decoded), not decoded again.
    void preload(const std::vector<std::string>& fileNames);

    // --- ahead of the next screen ---------------------------------------------------------------
    // Starts decoding the pictures of `fileNames` on the decoding threads and returns at once:
    // the screen to come names its pictures (Layout::prefetch) while the current one plays, and
    // its build then finds them ready. Prefetched pictures are not in the cache until asked for
    // (add, preload), so removeAll and removeUnused, which a new screen calls, keep them.
    void prefetch(const std::vector<std::string>& fileNames);
    // Uploads prefetched pictures that are decoded to the GL context (current, as in a draw)
    // until `budgetSeconds` of wall time are spent, at least one: called once a frame, it spreads
    // the uploads so that no frame takes them all. The number uploaded.
    size_t uploadPrefetched(double budgetSeconds);
    // Waits until the decoding threads are through with every prefetched picture (a moment with
    // time to spare; tests).
    void waitForPrefetching();
    // Forgets every prefetched picture not asked for yet (the screen to come changed).
    void dropPrefetched();
    size_t prefetchedCount() const { return prefetched_.size(); }

    // One picture being decoded by the decoding threads, shared between them and the cache.
    struct Decoding {
        std::string path;
        std::mutex mutex;
        std::condition_variable finished;
        bool done = false;  // the fields below are set
        bool decoded = false;
        Texture::Pixels pixels;
    };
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
    // Moves a prefetched picture into the cache (waiting for its decoding); null when there is
    // none or it could not be decoded.
    Texture* takePrefetched(const std::string& path);
    static Texture* textureOf(Decoding& decoding);

    struct Prefetched {
        std::string name;  // as the code gave it
        std::shared_ptr<Decoding> decoding;
        Texture* texture = nullptr;  // retained, once made (and perhaps uploaded) from the pixels
    };
    std::map<std::string, Prefetched, std::less<>> prefetched_;  // by path

    std::map<std::string, Texture*, std::less<>> byPath_;  // retained
    // Names as the code gave them, so a repeated request needs no search.
    std::map<std::string, std::string, std::less<>> pathByName_;
};

}  // namespace eng
