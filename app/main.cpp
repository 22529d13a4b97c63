/*
 * Parses the command line, then either answers it at once or hands the options to a Host, whose
 * run supplies the exit status.
 */
#include <cstdio>

#include "host.h"
#include "options.h"

int main(int argc, char** argv) {
    app::CommandLine commandLine = app::parseCommandLine(argc, argv);
    switch (commandLine.action) {
        case app::CommandLine::Action::Help:
            std::fputs(app::helpText().c_str(), stdout);
            return 0;
        case app::CommandLine::Action::Version:
            std::fputs(app::versionText().c_str(), stdout);
            return 0;
        // Status 2 matches what Host returns for unusable options.
        case app::CommandLine::Action::Error:
            std::fprintf(stderr, "quillmarr: %s\nTry 'quillmarr --help'.\n",
                         commandLine.error.c_str());
            return 2;
        case app::CommandLine::Action::Run:
            break;
    }
    // The temporary Host outlives run(); its destructor finishes before main returns.
    return app::Host(std::move(commandLine.options)).run();
}
