#include "eng/particle_system.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "eng/director.h"
#include "eng/event_sink.h"
#include "eng/log.h"
#include "eng/platform.h"
#include "eng/texture.h"
#include "eng/texture_cache.h"
#include "plist.h"
#include "render_files.h"

namespace eng {

namespace {

uint64_t splitmix(uint64_t& state) {
    uint64_t z = (state += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}

Color4F colorOr(const plist::Value& dict, std::string_view key, Color4F fallback) {
    const plist::Value* v = dict.find(key);
    if (v == nullptr || v->type != plist::Value::Type::Array || v->items.size() != 4) {
        return fallback;
    }
    float c[4];
    for (size_t i = 0; i < 4; ++i) {
        if (v->items[i].type != plist::Value::Type::Number)
            return fallback;
        c[i] = float(v->items[i].number);
    }
    return {c[0], c[1], c[2], c[3]};
}

Vec2 pairOr(const plist::Value& dict, std::string_view key, Vec2 fallback) {
    const plist::Value* v = dict.find(key);
    if (v == nullptr || v->type != plist::Value::Type::Array || v->items.size() != 2 ||
        v->items[0].type != plist::Value::Type::Number ||
        v->items[1].type != plist::Value::Type::Number) {
        return fallback;
    }
    return {float(v->items[0].number), float(v->items[1].number)};
}

float clamp01(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}

}  // namespace

bool ParticleSystem::loadDef(std::string_view particleFile, ParticleDef& def) {
    const std::string path = render_files::find(particleFile);
    std::string xml;
    if (path.empty() || !render_files::readText(path, xml)) {
        logf("particles: missing particle file %.*s", int(particleFile.size()),
             particleFile.data());
        EventSink::emit("missing", {{"file", particleFile}, {"name", ""}});
        return false;
    }
    plist::Value root;
    std::string error;
    const size_t start = xml.find_first_not_of(" \t\r\n");
    const bool json = start != std::string::npos && xml[start] == '{';
    if (!(json ? plist::parseJson(xml, root, error) : plist::parse(xml, root, error))) {
        logf("particles: %s: %s", path.c_str(), error.c_str());
        return false;
    }
    if (root.type != plist::Value::Type::Dict) {
        logf("particles: %s: the top-level value is not a dictionary", path.c_str());
        return false;
    }
    ParticleDef d;
    auto number = [&root](std::string_view key, float fallback) {
        return float(root.numberOr(key, fallback));
    };
    d.texture = root.textOr("texture", d.texture);
    d.maxParticles = std::max(0, int(number("maxParticles", float(d.maxParticles))));
    d.duration = number("duration", d.duration);
    d.emissionRate = number("emissionRate", d.emissionRate);
    d.life = number("life", d.life);
    d.lifeVariance = number("lifeVariance", d.lifeVariance);
    d.speed = number("speed", d.speed);
    d.speedVariance = number("speedVariance", d.speedVariance);
    d.angle = number("angle", d.angle);
    d.angleVariance = number("angleVariance", d.angleVariance);
    d.startSize = number("startSize", d.startSize);
    d.startSizeVariance = number("startSizeVariance", d.startSizeVariance);
    d.endSize = number("endSize", d.endSize);
    d.endSizeVariance = number("endSizeVariance", d.endSizeVariance);
    d.startSpin = number("startSpin", d.startSpin);
    d.startSpinVariance = number("startSpinVariance", d.startSpinVariance);
    d.endSpin = number("endSpin", d.endSpin);
    d.endSpinVariance = number("endSpinVariance", d.endSpinVariance);
    d.startColor = colorOr(root, "startColor", d.startColor);
    d.startColorVariance = colorOr(root, "startColorVariance", d.startColorVariance);
    d.endColor = colorOr(root, "endColor", d.endColor);
    d.endColorVariance = colorOr(root, "endColorVariance", d.endColorVariance);
    d.gravity = pairOr(root, "gravity", d.gravity);
    d.positionVariance = pairOr(root, "positionVariance", d.positionVariance);
    d.additive = root.flagOr("additive", d.additive);
    // A picture next to the particle file may be named without its folder.
    if (!d.texture.empty() && render_files::find(d.texture).empty()) {
        const size_t slash = std::string_view(particleFile).rfind('/');
        if (slash != std::string_view::npos) {
            const std::string sibling = std::string(particleFile.substr(0, slash + 1)) + d.texture;
            if (!render_files::find(sibling).empty())
                d.texture = sibling;
        }
    }
    def = d;
    return true;
}

ParticleSystem* ParticleSystem::create(std::string_view particleFile) {
    return eng::create<ParticleSystem>(particleFile);
}

ParticleSystem* ParticleSystem::createWithDef(const ParticleDef& def) {
    return eng::create<ParticleSystem>(def);
}

bool ParticleSystem::init(std::string_view particleFile) {
    fileName_ = particleFile;
    ParticleDef def;
    if (!loadDef(particleFile, def)) {
        broken_ = true;
        def.maxParticles = 0;
    }
    return init(def);
}

bool ParticleSystem::init(const ParticleDef& def) {
    // Seeded from the engine's stream, so eng::seedRandom reproduces every emitter.
    random_ = (uint64_t(randomEngine()()) << 32) | uint64_t(randomEngine()());
    active_ = !broken_;
    apply(def);
    schedule(
        [this](float dt) {
            // Started anew during this frame (a touch's burst): the first step is the next frame's.
            if (resetIn_ != Director::instance().frameIndex())
                update(dt);
        },
        0.0f, "particles");
    return true;
}

ParticleSystem::~ParticleSystem() {
    if (texture_ != nullptr)
        texture_->release();
}

void ParticleSystem::apply(const ParticleDef& def) {
    def_ = def;
    blend_ = def.additive ? BlendFunc::additive() : BlendFunc::premultipliedAlpha();
    if (!def.texture.empty()) {
        if (Texture* texture = TextureCache::instance().add(def.texture))
            setTexture(texture);
    }
    particles_.reserve(size_t(std::max(0, def.maxParticles)));
}

void ParticleSystem::setTexture(Texture* texture) {
    if (texture != nullptr)
        texture->retain();
    if (texture_ != nullptr)
        texture_->release();
    texture_ = texture;
}

float ParticleSystem::emissionRate() const {
    if (def_.emissionRate >= 0)
        return def_.emissionRate;
    return def_.life > 0 ? float(def_.maxParticles) / def_.life : 0.0f;
}

void ParticleSystem::stopSystem() {
    active_ = false;
    emitDebt_ = 0;
}

void ParticleSystem::resetSystem() {
    resetIn_ = Director::instance().frameIndex();
    active_ = !broken_;
    elapsed_ = 0;
    emitDebt_ = 0;
    emitted_ = 0;
    particles_.clear();
}

float ParticleSystem::random11() {
    const uint64_t bits = splitmix(random_) >> 40;  // 24 bits
    return float(bits) / float(1u << 23) - 1.0f;
}

void ParticleSystem::emitOne() {
    const ParticleDef& d = def_;
    Particle p;
    p.timeLeft = std::max(0.0f, d.life + d.lifeVariance * random11());
    p.position = {d.positionVariance.x * random11(), d.positionVariance.y * random11()};
    const float angle = (d.angle + d.angleVariance * random11()) * std::numbers::pi_v<float> / 180;
    const float speed = d.speed + d.speedVariance * random11();
    p.velocity = {std::cos(angle) * speed, std::sin(angle) * speed};
    auto vary = [this](const Color4F& base, const Color4F& variance) {
        return Color4F{
            clamp01(base.r + variance.r * random11()), clamp01(base.g + variance.g * random11()),
            clamp01(base.b + variance.b * random11()), clamp01(base.a + variance.a * random11())};
    };
    const Color4F start = vary(d.startColor, d.startColorVariance);
    const Color4F end = vary(d.endColor, d.endColorVariance);
    const float startSize = std::max(0.0f, d.startSize + d.startSizeVariance * random11());
    const float endSize =
        d.endSize < 0 ? startSize : std::max(0.0f, d.endSize + d.endSizeVariance * random11());
    const float startSpin = d.startSpin + d.startSpinVariance * random11();
    const float endSpin = d.endSpin + d.endSpinVariance * random11();
    const float perSecond = p.timeLeft > 0 ? 1.0f / p.timeLeft : 0.0f;
    p.color = start;
    p.colorPerSecond = {(end.r - start.r) * perSecond, (end.g - start.g) * perSecond,
                        (end.b - start.b) * perSecond, (end.a - start.a) * perSecond};
    p.size = startSize;
    p.sizePerSecond = (endSize - startSize) * perSecond;
    p.spin = startSpin;
    p.spinPerSecond = (endSpin - startSpin) * perSecond;
    particles_.push_back(p);
    ++emitted_;
}

void ParticleSystem::update(float dt) {
    if (active_) {
        const float rate = emissionRate();
        if (rate > 0) {
            emitDebt_ += dt * rate;
            while (emitDebt_ >= 1.0f) {
                emitDebt_ -= 1.0f;
                if (particles_.size() < size_t(def_.maxParticles))
                    emitOne();
            }
        }
        elapsed_ += dt;
        if (def_.duration >= 0 && elapsed_ >= def_.duration)
            stopSystem();
    }
    for (size_t i = 0; i < particles_.size();) {
        Particle& p = particles_[i];
        p.timeLeft -= dt;
        if (p.timeLeft <= 0) {
            particles_[i] = particles_.back();
            particles_.pop_back();
            continue;
        }
        p.velocity += def_.gravity * dt;
        p.position += p.velocity * dt;
        p.color.r = clamp01(p.color.r + p.colorPerSecond.r * dt);
        p.color.g = clamp01(p.color.g + p.colorPerSecond.g * dt);
        p.color.b = clamp01(p.color.b + p.colorPerSecond.b * dt);
        p.color.a = clamp01(p.color.a + p.colorPerSecond.a * dt);
        p.size = std::max(0.0f, p.size + p.sizePerSecond * dt);
        p.spin += p.spinPerSecond * dt;
        ++i;
    }
    if (autoRemove_ && !active_ && particles_.empty() && parent() != nullptr)
        removeFromParent();
}

void ParticleSystem::draw(Renderer& renderer, const AffineTransform& nodeToWorld) {
    if (particles_.empty())
        return;
    const float opacity = displayedOpacity() / 255.0f;
    const Color3B tint = displayedColor();
    Quad* quads = renderer.addQuads({texture_, nullptr, blend_}, globalZOrder(), particles_.size());
    for (const Particle& p : particles_) {
        const float half = p.size * 0.5f;
        const float radians = -p.spin * std::numbers::pi_v<float> / 180;
        const float c = std::cos(radians) * half, s = std::sin(radians) * half;
        auto corner = [&](float x, float y) {
            return nodeToWorld.apply(
                Vec2{p.position.x + x * c - y * s, p.position.y + x * s + y * c});
        };
        const float a = p.color.a * opacity;
        const Color4B color{uint8_t(p.color.r * a * tint.r + 0.5f),
                            uint8_t(p.color.g * a * tint.g + 0.5f),
                            uint8_t(p.color.b * a * tint.b + 0.5f), uint8_t(a * 255 + 0.5f)};
        *quads++ = {{corner(-1, -1), color, {0, 1}},
                    {corner(1, -1), color, {1, 1}},
                    {corner(-1, 1), color, {0, 0}},
                    {corner(1, 1), color, {1, 0}}};
    }
}

}  // namespace eng
