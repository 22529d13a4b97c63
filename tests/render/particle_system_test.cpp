/*
 * Checks the particle emitter by its running total, its living particles and the pixels it draws.
 * Most tests build a definition in code, advance the emitter by hand in steps of 1/30 s and
 * compare the counts with rate times time; one runs it under the director to pin down the frame on
 * which a restarted burst begins. The rest read definitions from files, where an absent or
 * malformed file must give an emitter that stays silent and a bad value must be clamped or
 * replaced by its default. The log lines are compared as exact text, so rewording a message means
 * changing it here too.
 */
#include "eng/particle_system.h"

#include <gtest/gtest.h>

#include "eng/director.h"
#include "eng/event_dispatcher.h"
#include "eng/event_sink.h"
#include "eng/platform.h"
#include "eng/scene.h"
#include "render_fixture.h"

namespace {

using eng::ParticleDef;
using eng::ParticleSystem;

constexpr float kFrame = 1.0f / 30.0f;

// Builds on the renderer and the asset folder of the base fixture. Time passes for an emitter when
// a test calls update(), or steps the director.
class ParticleSystemTest : public render_testing::RenderTest {
  protected:
    // Red squares that stay where they are born.
    static ParticleDef stillRedSquares() {
        // Zero speed keeps the 20-unit squares centred on the emitter, so the pixel at its
        // position tells whether a particle is alive. At 30 per second and a life of 0.5 s about
        // 15 live at once, well below the maximum of 50.
        ParticleDef def;
        def.maxParticles = 50;
        def.emissionRate = 30;
        def.life = 0.5f;
        def.speed = 0;
        def.startSize = def.endSize = 20;
        def.startColor = def.endColor = {1, 0, 0, 1};
        return def;
    }

