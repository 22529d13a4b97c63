#pragma once
// What the engine asks of the machine it runs on: opening links and seeding randomness.
// Engine thread only.

#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

// Records the link (openedURLs, a "url" event) and, only when the host has enabled it, hands it
// to the desktop's opener (xdg-open) as a single program argument, never through a shell. The
// opener is only given http, https and market links without control characters; anything else is
// recorded and logged but not opened. Returns true when the link was handed to the opener.
bool openURL(std::string_view url);
// Off by default, so that tests and scripted runs never start programs.
void setURLOpenerEnabled(bool enabled);
bool isURLOpenerEnabled();
// Every link asked for since the start or the last clear, in order.
const std::vector<std::string>& openedURLs();
void clearOpenedURLs();
// Waits until every opener started so far has exited; for tests that look at what it did.
void waitForURLOpeners();

// Seeds every random source of the process: the 48-bit generator behind lrand48 (through
// srand48, so a seed gives the same sequence as a program that calls srand48 with it), rand(),
// and randomEngine(). Engine code that wants its own stream (a particle system) seeds it from
// randomEngine(), so one seed reproduces the whole run.
void seedRandom(uint64_t seed);
std::mt19937& randomEngine();

}  // namespace eng
