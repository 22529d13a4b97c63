/*
 * Shares one texture per resolved picture path and has pictures decoded ahead on worker threads.
 * byPath_ holds the loaded textures and pathByName_ the names they were asked for by, while
 * prefetched_ holds jobs still decoding and textures held for the next screen. Workers fill a
 * job's pixels under its mutex; the texture is built from them on the thread that calls the cache.
 * startScreen() moves textures still in use into prefetched_ and empties the cache, after which
 * preload() or add() takes them back. Each map entry with a texture owns one reference to it.
 */
#include "eng/texture_cache.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <fstream>
#include <iterator>
#include <set>
#include <thread>

#include "eng/event_sink.h"
#include "eng/log.h"
#include "eng/platform.h"
#include "eng/texture.h"
#include "render_files.h"

namespace eng {

TextureCache& TextureCache::instance() {
    static TextureCache cache;
    return cache;
}

// Both maps hold references, and jobs still running have to be told that nobody wants them.
TextureCache::~TextureCache() {
    removeAll();
    dropPrefetched();
}

// An empty result means that no file was found; callers test for it.
std::string TextureCache::resolve(std::string_view fileName) const {
    return render_files::find(fileName);
}

// Looks in the cache, then among the prefetched pictures, waiting if one is still decoding, and
// only then reads the file itself. The result is borrowed: a caller that keeps it needs its own
// reference.
Texture* TextureCache::add(std::string_view fileName) {
    if (Texture* cached = get(fileName))
        return cached;
    const std::string path = resolve(fileName);
    // A prefetch that failed or was held back gives nullptr, so the picture is decoded again
    // below, where the reason for a failure gets logged.
    if (Texture* prefetched = path.empty() ? nullptr : takePrefetched(path))
        return prefetched;
    Texture* texture = path.empty() ? nullptr : Texture::createFromPngFile(path);
    if (texture == nullptr) {
        // An unreadable picture has been logged by the decoder already.
        if (path.empty())
            logf("texture: missing picture %.*s", int(fileName.size()), fileName.data());
        EventSink::emit("missing", {{"file", fileName}, {"name", ""}});
        return nullptr;
    }
    texture->retain();
    byPath_.emplace(path, texture);
    // Remembers the name as asked for, so get() finds the texture next time without resolving.
    pathByName_.emplace(std::string(fileName), path);
    return texture;
}

namespace {

// On worker threads: no log lines and no engine state, only the file and the decoder.
bool decodeQuietly(const std::string& path, Texture::Pixels* pixels) {
    std::ifstream file(path, std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(file),
                                     std::istreambuf_iterator<char>()};
    std::string error;
    // A file that could not be opened has only its fail bit set, which satisfies neither test.
    return file.good() || file.eof()
               ? Texture::decodePng(bytes.data(), bytes.size(), pixels, &error)
               : false;
}

#if !defined(__EMSCRIPTEN__) || defined(__EMSCRIPTEN_PTHREADS__)
// Without threads, as in a web build lacking pthreads, the pool decodes inside the call that hands
// it the job.
#define ENG_DECODER_THREADS 1
#include <pthread.h>
#endif

// Bytes decoded ahead that no screen has taken yet. Workers add to it and settleAccount()
// subtracts, hence the atomic.
std::atomic<size_t> g_bytesAhead{0};
std::atomic<size_t> g_maxBytesAhead{48'000'000};

// Threads that decode pictures, one for each core the process may run on (at most 8), started
// with the first picture and kept for the life of the process: a screen's pictures are decoded
// together, and a prefetch goes on while frames are drawn. Pictures for the next screen have a
// thread of their own, of the idle class, so that they take only the time nothing else wants.
class DecoderPool {
  public:
    static DecoderPool& shared() {
        // Never deleted, because the detached threads go on using its mutex and queues until the
        // process ends.
        static DecoderPool* pool = new DecoderPool();
        return *pool;
    }

    void decode(std::shared_ptr<TextureCache::Decoding> job) {
#ifdef ENG_DECODER_THREADS
        std::lock_guard lock(mutex_);
        if (threads_ == 0) {
            threads_ = std::min(usableCores(), 8u);
            for (unsigned i = 0; i < threads_; ++i)
                start(&queue_, false);
        }
        queue_.push_back(std::move(job));
        // Both kinds of thread wait on the same condition, so notify_one could wake one whose own
        // queue is empty, and the job would lie there.
        wake_.notify_all();
#else
        finish(*job, false);
#endif
    }

