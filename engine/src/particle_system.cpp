/*
 * Loads particle definitions, simulates the particles and draws them as one batch of quads.
 * loadDef reads a file into a ParticleDef, and init applies it and schedules update for each
 * frame. An update emits what is due, checks the duration, ages the particles and finally may
 * remove the node; draw turns the same particles_ list into quads. Positions are local to the
 * node, so particles move along with it. A file that cannot be loaded still gives a node, marked
 * broken_, which stays inactive and draws nothing.
 */
#include "eng/particle_system.h"

#include <algorithm>
#include <cmath>
#include <limits>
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

// Beyond these a particle file is mistaken: more particles than a screen can show, and more a
// second than the frame could emit.
constexpr double kMostParticles = 10000;
constexpr double kHighestEmissionRate = 100000;

uint64_t splitmix(uint64_t& state) {
    // The state moves by adding an odd constant, so it passes through all 64-bit values before
    // repeating, whatever the seed. The lines below mix a copy and leave the state alone.
    uint64_t z = (state += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}

// Reads the keys of a particle file's dictionary. A value that is no finite number, or that
// lies outside what its key can mean, is refused (the default stays) or clamped, with a log
// line naming the file and the key: a rate the emitter cannot count down or a count beyond
// int would freeze or mislead it.
class DefReader {
  public:
    DefReader(const plist::Value& root, const std::string& path) : root_(root), path_(path) {}

    // Any number a float holds.
    float number(std::string_view key, float fallback) const {
        const double value = root_.numberOr(key, fallback);
        if (!usable(value)) {
            refuse(key, value);
            return fallback;
        }
        return float(value);
    }

    // A number of a key with a range of its own: clamped into it.
    float clamped(std::string_view key, float fallback, double lowest, double highest) const {
        const double value = root_.numberOr(key, fallback);
        // Tested first because a NaN is neither below nor above the limits and would slip past the
        // range check. An infinity does compare, so it is clamped to the nearer limit.
        if (std::isnan(value)) {
            refuse(key, value);
            return fallback;
        }
        if (value < lowest || value > highest) {
            const double inRange = std::clamp(value, lowest, highest);
            logf("particles: %s: %.*s of %g is out of range; %g is used", path_.c_str(),
                 int(key.size()), key.data(), value, inRange);
            return float(inRange);
        }
        return float(value);
    }

    Color4F color(std::string_view key, Color4F fallback) const {
        float c[4];
        // On failure the array may be filled in part or not at all, so it is read only after
        // components() succeeds.
        return components(key, c, 4) ? Color4F{c[0], c[1], c[2], c[3]} : fallback;
    }

    Vec2 pair(std::string_view key, Vec2 fallback) const {
        float c[2];
        return components(key, c, 2) ? Vec2{c[0], c[1]} : fallback;
    }

  private:
    static bool usable(double value) {
        // The second test is for doubles that are finite but too large for a float: 1e39 would not
        // survive the conversion.
        return std::isfinite(value) && std::fabs(value) <= std::numeric_limits<float>::max();
    }

    void refuse(std::string_view key, double value) const {
        logf("particles: %s: %.*s of %g is not a usable number; the default is kept", path_.c_str(),
             int(key.size()), key.data(), value);
    }

    // An array of exactly `count` numbers; anything else keeps the default.
    bool components(std::string_view key, float* out, size_t count) const {
        const plist::Value* v = root_.find(key);
        // A missing key and a wrong shape, such as three numbers for a colour, both give the
        // default without a log line; an unusable number inside a well-formed array is logged.
        if (v == nullptr || v->type != plist::Value::Type::Array || v->items.size() != count)
            return false;
        for (size_t i = 0; i < count; ++i) {
            if (v->items[i].type != plist::Value::Type::Number)
                return false;
            const double value = v->items[i].number;
            if (!usable(value)) {
                refuse(key, value);
                return false;
            }
            out[i] = float(value);
        }
        return true;
    }

    // Held by reference, so the reader must not outlive the parsed root and the path; loadDef
    // declares both before it.
    const plist::Value& root_;
    const std::string& path_;
};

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
    // The content decides the format, not the file's extension: an opening brace as the first
    // character that is not blank means JSON, and everything else goes to the plist parser.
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
    // Filled as a local copy starting from the defaults, which also serve as fallbacks below, so
    // the caller's def is untouched when loading fails.
    ParticleDef d;
    const DefReader read(root, path);
    d.texture = root.textOr("texture", d.texture);
    // Clamping comes before the cast, which keeps the value well inside int; the cast drops
    // fractions, so 12.7 becomes 12.
    d.maxParticles = int(read.clamped("maxParticles", float(d.maxParticles), 0, kMostParticles));
    d.duration = read.number("duration", d.duration);
    // Below 0 it means "as many as maxParticles over life".
    d.emissionRate = read.clamped("emissionRate", d.emissionRate, -1, kHighestEmissionRate);
    d.life = read.number("life", d.life);
    d.lifeVariance = read.number("lifeVariance", d.lifeVariance);
    d.speed = read.number("speed", d.speed);
    d.speedVariance = read.number("speedVariance", d.speedVariance);
    d.angle = read.number("angle", d.angle);
    d.angleVariance = read.number("angleVariance", d.angleVariance);
    d.startSize = read.number("startSize", d.startSize);
    d.startSizeVariance = read.number("startSizeVariance", d.startSizeVariance);
    d.endSize = read.number("endSize", d.endSize);
    d.endSizeVariance = read.number("endSizeVariance", d.endSizeVariance);
    d.startSpin = read.number("startSpin", d.startSpin);
    d.startSpinVariance = read.number("startSpinVariance", d.startSpinVariance);
    d.endSpin = read.number("endSpin", d.endSpin);
    d.endSpinVariance = read.number("endSpinVariance", d.endSpinVariance);
    d.startColor = read.color("startColor", d.startColor);
    d.startColorVariance = read.color("startColorVariance", d.startColorVariance);
    d.endColor = read.color("endColor", d.endColor);
    d.endColorVariance = read.color("endColorVariance", d.endColorVariance);
    d.gravity = read.pair("gravity", d.gravity);
    d.positionVariance = read.pair("positionVariance", d.positionVariance);
    d.additive = root.flagOr("additive", d.additive);
    // A picture next to the particle file may be named without its folder.
    if (!d.texture.empty() && render_files::find(d.texture).empty()) {
        const size_t slash = std::string_view(particleFile).rfind('/');
        if (slash != std::string_view::npos) {
            // For "fx/fire.plist" naming "spark.png" this tries "fx/spark.png". The name as
            // written has precedence, and it also stays if neither is found.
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
        // Must be set before init(def), which derives active_ from it; resetSystem consults it
        // too, so a restart does not wake a broken emitter.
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
    // The node is the schedule's target, so the updates pause with it, and ~Node unschedules them
    // before the captured `this` goes stale.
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
        // With no texture name, or when the cache returns null, the texture set earlier stays in
        // place.
        if (Texture* texture = TextureCache::instance().add(def.texture))
            setTexture(texture);
    }
    // update() stops emitting at maxParticles, so this one allocation is enough and the list does
    // not grow in the middle of an effect.
    particles_.reserve(size_t(std::max(0, def.maxParticles)));
}

void ParticleSystem::setTexture(Texture* texture) {
    // Retained before the old one is released, so passing the texture already in use cannot
    // destroy it in between.
    if (texture != nullptr)
        texture->retain();
    if (texture_ != nullptr)
        texture_->release();
    texture_ = texture;
}

float ParticleSystem::emissionRate() const {
    // A rate of 0 is taken literally and emits nothing. A negative one is derived so that the list
    // is about full once the first particles die: 100 particles with a life of 2 seconds give 50 a
    // second. A life of 0 or less gives 0 instead of a division by zero.
    if (def_.emissionRate >= 0)
        return def_.emissionRate;
    return def_.life > 0 ? float(def_.maxParticles) / def_.life : 0.0f;
}

void ParticleSystem::stopSystem() {
    // Only emission ends; particles already in the air keep moving in update() until their time
    // runs out.
    active_ = false;
    emitDebt_ = 0;
}

void ParticleSystem::resetSystem() {
    // Remembers the frame, so that the scheduled step skips it if it comes later in the same frame
    // and the new run starts with a full step.
    resetIn_ = Director::instance().frameIndex();
    active_ = !broken_;
    elapsed_ = 0;
    emitDebt_ = 0;
    emitted_ = 0;
    particles_.clear();
}

float ParticleSystem::random11() {
    const uint64_t bits = splitmix(random_) >> 40;  // 24 bits
    // Gives values from -1 up to but not including 1. Dividing 24 bits by 2^23 gives 0 to just
    // under 2, and a float holds 24 bits exactly, so nothing rounds up to 1: a draw of 0 gives -1
    // and a draw of 2^23 gives 0.
    return float(bits) / float(1u << 23) - 1.0f;
}

// Each random11() call advances the emitter's stream, so the sequence of draws is part of the
// result: adding, dropping or reordering one changes all later particles for the same seed. Braced
// lists evaluate from left to right, which fixes the order within colours and pairs.
void ParticleSystem::emitOne() {
    const ParticleDef& d = def_;
    Particle p;
    // Variance may push the life below 0; it is then 0, and the ageing loop of the same update
    // drops the particle before it is drawn.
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
    // A negative end size means that the size stays as it started. The test looks at the
    // definition's value, before variance, and in that case no random number is drawn.
    const float endSize =
        d.endSize < 0 ? startSize : std::max(0.0f, d.endSize + d.endSizeVariance * random11());
    const float startSpin = d.startSpin + d.startSpinVariance * random11();
    const float endSpin = d.endSpin + d.endSpinVariance * random11();
    // Turns start and end values into constant rates: a size going from 10 to 4 over 2 seconds
    // changes by -3 a second. With no life the rates are 0, which avoids dividing by zero.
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
        // Emission comes before ageing, so new particles are already moved by this frame's full
        // dt.
        const float rate = emissionRate();
        if (rate > 0) {
            // Counted down in one step: at a large rate, taking 1 at a time from the float
            // would change it no more and never end.
            emitDebt_ += dt * rate;
            const float due = std::floor(emitDebt_);
            // The fraction is carried over to the next frame: at 50 a second a step of 0.05
            // seconds makes 2.5 due, of which 2 are emitted and 0.5 stays.
            emitDebt_ -= due;
            const size_t most = size_t(std::max(0, def_.maxParticles));
            // A definition applied later may allow fewer particles than are alive; the test keeps
            // the unsigned subtraction from wrapping to a huge number.
            const size_t room = most > particles_.size() ? most - particles_.size() : 0;
            // Compared as floats first, so a very large `due` is not cast. Particles that find no
            // room are dropped and not owed to later frames, because the debt is already settled.
            const size_t count = due < float(room) ? size_t(due) : room;
            for (size_t n = 0; n < count; ++n)
                emitOne();
        }
        elapsed_ += dt;
        // A negative duration runs until stopSystem() is called. With a duration of 0 the emitter
        // stops after its first step, which has emitted by then.
        if (def_.duration >= 0 && elapsed_ >= def_.duration)
            stopSystem();
    }
    for (size_t i = 0; i < particles_.size();) {
        Particle& p = particles_[i];
        p.timeLeft -= dt;
        if (p.timeLeft <= 0) {
            // Fills the gap with the last particle instead of shifting the rest, so the list keeps
            // no order. The index stays, because the particle moved here has not been aged yet;
            // `p` must not be used after this.
            particles_[i] = particles_.back();
            particles_.pop_back();
            continue;
        }
        // Velocity changes first and the new value moves the particle: from rest, gravity of -100
        // over 0.1 seconds gives a speed of -10 and a move of -1 in that step.
        p.velocity += def_.gravity * dt;
        p.position += p.velocity * dt;
        // Rounding over many steps can carry a channel slightly past its end value; the clamp
        // keeps it in the 0 to 1 range that draw() needs for its byte conversion.
        p.color.r = clamp01(p.color.r + p.colorPerSecond.r * dt);
        p.color.g = clamp01(p.color.g + p.colorPerSecond.g * dt);
        p.color.b = clamp01(p.color.b + p.colorPerSecond.b * dt);
        p.color.a = clamp01(p.color.a + p.colorPerSecond.a * dt);
        p.size = std::max(0.0f, p.size + p.sizePerSecond * dt);
        p.spin += p.spinPerSecond * dt;
        ++i;
    }
    // Has to stay the last step, because leaving the parent may release the final reference and
    // destroy this object. An emitter that is still active is kept even when it has no particles
    // at the moment.
    if (autoRemove_ && !active_ && particles_.empty() && parent() != nullptr)
        removeFromParent();
}

