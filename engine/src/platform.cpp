#include "eng/platform.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#else
#include <sched.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#ifdef __GLIBC__
#include <malloc.h>
#endif

#ifdef __linux__
#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <sys/mman.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <thread>

#include "eng/event_sink.h"
#include "eng/log.h"

extern char** environ;

namespace eng {
namespace {

struct UrlState {
    bool openerEnabled = false;
    std::vector<std::string> opened;
    std::vector<pid_t> openers;  // started and not yet reaped
};

UrlState& urls() {
    static UrlState* state = new UrlState();
    return *state;
}

// The opener decides by the link what to start, so only the kinds of link the game opens get
// that far; a link from the network that names a local file or an option does not.
bool isSafeForOpener(std::string_view url) {
    for (char c : url) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            return false;
    }
    for (std::string_view scheme : {"http://", "https://", "market://"}) {
        if (url.size() > scheme.size() && url.substr(0, scheme.size()) == scheme)
            return true;
    }
    return false;
}

#ifdef __EMSCRIPTEN__
// In a page the browser is the opener: a web link opens in a new tab, nothing waits for it. A
// store link has no store to go to there; it is recorded and logged.
bool startOpener(const std::string& url) {
    if (url.rfind("market://", 0) == 0) {
        log("platform: no store in the browser for " + url);
        return false;
    }
    return EM_ASM_INT({ return window.open(UTF8ToString($0), "_blank", "noopener") ? 1 : 0; },
                      url.c_str()) != 0;
}
#else
bool startOpener(const std::string& url) {
    reapFinishedURLOpeners();
    std::string program = "xdg-open";
    char* argv[] = {program.data(), const_cast<char*>(url.c_str()), nullptr};
    pid_t pid = 0;
    int error = ::posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ);
    if (error != 0) {
        logf("platform: cannot start %s: %s", program.c_str(), std::strerror(error));
        return false;
    }
    urls().openers.push_back(pid);
    return true;
}
#endif

}  // namespace

bool openURL(std::string_view url) {
    UrlState& state = urls();
    state.opened.emplace_back(url);
    EventSink::emit("url", {{"url", url}});
    if (!state.openerEnabled)
        return false;
    if (!isSafeForOpener(url)) {
        log("platform: not opening a link of an unknown kind: " + std::string(url));
        return false;
    }
    return startOpener(std::string(url));
}

void setURLOpenerEnabled(bool enabled) {
    urls().openerEnabled = enabled;
}

bool isURLOpenerEnabled() {
    return urls().openerEnabled;
}

const std::vector<std::string>& openedURLs() {
    return urls().opened;
}

void clearOpenedURLs() {
    urls().opened.clear();
}

void reapFinishedURLOpeners() {
#ifndef __EMSCRIPTEN__
    std::vector<pid_t>& openers = urls().openers;
    std::erase_if(openers, [](pid_t pid) { return ::waitpid(pid, nullptr, WNOHANG) != 0; });
#endif
}

void waitForURLOpeners() {
#ifndef __EMSCRIPTEN__
    for (pid_t pid : urls().openers)
        ::waitpid(pid, nullptr, 0);
#endif
    urls().openers.clear();
}

std::mt19937& randomEngine() {
    static std::mt19937* engine = new std::mt19937();
    return *engine;
}

void seedRandom(uint64_t seed) {
    ::srand48(static_cast<long>(seed));
    std::srand(static_cast<unsigned>(seed));
    std::seed_seq sequence{static_cast<uint32_t>(seed), static_cast<uint32_t>(seed >> 32)};
    randomEngine().seed(sequence);
}

unsigned usableCores() {
#ifndef __EMSCRIPTEN__
    cpu_set_t mask;
    CPU_ZERO(&mask);
    if (sched_getaffinity(0, sizeof mask, &mask) == 0)
        return unsigned(std::max(1, CPU_COUNT(&mask)));
#endif
    return std::max(1u, std::thread::hardware_concurrency());
}