    void decodeAhead(std::shared_ptr<TextureCache::Decoding> job) {
#ifdef ENG_DECODER_THREADS
        std::lock_guard lock(mutex_);
        if (!aheadStarted_) {
            aheadStarted_ = true;
            start(&aheadQueue_, true);
        }
        aheadQueue_.push_back(std::move(job));
        wake_.notify_all();
#else
        finish(*job, true);
#endif
    }

  private:
    using Queue = std::deque<std::shared_ptr<TextureCache::Decoding>>;

    static void finish(TextureCache::Decoding& job, bool bounded) {
        // A job handed to both kinds of thread is decoded once, by the first to claim it.
        if (job.claimed.exchange(true))
            return;
        bool abandoned = false;
        bool heldBack = false;
        {
            std::lock_guard lock(job.mutex);
            abandoned = job.abandoned;
            // The limit is tested before decoding, so the total can pass it by a picture. With the
            // default, pictures of 2048 x 2048 take 16.8 MB each: the third starts at 33.6 MB and
            // is decoded, the fourth finds 50.3 MB and is held back.
            heldBack =
                bounded && !job.urgent.load() && g_bytesAhead.load() >= g_maxBytesAhead.load();
        }
        Texture::Pixels pixels;
        // Decoded without the lock, so that dropping or checking a job never waits for a whole
        // picture.
        const bool decoded = !abandoned && !heldBack && decodeQuietly(job.path, &pixels);
        std::lock_guard lock(job.mutex);
        // The job may have been dropped during the decoding, so `abandoned` is read again.
        // Counting under the mutex that settleAccount() takes ensures that bytes are added only
        // while someone will still subtract them.
        if (job.ahead && decoded && !job.abandoned) {
            job.bytesAhead = pixels.rgba.size();
            g_bytesAhead += job.bytesAhead;
        }
        if (!job.abandoned)
            job.pixels = std::move(pixels);
        job.decoded = decoded && !job.abandoned;
        job.heldBack = heldBack;
        // Set for failed, held back and abandoned jobs as well; otherwise a thread waiting in
        // textureOf() would never wake.
        job.done = true;
        job.finished.notify_all();
    }

#ifdef ENG_DECODER_THREADS
    void start(Queue* queue, bool idleClass) {
        std::thread thread([this, queue, idleClass] { run(queue, idleClass); });
        // Named so that they are easy to count (and to tell apart in a profile).
        pthread_setname_np(thread.native_handle(), idleClass ? "qm-decode-ahead" : "qm-decoder");
        thread.detach();
    }

