#pragma once
// Pictures by file name, decoded once and shared by every sprite that shows them. Names are
// found through the file search paths (eng::FileUtils); two names that lead to the same file
// share one texture.

#include <atomic>
#include <condition_variable>
#include <cstddef>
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
    // The pictures of the one screen to come, `screen` naming it: whatever was decoded ahead for
    // another screen is dropped first, and the same screen again decodes nothing anew. Those
    // cached already are held for it across startScreen. The others are
    // decoded one at a time on a thread that runs only when the cores have nothing else to do,
    // so the frames drawn meanwhile keep their pace, and they hold about maxBytesDecodedAhead()
    // at most: the pictures beyond it are decoded by the build, as without.
    void prefetchNextScreen(std::string_view screen, const std::vector<std::string>& fileNames);
    // 48 MB by default: what a screen's pictures take beside the one still shown keeps within
    // the process's memory budget. A picture is held back once the bound is reached.
    static void setMaxBytesDecodedAhead(size_t bytes);
    static size_t maxBytesDecodedAhead();
    // Bytes of pixels the pictures decoded ahead and not yet asked for hold (in the driver, once
    // uploaded: with a software driver that is this process's memory as well).
    static size_t bytesDecodedAhead();
    // Uploads prefetched pictures that are decoded to the GL context (current, as in a draw)
    // until `budgetSeconds` of wall time are spent, at least one: called once a frame, it spreads
    // the uploads so that no frame takes them all. The number uploaded.
    size_t uploadPrefetched(double budgetSeconds);
    // Waits until the decoding threads are through with every prefetched picture (a moment with
    // time to spare; tests).
    void waitForPrefetching();
    // Forgets every prefetched picture not asked for yet (the screen to come changed, or was
    // built and left these unused).
    void dropPrefetched();
    size_t prefetchedCount() const { return prefetched_.size(); }

    // One picture being decoded by the decoding threads, shared between them and the cache.
    struct Decoding {
        std::string path;
        // For the next screen, on the idle thread, within the bound; a build that needs it
        // hands it to the decoding threads too, and whichever claims it first decodes it.
        bool ahead = false;
        std::atomic<bool> claimed{false};
        std::atomic<bool> urgent{false};  // a build waits for it: the bound does not apply
        std::mutex mutex;
        std::condition_variable finished;
        bool done = false;  // the fields below are set
        bool decoded = false;
        bool heldBack = false;   // not decoded: the bound was reached
        bool abandoned = false;  // dropped before it was done: nothing is to be kept
        size_t bytesAhead = 0;   // counted in bytesDecodedAhead()
        Texture::Pixels pixels;
    };
    // Already cached only: never reads a file.
    Texture* get(std::string_view fileName) const;
    // Puts a texture made elsewhere under a name (retained by the cache).
    void add(std::string_view fileName, Texture* texture);

    // Drops every cached texture. Sprites keep the ones they show alive.
    void removeAll();
    // A new screen is being built: the cache is emptied (removeAll), but the pictures the
    // screen before still shows, which live on until the fade's darkest moment anyway, are held
    // for this build as if prefetched, so a picture both show is neither decoded nor uploaded
    // again. The change of scene drops those the build did not take.
    void startScreen();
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
    // Lets go of one entry's share of bytesDecodedAhead(), or tells its decoder to keep nothing.
    static void settleAccount(Decoding& decoding);
    void queue(const std::vector<std::string>& fileNames, bool ahead);
    // Holds a cached texture for the next screen's build, as if prefetched.
    void keep(const std::string& path, std::string name, Texture* texture);

    struct Prefetched {
        std::string name;  // as the code gave it
        std::shared_ptr<Decoding> decoding;
        Texture* texture = nullptr;  // retained, once made (and perhaps uploaded) from the pixels
    };
    std::map<std::string, Prefetched, std::less<>> prefetched_;  // by path
    std::string nextScreen_;  // whose pictures prefetchNextScreen decodes; empty for none

    std::map<std::string, Texture*, std::less<>> byPath_;  // retained
    // Names as the code gave them, so a repeated request needs no search.
    std::map<std::string, std::string, std::less<>> pathByName_;
};

}  // namespace eng