void tuneHeap() {
#ifdef __GLIBC__
    // A fixed threshold: glibc otherwise raises it to the size of every large buffer freed, and
    // the next screen's pictures then come from the heap, where they stay as holes.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    // The top of the heap is not given back as frames free it -- the driver's buffers of every
    // frame would come back as fresh pages, three times the page faults of a drawn demo -- but
    // after a screen change (releaseFreeHeap).
    mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
    // The decoders and the driver's threads allocate small things too; a second heap spares
    // them waiting on the engine thread's, more would each keep pages of their own.
    mallopt(M_ARENA_MAX, 2);
#endif
}

void releaseFreeHeap() {
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

#ifdef __linux__
namespace {

// Whether [start, end) has pages in memory and every one is still the file's own: none has been
// copied on write (a debugger's breakpoint) or swapped out. Such pages can be dropped and come
// back from the file unchanged.
bool holdsOnlyFilePages(int pagemap, uintptr_t start, uintptr_t end) {
    constexpr uint64_t present = uint64_t(1) << 63, swapped = uint64_t(1) << 62,
                       filePage = uint64_t(1) << 61;
    const uintptr_t pageSize = uintptr_t(sysconf(_SC_PAGESIZE));
    uint64_t entries[1024];
    bool anyPresent = false;
    for (uintptr_t at = start; at < end;) {
        const size_t wanted = std::min<size_t>(std::size(entries), (end - at) / pageSize);
        const ssize_t got = pread(pagemap, entries, wanted * sizeof entries[0],
                                  off_t(at / pageSize * sizeof entries[0]));
        if (got < ssize_t(sizeof entries[0]))
            return false;
        const size_t pages = size_t(got) / sizeof entries[0];
        for (size_t i = 0; i < pages; ++i) {
            if ((entries[i] & swapped) || ((entries[i] & present) && !(entries[i] & filePage)))
                return false;
            anyPresent = anyPresent || (entries[i] & present);
        }
        at += pages * pageSize;
    }
    return anyPresent;
}

// Code relocated in place: its text is written by the loader, so it is not the file's.
bool hasTextRelocations(const dl_phdr_info& object) {
    for (int i = 0; i < object.dlpi_phnum; ++i) {
        const ElfW(Phdr)& header = object.dlpi_phdr[i];
        if (header.p_type != PT_DYNAMIC)
            continue;
        for (auto* entry = reinterpret_cast<const ElfW(Dyn)*>(object.dlpi_addr + header.p_vaddr);
             entry->d_tag != DT_NULL; ++entry) {
            if (entry->d_tag == DT_TEXTREL ||
                (entry->d_tag == DT_FLAGS && (entry->d_un.d_val & DF_TEXTREL)))
                return true;
        }
    }
    return false;
}

int dropReadOnlySegments(dl_phdr_info* object, size_t, void* pagemap) {
    // The program itself has no name; the kernel's own objects (the vDSO) have no path.
    const bool fromFile = object->dlpi_name[0] == '\0' || object->dlpi_name[0] == '/';
    if (!fromFile || hasTextRelocations(*object))
        return 0;
    const uintptr_t pageSize = uintptr_t(sysconf(_SC_PAGESIZE));
    for (int i = 0; i < object->dlpi_phnum; ++i) {
        const ElfW(Phdr)& header = object->dlpi_phdr[i];
        // Segments loaded without write access, which the loader never writes into: relocated
        // data (RELRO) lies in a writable segment and stays.
        if (header.p_type != PT_LOAD || (header.p_flags & PF_W) || header.p_memsz == 0)
            continue;
        const uintptr_t start = (object->dlpi_addr + header.p_vaddr) & ~(pageSize - 1);
        const uintptr_t end =
            (object->dlpi_addr + header.p_vaddr + header.p_memsz + pageSize - 1) & ~(pageSize - 1);
        if (holdsOnlyFilePages(*static_cast<int*>(pagemap), start, end))
            madvise(reinterpret_cast<void*>(start), end - start, MADV_DONTNEED);
    }
    return 0;
}

}  // namespace
#endif

void releaseCleanFilePages() {
#ifdef __linux__
    int pagemap = open("/proc/self/pagemap", O_RDONLY | O_CLOEXEC);
    if (pagemap < 0)
        return;
    dl_iterate_phdr(dropReadOnlySegments, &pagemap);
    close(pagemap);
#endif
}

}  // namespace eng