    void run(Queue* queue, bool idleClass) {
#ifdef SCHED_IDLE
        if (idleClass) {
            sched_param lowest{};
            pthread_setschedparam(pthread_self(), SCHED_IDLE, &lowest);
        }
#endif
        // The pool's mutex is held except while waiting and during finish(), so new jobs can be
        // queued while pictures decode.
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [&] { return !queue->empty(); });
            std::shared_ptr<TextureCache::Decoding> job = std::move(queue->front());
            queue->pop_front();
            lock.unlock();
            finish(*job, idleClass);
            // Lets go of the job before locking again: if this was the last reference, its memory
            // is freed without holding up the queues.
            job.reset();
            lock.lock();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    Queue queue_;
    Queue aheadQueue_;
    unsigned threads_ = 0;
    bool aheadStarted_ = false;
#endif
};

}  // namespace

size_t TextureCache::bytesDecodedAhead() {
    return g_bytesAhead.load();
}

// Applies to pictures not yet started; those already decoded stay.
void TextureCache::setMaxBytesDecodedAhead(size_t bytes) {
    g_maxBytesAhead = bytes;
}

size_t TextureCache::maxBytesDecodedAhead() {
    return g_maxBytesAhead.load();
}

// Ends the cache's interest in a job. An unfinished one is marked abandoned so that its worker
// discards the pixels; a finished one gives its bytes back to the total, and zeroing them prevents
// a second subtraction.
void TextureCache::settleAccount(Decoding& decoding) {
    std::lock_guard lock(decoding.mutex);
    decoding.abandoned = !decoding.done;
    g_bytesAhead -= decoding.bytesAhead;
    decoding.bytesAhead = 0;
}

void TextureCache::prefetch(const std::vector<std::string>& fileNames) {
    queue(fileNames, false);
}

void TextureCache::prefetchNextScreen(std::string_view screen,
                                      const std::vector<std::string>& fileNames) {
    // Repeating the same screen changes nothing, even with another list of files, until
    // dropPrefetched() clears the name.
    if (screen == nextScreen_)
        return;
    dropPrefetched();
    // Must follow dropPrefetched(), which empties nextScreen_.
    nextScreen_ = screen;
    queue(fileNames, true);
}

void TextureCache::startScreen() {
    // Its views point into pathByName_, so it is usable only until removeAll() below. Of several
    // names for one path the first in order is kept.
    std::map<std::string_view, std::string_view> nameByPath;
    for (const auto& [name, path] : pathByName_)
        nameByPath.emplace(path, name);
    for (const auto& [path, texture] : byPath_) {
        // With fewer than two references nobody but the cache holds the texture, so it is not
        // carried over.
        if (texture->referenceCount() < 2 || prefetched_.count(path) != 0)
            continue;
        auto alias = nameByPath.find(path);
        keep(path, std::string(alias != nameByPath.end() ? alias->second : std::string_view(path)),
             texture);
    }
    // Comes last: keep() has taken its own references by now, so releasing the cache's does not
    // destroy the textures carried over.
    removeAll();
}

// Stores a loaded texture as a job that is already claimed and done, so no worker decodes it and
// no wait blocks. Callers first check that the path is not in prefetched_, because the reference
// is taken before the emplace.
void TextureCache::keep(const std::string& path, std::string name, Texture* texture) {
    auto kept = std::make_shared<Decoding>();
    kept->path = path;
    kept->ahead = true;
    kept->claimed = true;
    kept->done = true;
    kept->decoded = true;
    texture->retain();
    prefetched_.emplace(path, Prefetched{std::move(name), std::move(kept), texture});
}

void TextureCache::queue(const std::vector<std::string>& fileNames, bool ahead) {
    std::set<std::string, std::less<>> seen;
    for (const std::string& name : fileNames) {
        if (Texture* cached = get(name)) {
            // Needed next as well: held across the next screen's start, not decoded again.
            const std::string path = resolve(name);
            if (ahead && !path.empty() && prefetched_.count(path) == 0)
                keep(path, name, cached);
            continue;
        }
        std::string path = resolve(name);
        if (path.empty() || prefetched_.count(path) != 0 || !seen.insert(path).second)
            continue;
        auto job = std::make_shared<Decoding>();
        job->path = path;
        job->ahead = ahead;
        // The map and the pool share the job, so the entry can be dropped while a worker is still
        // busy with it.
        prefetched_.emplace(path, Prefetched{name, job, nullptr});
        if (ahead)
            DecoderPool::shared().decodeAhead(std::move(job));
        else
            DecoderPool::shared().decode(std::move(job));
    }
}

Texture* TextureCache::takePrefetched(const std::string& path) {
    auto found = prefetched_.find(path);
    if (found == prefetched_.end())
        return nullptr;
    // The entry leaves the map whatever the outcome, so a failed picture can be queued or loaded
    // afresh.
    Prefetched entry = std::move(found->second);
    prefetched_.erase(found);
    Texture* texture = entry.texture != nullptr ? entry.texture : textureOf(*entry.decoding);
    // The build has it now: from here on its bytes are the screen's, not the prefetch's.
    settleAccount(*entry.decoding);
    if (texture == nullptr)
        return nullptr;
    // A texture that was kept or uploaded early already carries the prefetch's reference; one just
    // built has none yet.
    if (entry.texture == nullptr)
        texture->retain();
    // The cache's reference is the one the prefetch held.
    byPath_.emplace(path, texture);
    pathByName_.emplace(entry.name, path);
    return texture;
}

// Blocks until the job is done. The pixels are moved out, so a job can yield its texture only
// once.
Texture* TextureCache::textureOf(Decoding& decoding) {
    std::unique_lock lock(decoding.mutex);
    decoding.finished.wait(lock, [&] { return decoding.done; });
    if (!decoding.decoded)
        return nullptr;
    return Texture::createFromDecodedFile(std::move(decoding.pixels), decoding.path);
}

// Meant to be called repeatedly in small slices. The clock is read after each upload, so even a
// budget of 0 uploads one picture if one is ready.
size_t TextureCache::uploadPrefetched(double budgetSeconds) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point until =
        Clock::now() +
        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(budgetSeconds));
    size_t uploaded = 0;
    for (auto& [path, entry] : prefetched_) {
        if (entry.texture != nullptr && entry.texture->isUploaded())
            continue;
        if (entry.texture == nullptr) {
            {
                // Only looks whether the job is done, so unfinished pictures are passed over and
                // textureOf() below does not have to wait.
                std::lock_guard lock(entry.decoding->mutex);
                if (!entry.decoding->done)
                    continue;
            }
            entry.texture = textureOf(*entry.decoding);
            if (entry.texture == nullptr)
                continue;
            entry.texture->retain();
        }
        // Called for its upload, not its result. The picture's bytes stay in the total until it is
        // taken or dropped.
        entry.texture->glName();
        ++uploaded;
        if (Clock::now() >= until)
            break;
    }
    return uploaded;
}