    // Renders the emitter directly, without a director frame, so drawing does not advance the
    // particles.
    void drawFrame(ParticleSystem* emitter) {
        eng::Node* root = eng::Node::create();
        root->addChild(emitter);
        renderer->renderFrame(root, 0);
    }
};

TEST_F(ParticleSystemTest, EmitsWhileRunningAndStopsEmittingAfterStop) {
    ParticleSystem* emitter = ParticleSystem::createWithDef(stillRedSquares());
    emitter->setPosition(480, 320);
    for (int i = 0; i < 10; ++i)
        emitter->update(kFrame);
    EXPECT_EQ(emitter->emittedCount(), 10u);  // 30 per second for 1/3 s
    EXPECT_GT(emitter->particleCount(), 0u);
    drawFrame(emitter);
    EXPECT_EQ(pixel(480, 320), eng::Color4B(255, 0, 0, 255));

    emitter->stopSystem();
    EXPECT_FALSE(emitter->isActive());
    // One second is twice a particle's life, so those already emitted die out while the total
    // stays at 10.
    for (int i = 0; i < 30; ++i)
        emitter->update(kFrame);
    EXPECT_EQ(emitter->emittedCount(), 10u);
    EXPECT_EQ(emitter->particleCount(), 0u);
    drawFrame(emitter);
    EXPECT_EQ(pixel(480, 320), eng::Color4B(0, 0, 0, 255));
}

TEST_F(ParticleSystemTest, DurationEndsEmissionAndEndlessNeverDoes) {
    ParticleDef def = stillRedSquares();
    def.duration = 0.5f;
    ParticleSystem* timed = ParticleSystem::createWithDef(def);
    def.duration = ParticleSystem::kEndless;
    ParticleSystem* endless = ParticleSystem::createWithDef(def);
    for (int i = 0; i < 90; ++i) {
        timed->update(kFrame);
        endless->update(kFrame);
    }
    EXPECT_FALSE(timed->isActive());
    // 0.5 s at 30 per second gives 15. The endless emitter makes 90 in 3 s, more than its maximum
    // of 50, because the total also counts particles that have already died.
    EXPECT_EQ(timed->emittedCount(), 15u);
    EXPECT_TRUE(endless->isActive());
    EXPECT_EQ(endless->emittedCount(), 90u);
}

// Started anew while a frame runs (a touch's burst), an emitter takes its first step on the next
// frame: a 0.5 s burst emits its last particle and stops exactly 15 frames after the touch's.
TEST_F(ParticleSystemTest, AResetDuringAFrameTakesItsFirstStepOnTheNext) {
    ParticleDef def = stillRedSquares();
    def.duration = 0.5f;
    eng::Director& director = eng::Director::instance();
    eng::Scene* scene = eng::Scene::create();
    director.runWithScene(scene);
    ParticleSystem* burst = ParticleSystem::createWithDef(def);
    scene->addChild(burst);
    // 40 frames are 1.33 s, so the emitter's first 0.5 s run is over before the touch restarts it.
    director.stepFrames(40);
    ASSERT_FALSE(burst->isActive());
    auto* listener = eng::EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [burst](eng::Touch*) {
        burst->resetSystem();
        return true;
    };
    director.eventDispatcher().addEventListenerWithSceneGraphPriority(listener, burst);
    director.eventDispatcher().queueTouch(eng::TouchPhase::Began, 1, {1, 1});
    director.stepFrame();
    EXPECT_EQ(burst->emittedCount(), 0u) << "nothing in the touch's own frame";
    // 14 steps make 0.467 s of the 0.5 s, so the burst is still running; the next one ends it.
    director.stepFrames(14);
    EXPECT_TRUE(burst->isActive());
    director.stepFrames(1);
    EXPECT_FALSE(burst->isActive());
    EXPECT_EQ(burst->emittedCount(), 15u);
    // This fixture adds no director reset of its own, so the test drops the scene it ran.
    eng::Director::reset();
}

TEST_F(ParticleSystemTest, ResetStartsAnew) {
    ParticleDef def = stillRedSquares();
    def.duration = 0.2f;
    ParticleSystem* emitter = ParticleSystem::createWithDef(def);
    for (int i = 0; i < 30; ++i)
        emitter->update(kFrame);
    ASSERT_FALSE(emitter->isActive());
    emitter->resetSystem();
    EXPECT_TRUE(emitter->isActive());
    EXPECT_EQ(emitter->particleCount(), 0u);
    for (int i = 0; i < 30; ++i)
        emitter->update(kFrame);
    // 0.2 s at 30 per second is 6. A reset that kept the old total would give 12.
    EXPECT_EQ(emitter->emittedCount(), 6u);
}

TEST_F(ParticleSystemTest, SameSeedSameParticlesWithoutTouchingTheGamesGenerator) {
    // The spread in speed and angle is what makes the seed visible; particles that stay where they
    // are born would draw the same frame for any seed.
    ParticleDef def = stillRedSquares();
    def.speed = 200;
    def.speedVariance = 150;
    def.angleVariance = 180;
    def.startSize = def.endSize = 4;
    auto frameAfterSeed = [&](uint64_t seed) {
        eng::seedRandom(seed);
        // The first number the game would draw after this seed. After seeding again and running
        // the emitter, lrand48() must still return it, which holds only if the emitter took
        // nothing from that sequence.
        const long gameDraw = lrand48();
        eng::seedRandom(seed);
        ParticleSystem* emitter = ParticleSystem::createWithDef(def);
        emitter->setPosition(480, 320);
        for (int i = 0; i < 10; ++i)
            emitter->update(kFrame);
        // The emitter drew its numbers from its own source, not from the game's.
        EXPECT_EQ(lrand48(), gameDraw);
        drawFrame(emitter);
        return renderer->readFrame();
    };
    const std::vector<uint8_t> first = frameAfterSeed(7);
    EXPECT_EQ(frameAfterSeed(7), first);
    // Another seed must change the picture: the emitter's own source still follows seedRandom().
    EXPECT_NE(frameAfterSeed(8), first);
}

// The same definition as an XML property list and as JSON. The XML names its texture relative to
// its own folder and the JSON by its full asset path, and both must end as particles/dot.png. The
// JSON also gives "additive" as a string, which must count as true.
TEST_F(ParticleSystemTest, ReadsItsFileInEitherForm) {
    writePicture("particles/dot.png", 4, 4, {255, 255, 255, 255});
    assets.write("particles/burst.plist", R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "x">
<plist version="1.0">
<dict>
    <key>texture</key><string>dot.png</string>
    <key>maxParticles</key><integer>12</integer>
    <key>duration</key><real>0.25</real>
    <key>startColor</key><array><real>1</real><real>0.5</real><real>0</real><real>1</real></array>
    <key>gravity</key><array><real>0</real><real>-10</real></array>
    <key>additive</key><true/>
</dict>
</plist>
)");
    assets.write("particles/burst.json.plist", R"({"texture": "particles/dot.png",
        "maxParticles": 12, "duration": 0.25, "startColor": [1, 0.5, 0, 1],
        "gravity": [0, -10], "additive": "true"})");
    for (const char* file : {"particles/burst.plist", "particles/burst.json.plist"}) {
        ParticleDef def;
        ASSERT_TRUE(ParticleSystem::loadDef(file, def)) << file;
        EXPECT_EQ(def.texture, "particles/dot.png") << file;
        EXPECT_EQ(def.maxParticles, 12) << file;
        EXPECT_FLOAT_EQ(def.duration, 0.25f) << file;
        EXPECT_FLOAT_EQ(def.startColor.g, 0.5f) << file;
        EXPECT_FLOAT_EQ(def.gravity.y, -10) << file;
        EXPECT_TRUE(def.additive) << file;
        ParticleSystem* emitter = ParticleSystem::create(file);
        EXPECT_NE(emitter->texture(), nullptr) << file;
        EXPECT_EQ(emitter->blendFunc(), eng::BlendFunc::additive()) << file;
    }
}

