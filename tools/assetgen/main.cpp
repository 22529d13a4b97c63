// qm_assetgen --src assets/src --out build/assets --font FONT.ttf [--font FALLBACK.ttf]...
// Generates the asset tree from the authored sources (assets/README.md describes them): layout
// files, pictures rendered from SVG, particle files, sound clips, and copies hand-written files
// (shaders) as they are. Exits 1 with "file:line: message" lines when a source is wrong.

#include <jansson.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <thread>

#include "layout_compiler.h"
#include "picture_renderer.h"
#include "sound_renderer.h"
#include "source_text.h"

namespace fs = std::filesystem;
using namespace assetgen;

namespace {

// Order matters: resolve tries these folders from left to right and the first hit wins. They are
// the same five, in the same order, that useGeneratedAssets gives the engine's file search, so a
// change here has to be made there too.
const std::vector<std::string> kSearchFolders = {"Armatures", "misc", "scenes", "sounds",
                                                 "starsPop"};

// Works on the text of the paths alone, without touching the disk, so `path` has to be spelled
// with `base` as its prefix, as the results of filesBelow are. The forward slashes of
// generic_string make the result comparable with the "folder/name" keys that resolve builds.
std::string relativeName(const fs::path& path, const fs::path& base) {
    return path.lexically_relative(base).generic_string();
}

// Collects regular files at any depth whose name ends in `suffix`; an empty suffix matches every
// name. The name must be longer than the suffix, so a file called just ".csb.txt" is no layout,
// and names starting with a dot are skipped.
std::vector<fs::path> filesBelow(const fs::path& dir, const std::string& suffix) {
    std::vector<fs::path> files;
    std::error_code ec;
    // A missing folder counts as an empty one, so a source tree may leave out "sounds" or
    // "particles". Without this check the iterator below would throw.
    if (!fs::is_directory(dir, ec))
        return files;
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
        std::string name = entry.path().filename().string();
        if (entry.is_regular_file() && name.size() > suffix.size() &&
            name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0 &&
            name[0] != '.') {
            files.push_back(entry.path());
        }
    }
    // Directory iteration has no defined order. Sorting keeps the order of diagnostics, and which
    // layout is the first to use a picture, the same from run to run.
    std::sort(files.begin(), files.end());
    return files;
}

// The statements of one manifest; none, with an error naming the file, when it cannot be read.
std::vector<SourceLine> manifestLines(const std::string& name, Diagnostics& diagnostics) {
    const std::optional<std::string> text = readFile(name);
    if (!text) {
        diagnostics.error(name, 0, "cannot be read");
        return {};
    }
    return splitSourceLines(*text, name, diagnostics);
}

// An SVG picture source, or the stand-in for a picture that no source draws.
struct PictureSource {
    std::string svg;
    std::string declaredAt;  // the SVG file or the first layout using the picture
};

// Every SVG below `dir` is the picture of the same path with ".png" for ".svg"; any other file
// there is a mistake (a picture saved in another format would silently be missing).
void readPictureSources(const fs::path& dir, std::map<std::string, PictureSource>& pictures,
                        Diagnostics& diagnostics) {
    for (const fs::path& file : filesBelow(dir, "")) {
        const std::string name = file.string();
        if (file.extension() != ".svg") {
            diagnostics.error(name, 0, "a picture source must be an .svg file");
            continue;
        }
        std::optional<std::string> svg = readFile(name);
        if (!svg) {
            diagnostics.error(name, 0, "cannot be read");
            continue;
        }
        std::string path = relativeName(file, dir);
        // Both extensions are four characters and the check above has let only ".svg" through, so
        // "misc/MainMenu/play.svg" becomes "misc/MainMenu/play.png".
        path.replace(path.size() - 4, 4, ".png");
        pictures[path] = {std::move(*svg), name};
    }
}

