#pragma once
// What the host tests read back from a run: from its event log the screens built in order, the
// missing assets and the messages handed to the Java side; the bytes of a file it wrote.

#include <gtest/gtest.h>
#include <jansson.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

struct EventLogSummary {
    std::vector<std::string> screens;
    int missing = 0;
    std::vector<std::string> bridgeOut;
};

inline EventLogSummary summariseEventLog(const std::string& path) {
    EventLogSummary summary;
    std::ifstream log(path);
    for (std::string line; std::getline(log, line);) {
        json_error_t error;
        json_t* event = json_loads(line.c_str(), 0, &error);
        EXPECT_NE(event, nullptr) << line;
        if (event == nullptr)
            continue;
        const std::string name = json_string_value(json_object_get(event, "ev"));
        if (name == "screen") {
            summary.screens.push_back(json_string_value(json_object_get(event, "name")));
        } else if (name == "bridge" &&
                   std::string(json_string_value(json_object_get(event, "dir"))) == "out") {
            summary.bridgeOut.push_back(json_string_value(json_object_get(event, "json")));
        }
        summary.missing += name == "missing";
        json_decref(event);
    }
    return summary;
}

inline std::string fileBytes(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}