TEST_F(ParticleSystemTest, MissingOrBrokenFileGivesAnEmitterThatNeverEmits) {
    // The value x is not a number, so this file exists but cannot be read as a definition.
    assets.write("particles/broken.plist", "<plist><dict><key>life</key><real>x</real></dict>");
    eng::EventRecorder events;
    for (const char* file : {"particles/none.plist", "particles/broken.plist"}) {
        ParticleSystem* emitter = ParticleSystem::create(file);
        ASSERT_NE(emitter, nullptr);
        for (int i = 0; i < 30; ++i)
            emitter->update(kFrame);
        EXPECT_EQ(emitter->emittedCount(), 0u) << file;
        // A reset normally starts emission anew; here even a whole second in one step must bring
        // no particle.
        emitter->resetSystem();
        emitter->update(1);
        EXPECT_EQ(emitter->emittedCount(), 0u) << file;
    }
    const auto missing = events.named("missing");
    // Only the absent file is reported as missing. The broken one is reported in the log instead,
    // with the line of the fault.
    ASSERT_EQ(missing.size(), 1u);
    EXPECT_EQ(missing[0].text("file"), "particles/none.plist");
    bool lineNamed = false;
    for (const eng::Event& e : events.named("log")) {
        lineNamed = lineNamed || e.text("text").find("line 1") != std::string::npos;
    }
    EXPECT_TRUE(lineNamed);
}