// PATH KEY=VALUE...  (continued on indented lines). The particle file is an XML property list
// of those keys, the emitter settings engine/include/eng/particle_system.h documents. A value is
// a number, a #rrggbbaa colour (four reals 0..1), a pair x,y, true/false, or a text.
std::string plistValue(const std::string& key, const std::string& value) {
    float number = 0, pairValue[2];
    uint32_t rgba = 0;
    // %g keeps six significant digits, so 128 / 255.0 is written as 0.501961.
    auto real = [](double v) {
        char text[64];
        std::snprintf(text, sizeof text, "<real>%g</real>", v);
        return std::string(text);
    };
    if (value == "true" || value == "false")
        return "<" + value + "/>";
    // The forms are tried from the most specific to the loosest, and text is what remains when
    // none fits. The colour's red sits in the highest byte: 0xff8000ff gives the reals 1,
    // 0.501961, 0 and 1.
    if (parseColor(value, rgba)) {
        return "<array>" + real((rgba >> 24) / 255.0) + real(((rgba >> 16) & 0xff) / 255.0) +
               real(((rgba >> 8) & 0xff) / 255.0) + real((rgba & 0xff) / 255.0) + "</array>";
    }
    if (parseNumbers(value, 2, pairValue)) {
        return "<array>" + real(pairValue[0]) + real(pairValue[1]) + "</array>";
    }
    if (parseNumber(value, number)) {
        // This one key is written as an integer, and the cast drops any fraction: 150.9 becomes
        // 150. Every other single number is written as a real.
        if (key == "maxParticles")
            return "<integer>" + std::to_string(int(number)) + "</integer>";
        return real(number);
    }
    return "<string>" + escapeXml(value) + "</string>";
}

void readParticleManifest(const fs::path& file, std::map<std::string, std::string>& particles,
                          Diagnostics& diagnostics) {
    std::string name = file.string();
    std::string current, currentPath;
    // Closes the entry being gathered and stores it under its path. Clearing both strings lets the
    // next entry start empty, and the early return makes the call harmless before the first entry.
    // A path without settings still gives a file, with an empty dict.
    auto finish = [&]() {
        if (currentPath.empty())
            return;
        particles[currentPath] =
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n" +
            current + "</dict>\n</plist>\n";
        current.clear();
        currentPath.clear();
    };
    for (const SourceLine& line : manifestLines(name, diagnostics)) {
        size_t first = 0;
        if (line.indent == 0) {
            // The previous entry has to be stored before the new path is looked up, otherwise the
            // same path declared twice in a row would not be noticed.
            finish();
            currentPath = line.tokens[0];
            if (particles.count(currentPath)) {
                diagnostics.error(name, line.number, "particle file declared twice");
            }
            // Token 0 of an unindented line is the path, so settings start at token 1 there; on an
            // indented line every token is a setting.
            first = 1;
        } else if (currentPath.empty()) {
            diagnostics.error(name, line.number, "settings before any particle file");
            continue;
        }
        for (size_t i = first; i < line.tokens.size(); ++i) {
            std::string key, value;
            if (!splitKeyValue(line.tokens[i], key, value) || key.empty()) {
                diagnostics.error(name, line.number, "'" + line.tokens[i] + "' wants KEY=VALUE");
                continue;
            }
            current += "  <key>" + key + "</key>" + plistValue(key, value) + "\n";
        }
    }
    // No further unindented line follows the last entry, so it has to be stored here.
    finish();
}

// Where a name the game looks up would be found, or "" when no declared output has it.
template <class Map>
std::string resolve(const Map& outputs, const std::string& name) {
    // The name as given comes first, then each search folder: "play.png" is found as
    // "misc/play.png" if neither the root nor "Armatures" has it.
    if (outputs.count(name))
        return name;
    for (const std::string& folder : kSearchFolders) {
        if (outputs.count(folder + "/" + name))
            return folder + "/" + name;
    }
    return "";
}

}  // namespace

