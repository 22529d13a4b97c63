#pragma once
// Runs the quillmarr program as a process of its own, for what only a whole process shows: the
// locale the JVM switches to, two copies at once, diagnostics at start-up.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

extern char** environ;

namespace host_testing {

// This process's environment with `changes` applied: a value replaces the variable, "" removes it.
inline std::vector<std::string> environmentWith(const std::map<std::string, std::string>& changes) {
    std::vector<std::string> result;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        if (changes.count(text.substr(0, text.find('='))) == 0)
            result.push_back(text);
    }
    for (const auto& [name, value] : changes) {
        if (!value.empty())
            result.push_back(name + "=" + value);
    }
    return result;
}

// Starts the program with `arguments`, its standard output and error going to `output`.
inline pid_t startProgram(const std::vector<std::string>& arguments,
                          const std::filesystem::path& output,
                          const std::vector<std::string>& environment = environmentWith({})) {
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(QM_PROGRAM));
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (const std::string& entry : environment)
        envp.push_back(const_cast<char*>(entry.c_str()));
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t child = 0;
    const int failed = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return failed == 0 ? child : -1;
}

// The exit status, 128 + the signal when one ended it, -1 when it could not be waited for.
inline int waitForProgram(pid_t child) {
    int status = 0;
    if (child <= 0 || waitpid(child, &status, 0) != child)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

inline int runProgram(const std::vector<std::string>& arguments,
                      const std::filesystem::path& output,
                      const std::vector<std::string>& environment = environmentWith({})) {
    return waitForProgram(startProgram(arguments, output, environment));
}

}  // namespace host_testing
