/*
 * Carries a promotion from rules request to finished picture, with the settings store as the link
 * between the steps. callForLinks sends up to two requests; each completion stores its text,
 * parses it and starts the downloads through downloadPictureOnce, which fills in the picture's
 * keys and hands a one-file batch to the downloader. The batch id given there comes back in
 * successCallback and selects the "complete" key to set. Successes and errors share one counter,
 * and errorCallback acts on its value.
 */
#include "promo/Promotion.h"

#include "eng/downloader.h"
#include "eng/file_utils.h"
#include "eng/http_client.h"
#include "eng/log.h"
#include "promo/PromotionServer.h"
#include "settings/SettingsKeys.h"

namespace {

constexpr const char* kRequestTag = "Get Response";
constexpr int kTimeoutSeconds = 4;

// These ids tie a batch to its picture: successCallback compares against them, so a download
// started under another id is counted but marks no picture complete.
constexpr const char* kExitBatch = "exitLoader";
constexpr const char* kAdBatch = "promotionLoader";
constexpr const char* kNewAppsBatch = "thumbLoader";

std::string writablePathFor(const std::string& fileName) {
    // The two parts are joined as they are, so the writable path has to bring its own trailing
    // separator.
    return eng::FileUtils::instance().writablePath() + fileName;
}

bool withinRulesSize(const eng::HttpResponse& response) {
    // The limit is inclusive: a body of 65536 bytes passes, one of 65537 is refused. Both
    // completions ask this before writing, so a refused text reaches neither the store nor the
    // parser.
    if (response.body.size() <= Promotion::kMostRulesBytes)
        return true;
    eng::logf("promotion rules ignored: %s sent %zu bytes, more than the %zu a rules text may hold",
              response.url.c_str(), response.body.size(), Promotion::kMostRulesBytes);
    return false;
}

}  // namespace

Promotion* Promotion::s_instance = nullptr;

Promotion* Promotion::instance() {
    if (s_instance == nullptr)
        s_instance = new Promotion();
    return s_instance;
}

void Promotion::destroyInstance() {
    // Deleting a null pointer does nothing, so this may be called before first use or twice.
    // Pointers obtained from instance() earlier dangle afterwards; the next instance() call builds
    // an object with its counter at zero and its started flags clear.
    delete s_instance;
    s_instance = nullptr;
}

Promotion::Promotion() : downloader_(eng::Downloader::create()) {
    // These callbacks capture the object without the alive_ check that guards rules answers, so
    // the downloader must not call them once the object is gone.
    downloader_->onTaskError = [this](const eng::DownloadError& error) { errorCallback(error); };
    downloader_->onTaskProgress = [this](int64_t downloaded, int64_t total, const std::string& url,
                                         const std::string& customId) {
        progressCallback(downloaded, total, url, customId);
    };
    downloader_->onBatchSuccess = [this](const std::string& url, const std::string& path,
                                         const std::string& batchId) {
        successCallback(url, path, batchId);
    };
}

Promotion::~Promotion() = default;

void Promotion::callForLinks() {
    if (!settings::downloadExitImageComplete.read(false))
        requestRules(promo::kExitRulesPath, &Promotion::onHttpRequestCompleted);
    // Both keys must be true to skip this request. With the ad picture complete but laodingImages
    // false, as a failed rules request leaves it, the main rules are asked for again.
    if (!(settings::downloadAdImageComplete.read(false) && settings::laodingImages.read(false)))
        requestRules(promo::kMainRulesPath, &Promotion::onHttpRequestCompleted2);
}

void Promotion::requestRules(std::string_view path, RulesCompletion completion) {
    eng::HttpClient* client = eng::HttpClient::instance();
    // The timeout is set before the request, so that it governs the request being sent.
    client->setTimeoutForConnect(kTimeoutSeconds);
    // The lambda holds only a weak reference, so it does not keep alive_ from expiring, and it
    // tests that before touching the object through its plain pointer.
    std::weak_ptr<int> alive = alive_;
    client->send({promo::serverUrl(path), kRequestTag,
                  [this, alive, completion](eng::HttpClient* c, const eng::HttpResponse& response) {
                      if (!alive.expired())
                          (this->*completion)(c, response);
                  },
                  std::nullopt});
}

void Promotion::onHttpRequestCompleted(eng::HttpClient*, const eng::HttpResponse& response) {
    if (response.status != 200) {
        // A failed answer keeps the stored rules text and picture keys. Clearing this flag leaves
        // the main rules gate in callForLinks open.
        settings::laodingImages.write(false);
        return;
    }
    if (!withinRulesSize(response))
        return;
    settings::rulesExitMetaResponce.write(response.body);
    // Parses what the store gives back, so the object works from the same text that other readers
    // of the key get.
    exitRules_.parse(settings::rulesExitMetaResponce.read());
    downLoadImageExit();
}