void ParticleSystem::draw(Renderer& renderer, const AffineTransform& nodeToWorld) {
    if (particles_.empty())
        return;
    const float opacity = displayedOpacity() / 255.0f;
    const Color3B tint = displayedColor();
    // Room is requested for exactly as many quads as there are particles, so the loop below must
    // write one for each and skip none.
    Quad* quads = renderer.addQuads({texture_, nullptr, blend_}, globalZOrder(), particles_.size());
    for (const Particle& p : particles_) {
        const float half = p.size * 0.5f;
        const float radians = -p.spin * std::numbers::pi_v<float> / 180;
        // The half size is folded into cosine and sine, so corners given as -1 and 1 are scaled
        // and turned in one step. The negated angle makes a positive spin clockwise with y up, as
        // node rotation is.
        const float c = std::cos(radians) * half, s = std::sin(radians) * half;
        auto corner = [&](float x, float y) {
            return nodeToWorld.apply(
                Vec2{p.position.x + x * c - y * s, p.position.y + x * s + y * c});
        };
        const float a = p.color.a * opacity;
        // Colour channels are multiplied by alpha here, as the premultiplied blend expects. The
        // tint already runs to 255 and so scales them to bytes, while alpha needs its own 255.
        // Adding 0.5 rounds to the nearest value: full red at alpha 0.5 with a white tint gives
        // 127.5 and is stored as 128.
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
