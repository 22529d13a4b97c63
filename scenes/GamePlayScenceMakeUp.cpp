#include "scenes/GamePlayScenceMakeUp.h"

#include <optional>

#include "bridge/NDKHelper.h"
#include "eng/capture.h"
#include "eng/ref.h"
#include "eng/sprite.h"
#include "eng/timeline.h"

namespace {

constexpr const char* kPhotoFile = "GalleryImageName.png";
constexpr int kItemZOrder = 2;
constexpr int kPanelOutFrame = 140;

std::string numbered(const char* stem, int number) {
    return stem + std::to_string(number);
}

// What choosing an item of a category does: the node of the girl's skeleton it paints, its
// sound, and the scale and position the painted node takes.
struct Category {
    int girl;
    const char* target;
    const char* sound;
    std::optional<float> scale;
    eng::Vec2 position;
};

constexpr Category kCategories[GamePlayScenceMakeUp::kCategoryCount] = {
    {1, "Main/faceBone/MakeUpItem1", "sounds/Make1.mp3", 2.0f, {83.7f, 8.16f}},
    {1, "Main/faceBone/lip1", "sounds/Make2.mp3", 2.0f, {7.95f, 4.19f}},
    {1, "Main/faceBone/MakeUpItem2", "sounds/Make3.mp3", 1.91f, {24.54f, 11.23f}},
    {2, "Main/faceBone/MakeUpItem1", "sounds/Make3.mp3", 1.84f, {30.26f, 2.04f}},
    {2, "Main/DressDownBone2/MakeUpItem2", "sounds/Make2.mp3", std::nullopt, {294.41f, -29.34f}},
    {2, "Main/faceBone/lenBone/len", "sounds/Make1.mp3", 2.04f, {49.88f, 122.85f}},
    {3, "Main/BodyBone/faceBone/lip1", "sounds/Make2.mp3", 1.66f, {47.27f, 4.14f}},
    {3, "Main/BodyBone/faceBone/lenBone/len", "sounds/Make1.mp3", 1.77f, {-49.82f, 118.82f}},
    {3, "Main/BodyBone/DressDownBone2/Neckle", "sounds/Make3.mp3", std::nullopt, {255.1f, -28.54f}},
};

std::string categoryFolder(int category) {
    return "MakeUp/AppledItem" + std::to_string(category) + "/";
}

int itemNumber(int page, int slot) {
    return GamePlayScenceMakeUp::kSlotCount * page + slot + 1;
}

constexpr eng::Vec2 kSlots[GamePlayScenceMakeUp::kSlotCount] = {
    {50.82f, 404.71f}, {50.82f, 292.99f}, {50.82f, 186.05f}};

}  // namespace

void GamePlayScenceMakeUp::loadParts() {
    curtainTimeline_ = loadPart("Curtin", "MakeUpCuring.csb");
    curtainTimeline_->play("CuringAni", true);
    for (int number = 1; number <= kGirlCount; ++number) {
        const int index = number - 1;
        girls_[index] = part(numbered("Girl", number));
        stageTimelines_[index] =
            runPartTimeline(girls_[index], numbered("MakeUpGirl", number) + ".csb");
    }
    grid_ = part("grid");
    pageForward_ = part("grid/girdbtn1");
    pageBack_ = part("grid/girdbtn2");
    for (int number = 1; number <= kGirlCount; ++number) {
        const int index = number - 1;
        skeletons_[index] = part(numbered("Girl", number) + "/Girl1");
        bodyTimelines_[index] =
            runPartTimeline(skeletons_[index], numbered("Girl", number) + ".csb");
        panels_[index] = part(numbered("ButtonBg", number));
        panelTimelines_[index] =
            runPartTimeline(panels_[index], numbered("MakeUpButtonGirl", number) + ".csb");
        girlButtons_[index] = part(numbered("GirlBtn", number));
    }
    addPupil(skeletons_[0], "Main/faceBone/lenBone/len");
    addPupil(skeletons_[1], "Main/faceBone/lenBone/len");
    addPupil(skeletons_[2], "Main/BodyBone/faceBone/lenBone/len");
    for (int category = 1; category <= kCategoryCount; ++category) {
        const Category& row = kCategories[category - 1];
        categoryButtons_[category - 1] =
            part(numbered("ButtonBg", row.girl) + "/" + numbered("makebtn", category));
        targets_[category - 1] =
            dynamic_cast<eng::Sprite*>(part(numbered("Girl", row.girl) + "/Girl1/" + row.target));
    }
    loadItems();
}