// Returns once each job has ended, whether decoded, failed or held back; it builds no textures.
void TextureCache::waitForPrefetching() {
    for (auto& [path, entry] : prefetched_) {
        if (entry.texture != nullptr)
            continue;
        // Named apart from the binding: the web build's compiler cannot capture a binding.
        Decoding& decoding = *entry.decoding;
        std::unique_lock lock(decoding.mutex);
        decoding.finished.wait(lock, [&decoding] { return decoding.done; });
    }
}

// Does not wait for the workers: settleAccount() tells unfinished jobs to discard their result.
void TextureCache::dropPrefetched() {
    auto entries = std::move(prefetched_);
    prefetched_.clear();
    nextScreen_.clear();
    for (auto& [path, entry] : entries) {
        settleAccount(*entry.decoding);
        if (entry.texture != nullptr)
            entry.texture->release();
    }
}

void TextureCache::preload(const std::vector<std::string>& fileNames) {
    // What the idle thread has not decoded yet, or held back, is wanted now: the decoding
    // threads share it out with the rest.
    for (const std::string& name : fileNames) {
        auto found = prefetched_.find(resolve(name));
        if (found == prefetched_.end() || !found->second.decoding->ahead)
            continue;
        const std::shared_ptr<Decoding>& decoding = found->second.decoding;
        // Raised first, so the idle thread ignores the byte limit if it gets to this picture
        // before the others.
        decoding->urgent = true;
        bool heldBack = false;
        {
            std::lock_guard lock(decoding->mutex);
            heldBack = decoding->heldBack;
        }
        // A held back job is finished but empty, so it is removed and prefetch() below queues it
        // anew. One that nobody has claimed also goes to the faster threads.
        if (heldBack)
            prefetched_.erase(found);
        else if (!decoding->claimed.load())
            DecoderPool::shared().decode(decoding);
    }
    // Queues everything before the loop below waits for the first picture, so the pictures decode
    // side by side.
    prefetch(fileNames);
    for (const std::string& name : fileNames) {
        if (get(name) != nullptr)
            continue;
        const std::string path = resolve(name);
        if (!path.empty())
            takePrefetched(path);
    }
}

// Tries the name as a key, then as a remembered name, then resolved to its path, which finds a
// picture loaded under another name. No reference is added for the caller.
Texture* TextureCache::get(std::string_view fileName) const {
    auto found = byPath_.find(fileName);
    if (found != byPath_.end())
        return found->second;
    if (auto alias = pathByName_.find(fileName); alias != pathByName_.end()) {
        found = byPath_.find(alias->second);
        if (found != byPath_.end())
            return found->second;
    }
    const std::string path = resolve(fileName);
    if (path.empty())
        return nullptr;
    found = byPath_.find(path);
    return found == byPath_.end() ? nullptr : found->second;
}

void TextureCache::add(std::string_view fileName, Texture* texture) {
    if (texture == nullptr)
        return;
    // Retained before remove(): if this very texture is already stored under the name, releasing
    // it first could destroy it.
    texture->retain();
    remove(fileName);
    // Stored under the name as given, not a resolved path, so get() finds it at its first lookup.
    byPath_.emplace(std::string(fileName), texture);
}

// Textures that others still hold live on through their own references.
void TextureCache::removeAll() {
    auto textures = std::move(byPath_);
    byPath_.clear();
    pathByName_.clear();
    for (auto& [path, texture] : textures)
        texture->release();
}

void TextureCache::removeUnused() {
    for (auto it = byPath_.begin(); it != byPath_.end();) {
        // A count of 1 is the cache's own reference. Textures also held in prefetched_ count at
        // least 2 and stay.
        if (it->second->referenceCount() == 1) {
            forgetNamesOf(it->first);
            it->second->release();
            it = byPath_.erase(it);
        } else {
            ++it;
        }
    }
}

void TextureCache::remove(std::string_view fileName) {
    auto found = byPath_.find(fileName);
    if (found == byPath_.end()) {
        const std::string path = resolve(fileName);
        found = byPath_.find(path);
    }
    if (found == byPath_.end())
        return;
    // Must precede the erase, since the path passed is the key inside the entry.
    forgetNamesOf(found->first);
    found->second->release();
    byPath_.erase(found);
}

void TextureCache::forgetNamesOf(const std::string& path) {
    // Several names can lead to one path, so every entry is checked. A name left behind would
    // point to a path no longer cached.
    std::erase_if(pathByName_, [&path](const auto& entry) { return entry.second == path; });
}

}  // namespace eng