// Out-of-range values are clamped or refused as the file is read, each with a line naming the
// file and the key; an emissionRate of 1e9 froze the frame and a maxParticles of 1e308 was no
// int at all.
TEST_F(ParticleSystemTest, OutOfRangeValuesAreClampedOrRefusedWithALineNamingFileAndKey) {
    // One key with a bad value, the log line it must cause and the definition expected afterwards.
    // Fields the entry does not touch hold the defaults: 100 particles, a rate of -1, a life of 1
    // and no gravity.
    struct Case {
        std::string entry;
        std::string logged;  // after "particles: <path>: "
        int maxParticles;
        float emissionRate;
        float life;
        eng::Vec2 gravity;
    };
    // Finite values beyond a limit are brought to that limit, while nan, inf and 1e39, which is
    // above the largest float of about 3.4e38, leave the default in place. 1e308 is still a finite
    // double, so maxParticles is clamped rather than refused.
    const Case cases[] = {
        {"<key>emissionRate</key><real>1e9</real>",
         "emissionRate of 1e+09 is out of range; 100000 is used",
         100,
         100000,
         1,
         {0, 0}},
        {"<key>maxParticles</key><real>1e308</real>",
         "maxParticles of 1e+308 is out of range; 10000 is used",
         10000,
         -1,
         1,
         {0, 0}},
        {"<key>maxParticles</key><integer>-5</integer>",
         "maxParticles of -5 is out of range; 0 is used",
         0,
         -1,
         1,
         {0, 0}},
        {"<key>life</key><real>nan</real>",
         "life of nan is not a usable number; the default is kept",
         100,
         -1,
         1,
         {0, 0}},
        {"<key>life</key><real>1e39</real>",
         "life of 1e+39 is not a usable number; the default is kept",
         100,
         -1,
         1,
         {0, 0}},
        {"<key>gravity</key><array><real>inf</real><real>0</real></array>",
         "gravity of inf is not a usable number; the default is kept",
         100,
         -1,
         1,
         {0, 0}},
    };
    for (const Case& c : cases) {
        const std::string path =
            assets.write("particles/odd.plist", "<plist><dict>" + c.entry + "</dict></plist>");
        // A recorder of its own for each case, so the log holds this file's lines and the
        // comparison also fails on an extra one.
        eng::EventRecorder events;
        ParticleSystem* emitter = ParticleSystem::create("particles/odd.plist");
        ASSERT_NE(emitter, nullptr);
        EXPECT_EQ(emitter->def().maxParticles, c.maxParticles) << c.entry;
        EXPECT_EQ(emitter->def().emissionRate, c.emissionRate) << c.entry;
        EXPECT_EQ(emitter->def().life, c.life) << c.entry;
        EXPECT_EQ(emitter->def().gravity, c.gravity) << c.entry;
        const std::vector<std::string> lines = {"particles: " + path + ": " + c.logged};
        std::vector<std::string> logged;
        for (const eng::Event& e : events.named("log"))
            logged.push_back(e.text("text"));
        EXPECT_EQ(logged, lines);
        // At the clamped rate of 100000 some 3333 particles are due in this one frame, and the
        // maximum of 100 must hold them back.
        emitter->update(kFrame);
        EXPECT_LE(emitter->particleCount(), size_t(c.maxParticles));
    }
}

// A rate set in code that a float cannot count down one by one still ends the frame, with the
// emitter filled to its maximum.
TEST_F(ParticleSystemTest, AHugeRateFillsTheEmitterAndTheFrameEnds) {
    ParticleSystem* emitter = ParticleSystem::createWithDef(stillRedSquares());
    // 3e9 per second makes 1e8 particles due in one frame. Above 2^24, about 16.8 million, taking
    // 1 from a float can leave it unchanged, so a loop counting down that way would not end.
    emitter->setEmissionRate(3e9f);
    emitter->update(kFrame);
    EXPECT_EQ(emitter->particleCount(), 50u);
    emitter->update(kFrame);
    // The 50 particles are still within their 0.5 s life, so there is no free place and the second
    // frame adds none.
    EXPECT_EQ(emitter->emittedCount(), 50u);
}

// Reading a property list recurses once per level, so a file nested without end overflowed the
// stack; past 64 levels it is refused like any malformed file.
TEST_F(ParticleSystemTest, ParticleFilesNestedTooDeeplyAreRefused) {
    const std::string xml = "<plist><dict><key>life</key>";
    struct Case {
        std::string text;
        std::string logged;
    };
    std::string arrays;
    // The arrays are left unclosed, because the reader must give up at the depth limit, long
    // before it reaches the end of the text.
    for (int i = 0; i < 100000; ++i)
        arrays += "<array>";
    const Case cases[] = {
        {xml + arrays, "line 1: nested deeper than 64 levels"},
        {"{\"life\": " + std::string(1000, '[') + std::string(1000, ']') + "}",
         "nested deeper than 64 levels"},
    };
    for (const Case& c : cases) {
        const std::string path = assets.write("particles/deep.plist", c.text);
        eng::EventRecorder events;
        ParticleSystem* emitter = ParticleSystem::create("particles/deep.plist");
        ASSERT_NE(emitter, nullptr);
        // A whole second in one step: a refused file must give an emitter that stays silent, as a
        // broken one does.
        emitter->update(1);
        EXPECT_EQ(emitter->emittedCount(), 0u);
        std::vector<std::string> logged;
        for (const eng::Event& e : events.named("log"))
            logged.push_back(e.text("text"));
        EXPECT_EQ(logged, std::vector<std::string>{"particles: " + path + ": " + c.logged});
    }
}

}  // namespace