void GamePlayScenceMakeUp::loadItems() {
    for (int category = 1; category <= kCategoryCount; ++category) {
        for (int page = 0; page < kPageCount; ++page) {
            for (int slot = 0; slot < kSlotCount; ++slot) {
                const int number = itemNumber(page, slot);
                eng::Sprite* sprite = eng::Sprite::create(categoryFolder(category) + "Small/" +
                                                          std::to_string(number) + ".png");
                sprite->setPosition(kSlots[slot]);
                sprite->setTag(number - 1);
                sprite->setVisible(false);
                grid_->addChild(sprite, kItemZOrder);
                items_[category - 1][page][slot] = sprite;
            }
        }
    }
}

void GamePlayScenceMakeUp::startIntro() {
    playEffect("sounds/MakeUpstart.mp3", false);
    startIdleLoop(1);
    startIdleLoop(2);
    then({{3.0f,
           [this] {
               playEffect("sounds/door-3-open.mp3", false);
               stageTimelines_[0]->play("doorOpen", false);
           }},
          {3.0f,
           [this] {
               mainTimeline()->play("ButtonComing", false);
               panelTimelines_[0]->play("BUttonComing", false);
           }},
          {2.0f, [this] {
               panelTimelines_[0]->play("ButtonAni", true);
               for (bool& armed : categoryArmed) {
                   armed = true;
               }
               startIdleLoop(0);
               girlButtonArmed[1] = true;
               girlButtonArmed[2] = true;
           }}});
}

void GamePlayScenceMakeUp::startIdleLoop(int girlIndex) {
    runIdleLoop(skeletons_[girlIndex], bodyTimelines_[girlIndex], 1.0f,
                {{0.5f, "BreathAni"}, {2.3f, ""}});
}

void GamePlayScenceMakeUp::onStepTouchBegan(eng::Vec2 point) {
    if (cameraStep(point)) {
        return;
    }
    girlButtonStep(point);
    if (categoryStep(point) || pageStep(point)) {
        return;
    }
    itemStep(point);
}

bool GamePlayScenceMakeUp::cameraStep(eng::Vec2 point) {
    if (!cameraReady || !lookChanged || !hits(cameraButton(), point)) {
        return false;
    }
    forwardButtonTapped();
    cameraReady = false;
    return true;
}

void GamePlayScenceMakeUp::girlButtonStep(eng::Vec2 point) {
    for (int index = 0; index < kGirlCount; ++index) {
        if (girlButtonArmed[index] && hits(girlButtons_[index], point)) {
            playEffect("sounds/selection.mp3", false);
            bringGirlOnStage(index);
            return;
        }
    }
}

void GamePlayScenceMakeUp::bringGirlOnStage(int girlIndex) {
    selectedGirl = girlIndex;
    for (int index = 0; index < kGirlCount; ++index) {
        if (!girlButtonArmed[index]) {
            stopAtAndPlay(panelTimelines_[index], kPanelOutFrame, "ButtonOut", false);
            stageTimelines_[index]->play("GirlOut", false);
            girlButtonArmed[index] = true;
        }
    }
    girlButtonArmed[girlIndex] = false;
    panelTimelines_[girlIndex]->play("BUttonComing", false);
    stageTimelines_[girlIndex]->play("GirlComing", false);
    then({{2.0f, [this] { panelTimelines_[selectedGirl]->play("ButtonAni", true); }}});
}

bool GamePlayScenceMakeUp::categoryStep(eng::Vec2 point) {
    for (int index = 0; index < kCategoryCount; ++index) {
        eng::Node* button = categoryButtons_[index];
        if (categoryArmed[index] && hits(button, point) && button->isVisible()) {
            currentCategory = index;
            grid_->setVisible(true);
            gridFun();
            playEffect("Makeselection.mp3", false);
            gridOpen = true;
            return true;
        }
    }
    return false;
}

