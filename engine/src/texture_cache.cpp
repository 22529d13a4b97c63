#include "eng/texture_cache.h"

#include "eng/event_sink.h"
#include "eng/log.h"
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
