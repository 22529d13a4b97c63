#pragma once
// A clean engine for every shell test: fresh director, headless audio, an empty settings store
// in a folder of its own, and a recorder of every event.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "eng/audio.h"
#include "eng/director.h"
#include "eng/event_sink.h"
#include "eng/file_utils.h"
#include "eng/ref.h"
#include "eng/settings_store.h"
#include "eng/texture_cache.h"

// Names parameterised cases after their `name` field, so that test lists stay readable.
inline constexpr auto kCaseName = [](const auto& info) { return std::string(info.param.name); };

class ShellTest : public ::testing::Test {
  protected:
    void SetUp() override {
        eng::Director::reset();
        eng::AudioEngine::reset();
        eng::FileUtils::reset();
        char pattern[] = "/tmp/shell-test-XXXXXX";
        dataDir_ = mkdtemp(pattern);
        eng::FileUtils::instance().setWritablePath(dataDir_);
        eng::SettingsStore::instance().reloadFromDisk();
        recorder_ = std::make_unique<eng::EventRecorder>();
    }

    void TearDown() override {
        recorder_.reset();
        eng::Director::reset();
        eng::AutoreleasePool::drain();
        eng::TextureCache::instance().removeAll();
        std::filesystem::remove_all(dataDir_);
    }

    eng::EventRecorder& events() { return *recorder_; }
    eng::HeadlessAudio& audio() { return *eng::AudioEngine::instance().headless(); }

    // The "set" events in order, as "key=value" texts.
    std::vector<std::string> writes() const {
        std::vector<std::string> texts;
        for (const eng::Event& event : recorder_->named("set")) {
            texts.push_back(event.text("key") + "=" + valueText(event));
        }
        return texts;
    }

    static std::string valueText(const eng::Event& event) {
        const eng::FieldValue* value = event.field("value");
        if (value == nullptr) {
            return "<none>";
        }
        if (const bool* b = std::get_if<bool>(value)) {
            return *b ? "true" : "false";
        }
        if (const int64_t* i = std::get_if<int64_t>(value)) {
            return std::to_string(*i);
        }
        if (const double* d = std::get_if<double>(value)) {
            char text[32];
            std::snprintf(text, sizeof text, "%g", *d);
            return text;
        }
        if (const std::string* s = std::get_if<std::string>(value)) {
            return "\"" + *s + "\"";
        }
        return "<other>";
    }

    std::string dataDir_;
    std::unique_ptr<eng::EventRecorder> recorder_;
};