void Promotion::onHttpRequestCompleted2(eng::HttpClient*, const eng::HttpResponse& response) {
    if (response.status != 200) {
        settings::laodingImages.write(false);
        return;
    }
    if (!withinRulesSize(response))
        return;
    settings::rulesMetaResponce.write(response.body);
    mainRules_.parse(settings::rulesMetaResponce.read());
    // A value without leading digits is not written: the key keeps the launch default or the
    // last readable value.
    if (mainRules_.useCase)
        settings::useCase.write(*mainRules_.useCase);
    if (mainRules_.load)
        settings::load.write(*mainRules_.load);
    if (mainRules_.show)
        settings::show.write(*mainRules_.show);
    // An empty address is skipped here, before downloadPictureOnce, so it does not use up the
    // picture's single attempt.
    if (!mainRules_.newAppsPictureAddress.empty())
        downLoadImageThumb();
    if (!mainRules_.adPictureAddress.empty())
        downLoadImagePro();
}

void Promotion::downLoadImageExit() {
    downloadPictureOnce(exitPictureStarted_, settings::downloadExitImageComplete,
                        settings::exitImagePath, exitRules_.pictureAddress, "exitImage.png",
                        kExitBatch);
}

void Promotion::downLoadImagePro() {
    downloadPictureOnce(adPictureStarted_, settings::downloadAdImageComplete, settings::adImagePath,
                        mainRules_.adPictureAddress, "adImage.png", kAdBatch);
}

void Promotion::downLoadImageThumb() {
    downloadPictureOnce(newAppsPictureStarted_, settings::downloadThumbImageComplete,
                        settings::newImagePath, mainRules_.newAppsPictureAddress, "newImage.png",
                        kNewAppsBatch);
}

void Promotion::downloadPictureOnce(bool& started, const settings::BoolKey& complete,
                                    const settings::StringKey& path, const std::string& address,
                                    const std::string& fileName, const std::string& batchId) {
    if (started)
        return;
    // Set before the outcome is known, so a failed download is not tried again by this object, and
    // a later call leaves both keys untouched.
    started = true;
    // The flag is lowered before the path is written, because the path names a file that may not
    // be there yet; readers need both keys.
    complete.write(false);
    path.write(writablePathFor(fileName));
    instance()->downloadImageFromUrl({address}, {fileName}, batchId);
}

void Promotion::downloadImageFromUrl(const std::vector<std::string>& addresses,
                                     const std::vector<std::string>& fileNames,
                                     const std::string& batchId) {
    if (!downloader_)
        return;
    settings::laodingImages.write(true);
    eng::DownloadUnits units;
    // Stops at the shorter list: two addresses with one file name give one unit. Units are keyed
    // by address, so a repeated address keeps only its last file name.
    for (size_t i = 0; i < addresses.size() && i < fileNames.size(); ++i) {
        units[addresses[i]] = {addresses[i], writablePathFor(fileNames[i]), addresses[i]};
    }
    // Set before the batch starts, so that it governs this batch.
    downloader_->setConnectionTimeout(kTimeoutSeconds);
    downloader_->batchDownloadAsync(units, batchId);
}

void Promotion::successCallback(const std::string&, const std::string&,
                                const std::string& batchId) {
    ++finishedDownloads_;
    if (batchId == kExitBatch) {
        settings::downloadExitImageComplete.write(true);
    } else if (batchId == kAdBatch) {
        settings::downloadAdImageComplete.write(true);
    } else if (batchId == kNewAppsBatch) {
        settings::downloadThumbImageComplete.write(true);
    }
}

void Promotion::errorCallback(const eng::DownloadError&) {
    // The counter counts successes too: the failed picture is told by the order of finished
    // events alone, whatever the error says.
    ++finishedDownloads_;
    // The count includes the current event. An error after one success makes it 2 and resets the
    // main rules text and the ad picture's flag; from the third event on, an error changes only
    // the counter.
    if (finishedDownloads_ == 1) {
        settings::rulesExitMetaResponce.write(settings::kNothingReceived);
        settings::downloadExitImageComplete.write(false);
    } else if (finishedDownloads_ == 2) {
        settings::rulesMetaResponce.write(settings::kNothingReceived);
        settings::downloadAdImageComplete.write(false);
    }
}

void Promotion::progressCallback(int64_t, int64_t, const std::string&, const std::string&) {}
