// The frame's room for the camera: the photo's capture and what it hides and shows again.

#include <string>
#include <utility>
#include <vector>

#include "bridge/NDKHelper.h"
#include "eng/capture.h"
#include "eng/log.h"
#include "eng/sprite.h"
#include "scenes/GamePlayScene.h"
// Takes the photo with the unwanted nodes hidden and puts them back when the result comes.
// capturePhoto clears cameraReady_ and showWhatThePhotoHid sets it again, so a second request in
// between is ignored. The two member lists carry the hidden nodes across the wait, by way of
// onScreenShot.
void GamePlayScene::capturePhoto(std::vector<eng::Node*> hidden) {
    capturePhoto(std::move(hidden), {});
}

void GamePlayScene::capturePhoto(std::vector<eng::Node*> hidden,
                                 std::vector<eng::Node*> keptHidden) {
    if (!cameraReady_) {
        return;
    }
    cameraReady_ = false;
    playEffect("sounds/camera.mp3", false);
    // A scene may lack any of these buttons, so null ones are skipped; the caller's own nodes are
    // not checked and must exist.
    for (eng::Node* button : {static_cast<eng::Node*>(next_), static_cast<eng::Node*>(home_),
                              static_cast<eng::Node*>(camera_)}) {
        if (button != nullptr) {
            hidden.push_back(button);
        }
    }
    for (const std::vector<eng::Node*>* nodes : {&hidden, &keptHidden}) {
        for (eng::Node* node : *nodes) {
            node->setVisible(false);
        }
    }
    hiddenForPhoto_ = std::move(hidden);
    keptHiddenForPhoto_ = std::move(keptHidden);
    photoFrame_->setVisible(true);
    // The scene may be on its way out when the picture is written; it stays alive for it.
    retain();
    eng::captureScreen(
        [this](bool succeeded, const std::string& path) {
            onScreenShot(succeeded, path);
            // Comes last because it may drop the final reference to the scene, after which `this`
            // must not be used.
            release();
        },
        kPhotoFile);
}

void GamePlayScene::onScreenShot(bool succeeded, const std::string&) {
    if (!succeeded) {
        eng::log("photo: the screen capture failed; nothing is saved");
        return;
    }
    showWhatThePhotoHid();
    SendMessageWithParams("savePhoto");
}

void GamePlayScene::showWhatThePhotoHid() {
    for (eng::Node* node : hiddenForPhoto_) {
        node->setVisible(true);
    }
    hiddenForPhoto_.clear();
    photoFrame_->setVisible(false);
    cameraReady_ = true;
    // Runs after the first list, so a node named in both lists ends up hidden.
    for (eng::Node* node : keptHiddenForPhoto_) {
        node->setVisible(false);
    }
    keptHiddenForPhoto_.clear();
}
