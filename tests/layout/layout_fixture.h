#pragma once
// Shared set-up of the layout tests: a clean engine whose asset root is the fixture tree the
// build generates from tests/layout/fixtures/, and an event recorder.

#include <gtest/gtest.h>

#include <string>

#include "eng/director.h"
#include "eng/event_sink.h"
#include "eng/file_utils.h"
#include "eng/layout.h"
#include "eng/ref.h"
#include "eng/texture_cache.h"

class LayoutTest : public ::testing::Test {
  protected:
    void SetUp() override {
        eng::Director::reset();
        eng::FileUtils::reset();
        eng::FileUtils::instance().setAssetRoot(LAYOUT_FIXTURE_DIR);
        eng::Layout::purgeCache();
        events.clear();
    }
    void TearDown() override {
        eng::Director::reset();
        eng::AutoreleasePool::drain();
        eng::TextureCache::instance().removeAll();
        eng::Layout::purgeCache();
        eng::FileUtils::reset();
    }

    // Events named `name` whose field `key` holds `value`.
    size_t countEvents(const std::string& name, const std::string& key,
                       const std::string& value) const {
        size_t count = 0;
        for (const eng::Event& event : events.named(name)) {
            if (event.text(key) == value)
                ++count;
        }
        return count;
    }

    eng::EventRecorder events;
};
