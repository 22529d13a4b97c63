#pragma once
// The item grid of the make-up and tailor shop scenes: for each category two pages of three
// slots, each slot a small picture in the layout's "grid" node, which also holds the page
// buttons "girdbtn1" (forward) and "girdbtn2" (back). The page shown is kept when another
// category opens. Grid nodes are hit through Animations::getChildRect in "grid".
//
//   grid_.build({.grid = part("grid"), .folderStem = "MakeUp/AppledItem", .categories = 9,
//                .slots = {{{50.82f, 404.71f}, {50.82f, 292.99f}, {50.82f, 186.05f}}}}, *this);

#include <array>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "eng/math.h"
#include "scenes/Steps.h"

namespace eng {
class Node;
class Sprite;
}  // namespace eng

class loadAd;

class ItemGrid {
  public:
    static constexpr int kPages = 2;
    static constexpr int kSlots = 3;

    struct Def {
        eng::Node* grid = nullptr;
        // Category c (1 up) has its pictures in stem + c + "/": item n as n + ".png", its small
        // picture in the grid as "Small/" + n + ".png".
        std::string_view folderStem;
        int categories = 0;
        // In the grid's coordinates.
        std::array<eng::Vec2, kSlots> slots{};
    };

    struct Item {
        int category;  // 0 up
        int number;    // 1 to 6: 3 x page + slot + 1
        eng::Sprite* sprite;
        // The big picture the item paints.
        std::string picture;
    };

    // The grid's rows of a scene's step table.
    struct StepsDef {
        // One a category, with its button.
        std::span<const std::string_view> categorySteps;
        std::span<eng::Node* const> buttons;
        // Played once the category is open.
        std::string_view openSound;
        // With the grid closed, before its items are hidden.
        std::function<void(const Item&)> choose;
    };
    static constexpr std::string_view kPageForward = "page forward";
    static constexpr std::string_view kPageBack = "page back";
    // A slot's row chooses the item the slot shows: "slot 3" on the second page is item 6.
    static constexpr std::array<std::string_view, kSlots> kSlotSteps = {"slot 1", "slot 2",
                                                                        "slot 3"};

    // Adds every category's small pictures to the grid, hidden, at z-order 2, tagged number - 1.
    // `screen` stops the effects and measures the grid's children.
    void build(const Def& def, loadAd& screen);

    // Hides every item, then shows the current page of the current category, silencing every
    // effect for each slot.
    void gridFun();
    // Hides every item and the grid.
    void gridFunOut();
    // currentCategory = category, the grid shown, gridFun(), gridOpen set.
    void open(int category);
    // In the order a tap tries them: a category's shown button opens it; a page button turns
    // the page (both leave the touch to what lies below); a slot's row (kSlotSteps) chooses the
    // item the slot shows while the grid is open. Every row arms itself again; the page buttons
    // and the slots are armed from the start, the scene arms the categories as they come.
    std::vector<Step> steps(const StepsDef& def);
    // Whether the point is on page button `number` (1 forward, 2 back) while it is shown.
    bool hitsPageButton(int number, eng::Vec2 point);
    // Forward wraps, back from the first page goes to the second; then gridFun(). Whether the
    // grid is open does not matter.
    void turnPage(int number);
    // turnPage() by the shown page button under the point; false when none is hit.
    bool turnPage(eng::Vec2 point);
    // The first shown item of the current category (page 0 then 1, slots in order) under the
    // point; none while the grid itself is hidden (a photo hides it and leaves its items).
    std::optional<Item> itemAt(eng::Vec2 point);

    eng::Node* grid() const { return grid_; }
    eng::Sprite* item(int category, int page, int slot) const;
    eng::Node* pageButton(int number) const { return number == 1 ? forward_ : back_; }

    int currentCategory = 0;
    int currentPage = 0;
    bool gridOpen = false;

  private:
    // The row of a slot of the page shown: the item there, chosen.
    Step slotStep(int slot, std::function<void(const Item&)> choose);
    void hideItems();
    bool hitsInGrid(eng::Node* child, eng::Vec2 point);

    loadAd* screen_ = nullptr;
    eng::Node* grid_ = nullptr;
    eng::Node* forward_ = nullptr;
    eng::Node* back_ = nullptr;
    std::string folderStem_;
    // [category][page][slot]
    std::vector<std::array<std::array<eng::Sprite*, kSlots>, kPages>> items_;
};