int main(int argc, char** argv) {
    fs::path source, output;
    std::vector<std::string> fonts;
    std::string soundReport;
    SoundTools soundTools{QM_SOUNDFONT, QM_SOUND_THEME};
    // Options are read in pairs of flag and value. --font may be repeated and its order is kept;
    // for the others the last one given wins.
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--src") == 0)
            source = argv[i + 1];
        else if (std::strcmp(argv[i], "--out") == 0)
            output = argv[i + 1];
        else if (std::strcmp(argv[i], "--font") == 0)
            fonts.push_back(argv[i + 1]);
        else if (std::strcmp(argv[i], "--soundfont") == 0)
            soundTools.soundfont = argv[i + 1];
        else if (std::strcmp(argv[i], "--sound-theme") == 0)
            soundTools.themeFolder = argv[i + 1];
        else if (std::strcmp(argv[i], "--sound-report") == 0)
            soundReport = argv[i + 1];
    }
    if (source.empty() || output.empty() || fonts.empty()) {
        std::fprintf(stderr,
                     "usage: qm_assetgen --src DIR --out DIR --font FONT.ttf [--font FONT.ttf]..."
                     " [--soundfont SF2] [--sound-theme DIR] [--sound-report FILE.tsv]\n");
        return 2;
    }
    // Faults are gathered here instead of ending the run at the first one, so a single run can
    // report mistakes in several sources.
    Diagnostics diagnostics;

    std::vector<CompiledLayout> layouts;
    const fs::path layoutDir = source / "layouts";
    for (const fs::path& file : filesBelow(layoutDir, ".csb.txt")) {
        std::string out = relativeName(file, layoutDir);
        // Drops ".txt": "misc/MainMenu.csb.txt" is written as "misc/MainMenu.csb".
        out.resize(out.size() - 4);
        auto text = readFile(file.string());
        if (!text) {
            diagnostics.error(file.string(), 0, "cannot be read");
            continue;
        }
        layouts.push_back(compileLayout(file.string(), out, *text, diagnostics));
    }
    // This has to wait until every layout is compiled, since a track path may lead into a nested
    // layout that comes later in the order.
    checkTrackPaths(layouts, diagnostics);

    std::map<std::string, PictureSource> pictures;
    readPictureSources(source / "pictures", pictures, diagnostics);
    std::map<std::string, SoundRecipe> sounds;
    for (const fs::path& file : filesBelow(source / "sounds", ".txt")) {
        readSoundRecipes(file.string(), sounds, diagnostics);
    }
    std::map<std::string, std::string> particles;
    for (const fs::path& file : filesBelow(source / "particles", ".txt")) {
        readParticleManifest(file, particles, diagnostics);
    }

    // Pictures the layouts name but no source draws get a labelled placeholder tile.
    for (const CompiledLayout& layout : layouts) {
        for (const PictureUse& use : layout.pictures) {
            if (!resolve(pictures, use.name).empty())
                continue;
            std::string path = use.folder.empty() ? use.name : use.folder + "/" + use.name;
            // The placeholder joins the same map, so a later use that resolves to it adds no
            // second one, and the size comes from the first use. Its declaredAt is that layout
            // line, which is where a rendering error will point.
            pictures[path] = {placeholderSvg(use.name, use.width, use.height), use.usedBy};
        }
    }
    if (std::string unloadable; !useOnlyFonts(fonts, unloadable))
        diagnostics.error(unloadable, 0, "the picture font cannot be loaded");
    // Rendering is most of the generator's time; the pictures are independent of each other.
    std::vector<std::pair<const std::string*, const PictureSource*>> sources;
    // These pointers stay valid because `pictures` is not changed from here on. Entry i of
    // `sources` and entry i of `rendered` belong together until the files are written.
    for (const auto& [path, picture] : pictures)
        sources.emplace_back(&path, &picture);
    std::vector<RenderedPicture> rendered(sources.size());
    std::atomic<size_t> nextPicture{0};
    std::vector<std::thread> renderers;
    // hardware_concurrency may return 0 when the number is unknown, which the clamp turns into one
    // thread; a 16-thread machine gets 8.
    const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
    for (unsigned t = 0; t < threads; ++t) {
        renderers.emplace_back([&] {
            // Each fetch of the counter hands out an index once, so no two threads write the same
            // slot of `rendered` and no lock is needed. A slow picture holds up only its own
            // thread while the others take the rest.
            for (size_t i = nextPicture++; i < sources.size(); i = nextPicture++)
                rendered[i] = renderSvg(sources[i].second->svg);
        });
    }
    // `rendered` may be read only after every thread has been joined.
    for (std::thread& renderer : renderers)
        renderer.join();
    for (size_t i = 0; i < sources.size(); ++i) {
        if (rendered[i].png.empty())
            diagnostics.error(sources[i].second->declaredAt, 0, rendered[i].error);
    }
    std::vector<const SoundRecipe*> recipes;
    for (const auto& entry : sounds)
        recipes.push_back(&entry.second);
    // Sounds are not rendered once a fault is known, as nothing would be written anyway. `clips`
    // is then empty and the loop below does nothing; otherwise clip i is read as the result of
    // recipe i.
    const std::vector<RenderedSound> clips = diagnostics.count() > 0
                                                 ? std::vector<RenderedSound>()
                                                 : renderSounds(recipes, soundTools, threads);
    for (size_t i = 0; i < clips.size(); ++i) {
        if (!clips[i].error.empty())
            diagnostics.error(recipes[i]->declaredAt, 0, clips[i].error);
    }
    // The gate between checking and writing: a faulty source ends the run here, with the output of
    // an earlier run left untouched.
    if (diagnostics.count() > 0) {
        std::fprintf(stderr, "qm_assetgen: %d error(s); nothing written\n", diagnostics.count());
        return 1;
    }

    std::set<std::string> written;
    // Empty content counts as a failure, which is how callers pass on something they could not
    // produce. Only paths that were really written enter `written`, the list the cleanup at the
    // end goes by.
    auto write = [&](const std::string& path, std::string_view bytes, const std::string& from) {
        if (bytes.empty() || !writeFile((output / path).string(), bytes)) {
            diagnostics.error(from, 0, "cannot write " + (output / path).string());
            return;
        }
        written.insert(path);
    };
    for (const CompiledLayout& layout : layouts) {
        // jansson returns an allocated string, or null on failure. Null becomes empty content,
        // which `write` reports against the layout's source; otherwise the text is copied before
        // the free.
        char* dumped =
            json_dumps(layout.json, JSON_COMPACT | JSON_PRESERVE_ORDER | JSON_REAL_PRECISION(7));
        write(layout.outputName, dumped ? std::string(dumped) + "\n" : "", layout.source);
        std::free(dumped);
    }
    for (size_t i = 0; i < sources.size(); ++i) {
        const std::vector<uint8_t>& png = rendered[i].png;
        write(*sources[i].first,
              std::string_view(reinterpret_cast<const char*>(png.data()), png.size()),
              sources[i].second->declaredAt);
    }
    std::string report =
        "path\tseconds\tlufs\tpeak_db\tpeak_limited\tbytes\tseam_step\ttypical_step\n";
    for (size_t i = 0; i < recipes.size(); ++i) {
        // Indexing by recipe relies on the gate above: getting here means there were no faults, so
        // the sounds were rendered.
        const RenderedSound& clip = clips[i];
        write(recipes[i]->path,
              std::string_view(reinterpret_cast<const char*>(clip.mp3.data()), clip.mp3.size()),
              recipes[i]->declaredAt);
        char row[512];
        std::snprintf(row, sizeof row, "%s\t%.3f\t%.1f\t%.1f\t%s\t%zu\t%.4f\t%.4f\n",
                      recipes[i]->path.c_str(), clip.seconds, clip.loudnessLufs, clip.peakDb,
                      clip.peakLimited ? "yes" : "no", clip.mp3.size(), clip.seamStep,
                      clip.typicalStep);
        report += row;
    }
    if (!soundReport.empty() && !writeFile(soundReport, report))
        diagnostics.error(soundReport, 0, "cannot be written");
    for (const auto& [path, json] : particles)
        write(path, json, path);
    const fs::path verbatim = source / "files";
    for (const fs::path& file : filesBelow(verbatim, "")) {
        auto bytes = readFile(file.string());
        // Copied byte for byte to the same relative path. A file that is unreadable or empty ends
        // up as a write error.
        write(relativeName(file, verbatim), bytes ? *bytes : "", file.string());
    }
    // Returning before the cleanup matters: a path whose write failed is missing from `written`,
    // so its earlier file would be deleted as stale.
    if (diagnostics.count() > 0)
        return 1;
    // What an earlier run made from a source since renamed or deleted must not linger: the
    // checker would still find it.
    for (const fs::path& file : filesBelow(output, "")) {
        if (!written.count(relativeName(file, output)))
            fs::remove(file);
    }
    std::printf("qm_assetgen: %zu files in %s\n", written.size(), output.string().c_str());
    return 0;
}
