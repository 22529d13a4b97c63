#pragma once
// What differs between the ten gameplay scenes as far as their shared frame is concerned: layouts,
// button places, the task book, the level number and where next leads. The rows are the frame
// column of the scene table (scenes/GamePlayScenes.cpp).

#include <array>
#include <span>
#include <string_view>
#include <vector>

#include "eng/math.h"

enum class GamePlaySceneId {
    ClassRoom,
    ItemMagazine,
    FirstClass,
    HairStyling,
    Spa,
    MakeUp,
    TailorShop,
    ShoeaMaking,
    JewelleryMaking,
    Party,
};

enum class CameraButton { None, Shown, Hidden };

struct GamePlaySceneSettings {
    static constexpr int kMaxPupils = 6;

    std::string_view className{};
    std::string_view mainLayout{};
    // The open task book's layout; empty when the scene has none.
    std::string_view openBook{};
    // The other layouts the scene places on its own (the frame's task book apart), named so that
    // their pictures are decoded ahead of its build as the main layout's and the open book's are.
    std::span<const std::string_view> otherLayouts{};
    // The task book's picture; empty for the scenes without a task book (and without a popup).
    std::string_view tickImage{};
    // Passed to the level-complete popup; 0 for the scenes without one.
    int levelNumber = 0;
    // The place in the chain (1 to 10) the next button leads to; 0 when there is no next button.
    unsigned nextScene = 0;
    eng::Vec2 home{};
    eng::Vec2 next{};
    eng::Vec2 soundButton{};
    CameraButton camera = CameraButton::None;
    eng::Vec2 cameraAt{};
    // The eye-follow range of each pupil, in the order the scene adds its pupils.
    int pupilCount = 0;
    std::array<float, kMaxPupils> eyeRanges{};
    // The party's main layout sits above its eating layout.
    int mainLayoutZ = 0;

    bool hasTaskBook() const { return !tickImage.empty(); }
    // Every layout the scene's build places: the main one, the open book, the others and the
    // frame's task book.
    std::vector<std::string_view> layouts() const;
    bool hasNextButton() const { return nextScene != 0; }
};

const GamePlaySceneSettings& gamePlaySceneSettings(GamePlaySceneId scene);