bool GamePlayScenceMakeUp::pageStep(eng::Vec2 point) {
    if (pageForward_->isVisible() && gridHits(pageForward_, point)) {
        currentPage = (currentPage + 1) % kPageCount;
    } else if (pageBack_->isVisible() && gridHits(pageBack_, point)) {
        currentPage = currentPage == 0 ? kPageCount - 1 : currentPage - 1;
    } else {
        return false;
    }
    gridFun();
    return true;
}

void GamePlayScenceMakeUp::itemStep(eng::Vec2 point) {
    if (!gridOpen) {
        return;
    }
    for (int page = 0; page < kPageCount; ++page) {
        for (int slot = 0; slot < kSlotCount; ++slot) {
            eng::Sprite* sprite = items_[currentCategory][page][slot];
            if (sprite->isVisible() && gridHits(sprite, point)) {
                applyItem(page, slot);
                return;
            }
        }
    }
}

void GamePlayScenceMakeUp::applyItem(int page, int slot) {
    gridOpen = false;
    lookChanged = true;
    explode();
    const Category& row = kCategories[currentCategory];
    playEffect(row.sound, false);
    eng::Sprite* painted = targets_[currentCategory];
    if (painted == nullptr) {
        // The layout lacks the node (the lookup has reported it): nothing to paint.
        gridFunOut();
        return;
    }
    painted->setVisible(true);
    changeTexture(painted, categoryFolder(currentCategory + 1) +
                               std::to_string(itemNumber(page, slot)) + ".png");
    if (row.scale) {
        painted->setScale(*row.scale);
    }
    painted->setPosition(row.position);
    gridFunOut();
}

bool GamePlayScenceMakeUp::gridHits(eng::Node* child, eng::Vec2 point) {
    return getChildRect(grid_, child).containsPoint(point);
}

void GamePlayScenceMakeUp::hideEveryItem() {
    for (auto& category : items_) {
        for (auto& page : category) {
            for (eng::Sprite* sprite : page) {
                sprite->setVisible(false);
            }
        }
    }
}

void GamePlayScenceMakeUp::gridFun() {
    hideEveryItem();
    for (eng::Sprite* sprite : items_[currentCategory][currentPage]) {
        stopAllEffect();
        sprite->setVisible(true);
    }
}

void GamePlayScenceMakeUp::gridFunOut() {
    hideEveryItem();
    grid_->setVisible(false);
}

void GamePlayScenceMakeUp::showButtons(bool shown) {
    nextButton()->setVisible(shown);
    homeButton()->setVisible(shown);
    cameraButton()->setVisible(shown);
    for (eng::Node* button : girlButtons_) {
        button->setVisible(shown);
    }
    for (eng::Node* button : categoryButtons_) {
        button->setVisible(shown);
    }
}

void GamePlayScenceMakeUp::forwardButtonTapped() {
    playEffect("sounds/camera.mp3", false);
    showButtons(false);
    grid_->setVisible(false);
    photoFrame()->setVisible(true);
    eng::WeakRef<GamePlayScenceMakeUp> self(this);
    eng::captureScreen(
        [self](bool succeeded, const std::string& path) {
            if (GamePlayScenceMakeUp* scene = self.get()) {
                scene->onScreenShot(succeeded, path);
            }
        },
        kPhotoFile);
}

void GamePlayScenceMakeUp::onScreenShot(bool succeeded, const std::string&) {
    if (!succeeded) {
        return;
    }
    showButtons(true);
    photoFrame()->setVisible(false);
    cameraReady = true;
    grid_->setVisible(false);
    SendMessageWithParams("savePhoto");
}

// Girl 1's lipstick and eyeshadow, a photo, girl 2 with lenses from the second page, a photo,
// then next. The camera and next are tapped where they show under the banner's squeeze.
std::string_view GamePlayScenceMakeUp::autoplaySteps() {
    return R"(wait 8.1
shot makeup
tapnode ButtonBg1/makebtn2
wait 0.3
shot makeup-grid
tapnode grid/#0
wait 0.6
tapnode ButtonBg1/makebtn1
wait 0.3
tapnode grid/#1
wait 1.5
shot makeup-girl1
tap 350 535
wait 0.5
tapnode GirlBtn2
wait 2.2
tapnode ButtonBg2/makebtn6
wait 0.3
tapnode grid/girdbtn1
wait 0.3
tapnode grid/#5
wait 1.5
shot makeup-girl2
tap 350 535
wait 0.5
tap 430 535
wait 0.6
)";
}
