#pragma once
// A headless run of the program's script path in a temporary folder of its own, without the Java
// side: the data folder, the event log and the script file all there, the folder gone after.

#include <unistd.h>

#include <filesystem>
#include <string>

#include "host.h"

struct HeadlessScriptRun {
    explicit HeadlessScriptRun(const std::string& name)
        : folder(std::filesystem::temp_directory_path() /
                 (name + "." + std::to_string(::getpid()))) {
        std::filesystem::create_directories(folder);
        options.headless = true;
        options.demo = false;
        options.noJava = true;
        options.dataDir = (folder / "data").string();
        options.eventsPath = (folder / "events.jsonl").string();
        options.scriptPath = (folder / "run.script").string();
    }
    ~HeadlessScriptRun() { std::filesystem::remove_all(folder); }
    HeadlessScriptRun(const HeadlessScriptRun&) = delete;
    HeadlessScriptRun& operator=(const HeadlessScriptRun&) = delete;

    std::filesystem::path folder;
    app::Options options;
};
