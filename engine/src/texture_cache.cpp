#include "eng/texture_cache.h"

#include <algorithm>
#include <atomic>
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

TextureCache::~TextureCache() {
    removeAll();
}

std::string TextureCache::resolve(std::string_view fileName) const {
    return render_files::find(fileName);
}

Texture* TextureCache::add(std::string_view fileName) {
    if (Texture* cached = get(fileName))
        return cached;
    const std::string path = resolve(fileName);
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
    return file.good() || file.eof()
               ? Texture::decodePng(bytes.data(), bytes.size(), pixels, &error)
               : false;
}

void decodeAll(const std::vector<std::string>& paths, std::vector<Texture::Pixels>& pictures,
               std::vector<char>& decoded) {
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
    const size_t workers = 1;
#else
    const size_t workers = std::min<size_t>({paths.size(), usableCores(), 8});
#endif
    std::atomic<size_t> next{0};
    auto work = [&] {
        for (size_t i = next++; i < paths.size(); i = next++)
            decoded[i] = decodeQuietly(paths[i], &pictures[i]);
    };
    if (workers <= 1) {
        work();
        return;
    }
    std::vector<std::thread> threads;
    for (size_t i = 0; i < workers; ++i)
        threads.emplace_back(work);
    for (std::thread& thread : threads)
        thread.join();
}

}  // namespace

void TextureCache::preload(const std::vector<std::string>& fileNames) {
    std::vector<std::string> names;
    std::vector<std::string> paths;
    std::set<std::string, std::less<>> seen;
    for (const std::string& name : fileNames) {
        if (get(name) != nullptr)
            continue;
        std::string path = resolve(name);
        if (path.empty() || !seen.insert(path).second)
            continue;
        names.push_back(name);
        paths.push_back(std::move(path));
    }
    if (paths.empty())
        return;
    std::vector<Texture::Pixels> pictures(paths.size());
    std::vector<char> decoded(paths.size(), 0);
    decodeAll(paths, pictures, decoded);
    for (size_t i = 0; i < paths.size(); ++i) {
        if (!decoded[i])
            continue;
        Texture* texture = Texture::createFromDecodedFile(std::move(pictures[i]), paths[i]);
        if (texture == nullptr)
            continue;
        texture->retain();
        byPath_.emplace(paths[i], texture);
        pathByName_.emplace(names[i], paths[i]);
    }
}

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
    texture->retain();
    remove(fileName);
    byPath_.emplace(std::string(fileName), texture);
}

void TextureCache::removeAll() {
    auto textures = std::move(byPath_);
    byPath_.clear();
    pathByName_.clear();
    for (auto& [path, texture] : textures)
        texture->release();
}

void TextureCache::removeUnused() {
    for (auto it = byPath_.begin(); it != byPath_.end();) {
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
    forgetNamesOf(found->first);
    found->second->release();
    byPath_.erase(found);
}

void TextureCache::forgetNamesOf(const std::string& path) {
    std::erase_if(pathByName_, [&path](const auto& entry) { return entry.second == path; });
}

}  // namespace eng
