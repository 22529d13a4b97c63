#pragma once
// Fetches the two promotion rules texts from the promotion server, keeps them in the settings
// store and downloads the three pictures they name into the writable folder, noting in the
// store where each picture lies and whether it has arrived. The screens that show promotions
// read only the store; nobody waits for these downloads.
//
// Every completion and callback runs on the engine thread. The requests and the downloads are
// bounded by the engine's limits (http and https only, 16 MiB, 4 s to connect or of silence).

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "promo/RulesParser.h"

namespace eng {
class Downloader;
class HttpClient;
struct DownloadError;
struct HttpResponse;
}  // namespace eng

namespace settings {
class BoolKey;
class StringKey;
}  // namespace settings

class Promotion {
  public:
    // Created on first use and kept for the whole process.
    static Promotion* instance();
    static Promotion* s_instance;
    // Abandons the downloads in flight and forgets the instance, so that no transfer thread
    // outlives the program and each test starts from a fresh one.
    static void destroyInstance();

    // The longest rules text taken from the server. The text is kept in the settings store,
    // which is rewritten whole on every write; real rules are a few hundred bytes. A longer
    // answer is ignored with a log line, as if it had not come, leaving every key as it was.
    static constexpr size_t kMostRulesBytes = 64 * 1024;

    // Asks for each rules file whose gate is still open.
    void callForLinks();
    // Completion of the exit rules request.
    void onHttpRequestCompleted(eng::HttpClient* client, const eng::HttpResponse& response);
    // Completion of the main rules request.
    void onHttpRequestCompleted2(eng::HttpClient* client, const eng::HttpResponse& response);

    // Each picture is downloaded at most once per process.
    void downLoadImageExit();
    void downLoadImagePro();
    void downLoadImageThumb();
    // One batch: `addresses` and `fileNames` are parallel; each file goes to the writable folder.
    void downloadImageFromUrl(const std::vector<std::string>& addresses,
                              const std::vector<std::string>& fileNames,
                              const std::string& batchId);

    void successCallback(const std::string& sourceUrl, const std::string& storagePath,
                         const std::string& batchId);
    void errorCallback(const eng::DownloadError& error);
    void progressCallback(int64_t downloaded, int64_t total, const std::string& url,
                          const std::string& customId);

    const rules::ExitRules& exitRules() const { return exitRules_; }
    const rules::MainRules& mainRules() const { return mainRules_; }
    int finishedDownloads() const { return finishedDownloads_; }

  private:
    Promotion();
    ~Promotion();

    using RulesCompletion = void (Promotion::*)(eng::HttpClient*, const eng::HttpResponse&);
    // One rules request to the promotion server, answered on the engine thread; an answer that
    // comes back after destroyInstance is dropped.
    void requestRules(std::string_view path, RulesCompletion completion);

    // One picture's download, at most once per process: its "complete" key goes false and its
    // path key names the file in the writable folder before the batch starts.
    void downloadPictureOnce(bool& started, const settings::BoolKey& complete,
                             const settings::StringKey& path, const std::string& address,
                             const std::string& fileName, const std::string& batchId);

    std::shared_ptr<eng::Downloader> downloader_;
    // Expires with the object, so a rules answer that comes back after destroyInstance is dropped.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
    int32_t finishedDownloads_ = 0;
    bool exitPictureStarted_ = false;
    bool adPictureStarted_ = false;
    bool newAppsPictureStarted_ = false;
    rules::ExitRules exitRules_;
    rules::MainRules mainRules_;
};
