#pragma once
// What the engine asks of the machine it runs on: opening links, seeding randomness, the cores
// and the heap. Engine thread only, except usableCores(), releaseFreeHeap() and
// releaseCleanFilePages().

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
// Openers are not waited for: this collects those that have exited, so none lingers as a zombie.
// Cheap enough for every frame of a window run.
void reapFinishedURLOpeners();
// Waits until every opener started so far has exited; for tests that look at what it did.
void waitForURLOpeners();

// Seeds every random source of the process: the 48-bit generator behind lrand48 (through
// srand48, so a seed gives the same sequence as a program that calls srand48 with it), rand(),
// and randomEngine(). Engine code that wants its own stream (a particle system) seeds it from
// randomEngine(), so one seed reproduces the whole run.
void seedRandom(uint64_t seed);
std::mt19937& randomEngine();

// The cores this process may run on (its affinity mask, as `taskset` sets it), at least 1: what
// worker threads are sized by. The machine's core count overstates it under a mask.
unsigned usableCores();

// Sets the C heap up for a game whose large buffers (decoded pictures, frame read-backs) come
// and go with every screen: each large buffer gets pages of its own that go back to the system
// when it is freed, so one play after another cannot fragment the heap into a larger peak, and
// the threads share few heaps. Once, before any thread starts. Nothing where the C library has
// no such settings.
void tuneHeap();
// Gives the heap's free pages back to the system (after a screen change, when the last
// screen's nodes and pictures are gone). Any thread.
void releaseFreeHeap();
// Unmaps the resident pages of the program's and its libraries' read-only segments (code and
// constant data), which nothing writes after loading: a later use faults them back in from the
// page cache, where they stay. Start-up and the driver's shader compiler touch tens of MB of
// code that a screen seldom needs again, counted in the resident set until dropped. This lowers
// the process's resident set, not what the system holds. Any thread; nothing where the system
// has no page map.
void releaseCleanFilePages();

}  // namespace eng
