#pragma once
// Particle emitters. A ".plist" particle file is an XML property list whose top-level <dict>
// holds any of these keys (absent keys keep the ParticleDef defaults below):
//
//   texture            <string>   picture file name on the search paths ("" = solid squares)
//   maxParticles       <integer>  particles alive at once, 0 to 10000
//   duration           <real>     seconds of emission; -1 emits without end
//   emissionRate       <real>     particles per second, up to 100000; absent or below 0:
//                                 maxParticles / life
//   life, lifeVariance                             <real> seconds
//   speed, speedVariance                           <real> design units per second
//   angle, angleVariance                           <real> degrees, 0 = right, counter-clockwise
//   startSize, startSizeVariance, endSize, endSizeVariance   <real> units (endSize -1 = start)
//   startSpin, startSpinVariance, endSpin, endSpinVariance   <real> degrees, clockwise
//   startColor, startColorVariance, endColor, endColorVariance
//                      <array> of four <real> 0..1: red, green, blue, alpha
//   gravity            <array> of two <real>: units per second squared
//   positionVariance   <array> of two <real>: half-extent of the emission area around the origin
//   additive           <true/> or <false/>: additive blending
//
// maxParticles and emissionRate outside their ranges are clamped into them; a number that is
// not finite, or beyond what a float holds, is refused and the default stays. Either way a log
// line names the file and the key.
//
// The same keys may instead be written as one JSON object (a file starting with "{"), with
// colours and pairs as arrays of numbers and additive as true/false or "true"/"false"; the
// asset tools write particle files this way.
//
// A value is "base ± variance", drawn uniformly. Particles live in the emitter's own
// coordinates (they move with it) and are emitted at its origin. Emitters draw their random
// numbers from a source of their own, so they never disturb the game's random sequence; each
// source is seeded from eng::randomEngine(), so eng::seedRandom makes runs repeatable.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "eng/node.h"
#include "eng/renderer.h"

namespace eng {

class Texture;

struct ParticleDef {
    std::string texture;
    int maxParticles = 100;
    float duration = -1.0f;
    float emissionRate = -1.0f;  // -1: maxParticles / life
    float life = 1.0f, lifeVariance = 0.0f;
    float speed = 100.0f, speedVariance = 0.0f;
    float angle = 90.0f, angleVariance = 0.0f;
    float startSize = 16.0f, startSizeVariance = 0.0f;
    float endSize = -1.0f, endSizeVariance = 0.0f;
    float startSpin = 0.0f, startSpinVariance = 0.0f;
    float endSpin = 0.0f, endSpinVariance = 0.0f;
    Color4F startColor{1, 1, 1, 1}, startColorVariance{0, 0, 0, 0};
    Color4F endColor{1, 1, 1, 0}, endColorVariance{0, 0, 0, 0};
    Vec2 gravity{0, 0};
    Vec2 positionVariance{0, 0};
    bool additive = false;
};

class ParticleSystem : public Node {
  public:
    static constexpr float kEndless = -1.0f;

    // From a particle file. A missing or unreadable file gives an emitter that never emits,
    // a log line and (when missing) a `missing` event {"file", "name": ""}.
    static ParticleSystem* create(std::string_view particleFile);
    static ParticleSystem* createWithDef(const ParticleDef& def);

    // Reads a particle file into a def; false with a log line naming the file and line.
    static bool loadDef(std::string_view particleFile, ParticleDef& def);

    const std::string& fileName() const { return fileName_; }
    const ParticleDef& def() const { return def_; }
    void setDuration(float seconds) { def_.duration = seconds; }
    float duration() const { return def_.duration; }
    void setEmissionRate(float perSecond) { def_.emissionRate = perSecond; }
    float emissionRate() const;
    void setTexture(Texture* texture);
    Texture* texture() const { return texture_; }
    void setBlendFunc(BlendFunc blend) { blend_ = blend; }
    BlendFunc blendFunc() const { return blend_; }
    // Removes the emitter from its parent once it has stopped and its last particle died.
    void setAutoRemoveOnFinish(bool on) { autoRemove_ = on; }

    // Ends emission; living particles fade out over their remaining life.
    void stopSystem();
    // Starts anew: no particles, full duration ahead. Its first step is on the frame after the
    // one it is called in, so a burst of D seconds started by a touch lasts exactly ceil(30 D)
    // frames.
    void resetSystem();
    bool isActive() const { return active_; }
    size_t particleCount() const { return particles_.size(); }
    // Total particles emitted since creation or the last reset.
    uint64_t emittedCount() const { return emitted_; }

    // Advances by dt seconds; scheduled every frame while the emitter is running.
    void update(float dt);
    void draw(Renderer& renderer, const AffineTransform& nodeToWorld) override;

    // Used by eng::create.
    ParticleSystem() = default;
    bool init(const ParticleDef& def);
    bool init(std::string_view particleFile);

  protected:
    ~ParticleSystem() override;

  private:
    struct Particle {
        Vec2 position, velocity;
        Color4F color, colorPerSecond;
        float size = 0, sizePerSecond = 0;
        float spin = 0, spinPerSecond = 0;
        float timeLeft = 0;
    };
    void apply(const ParticleDef& def);
    void emitOne();
    float random11();  // uniform in [-1, 1]

    std::string fileName_;
    ParticleDef def_;
    Texture* texture_ = nullptr;  // retained
    BlendFunc blend_;
    std::vector<Particle> particles_;
    bool active_ = true;
    bool autoRemove_ = false;
    bool broken_ = false;
    float elapsed_ = 0;
    float emitDebt_ = 0;
    uint64_t emitted_ = 0;
    // The director's frame count at the last reset; no step is taken in that frame.
    uint64_t resetIn_ = ~uint64_t(0);
    uint64_t random_ = 0;
};

}  // namespace eng
