/*
 * Builds all of a grid's item sprites once, hidden, and afterwards only switches their visibility
 * to show a page or close the grid. currentCategory and currentPage choose which three sprites
 * gridFun() shows, and hit tests rely on that visibility. The rows from steps() call back into
 * this object, so it must stay in place while they are in use. build() comes first, since
 * everything else uses the nodes it stores.
 */
#include "scenes/ItemGrid.h"

#include <string>
#include <utility>
#include <vector>

#include "eng/layout.h"
#include "eng/node.h"
#include "eng/sprite.h"
#include "eng/texture_cache.h"
#include "scenes/GamePlayScene.h"
#include "shell/loadAd.h"

namespace {

constexpr int kItemZ = 2;

// Page 1, slot 2 gives 3 * 1 + 2 + 1 = 6.
int itemNumber(int page, int slot) {
    return ItemGrid::kSlots * page + slot + 1;
}

// The grid's picture of item `number` (from 1) of `category` (from 0).
std::string smallPicture(const std::string& folderStem, int category, int number) {
    // Category 0, number 4 under the stem "MakeUp/AppledItem" gives
    // "MakeUp/AppledItem1/Small/4.png".
    return folderStem + std::to_string(category + 1) + "/Small/" + std::to_string(number) + ".png";
}

// Undoes itemNumber() for the slot alone: item 6 gives 5 % 3 = 2, and so does item 3 on the first
// page.
int slotOf(const ItemGrid::Item& item) {
    return (item.number - 1) % ItemGrid::kSlots;
}

}  // namespace

void ItemGrid::build(const Def& def, loadAd& screen) {
    screen_ = &screen;
    grid_ = def.grid;
    folderStem_ = def.folderStem;
    forward_ = eng::Layout::findNode(grid_, "girdbtn1", "grid");
    back_ = eng::Layout::findNode(grid_, "girdbtn2", "grid");
    // Every entry starts as null and is filled in the loop below.
    items_.assign(size_t(def.categories), {});
    // Decoded together on the decoding threads, not one sprite after another.
    std::vector<std::string> pictures;
    // Nine categories make 9 * 2 * 3 = 54 pictures. The names must match those the sprites are
    // created from, or the preloading is of no use to them.
    for (int category = 0; category < def.categories; ++category) {
        for (int number = 1; number <= kPages * kSlots; ++number) {
            pictures.push_back(smallPicture(folderStem_, category, number));
        }
    }
    eng::TextureCache::instance().preload(pictures);
    for (int category = 0; category < def.categories; ++category) {
        for (int page = 0; page < kPages; ++page) {
            for (int slot = 0; slot < kSlots; ++slot) {
                const int number = itemNumber(page, slot);
                eng::Sprite* sprite =
                    eng::Sprite::create(smallPicture(folderStem_, category, number));
                sprite->setPosition(def.slots[size_t(slot)]);
                sprite->setVisible(false);
                // Tags run from 0 to 5 and repeat in each category, so a tag alone doesn't
                // identify a sprite; items_ does.
                grid_->addChild(sprite, kItemZ, number - 1);
                items_[size_t(category)][size_t(page)][size_t(slot)] = sprite;
            }
        }
    }
}

// The indexes aren't checked: category must be below the count given to build().
eng::Sprite* ItemGrid::item(int category, int page, int slot) const {
    return items_[size_t(category)][size_t(page)][size_t(slot)];
}

void ItemGrid::hideItems() {
    for (const auto& pages : items_) {
        for (const auto& slots : pages) {
            for (eng::Sprite* sprite : slots) {
                sprite->setVisible(false);
            }
        }
    }
}

void ItemGrid::gridFun() {
    hideItems();
    for (int slot = 0; slot < kSlots; ++slot) {
        // Silences whatever is playing, so a sound meant to accompany a new page must start after
        // gridFun().
        screen_->stopAllEffect();
        item(currentCategory, currentPage, slot)->setVisible(true);
    }
}

// Leaves gridOpen as it is; the caller clears it.
void ItemGrid::gridFunOut() {
    hideItems();
    grid_->setVisible(false);
}

void ItemGrid::open(int category) {
    currentCategory = category;
    grid_->setVisible(true);
    gridFun();
    gridOpen = true;
}

bool ItemGrid::hitsInGrid(eng::Node* child, eng::Vec2 point) {
    return child != nullptr && child->isVisible() &&
           screen_->getChildRect(grid_, child).containsPoint(point);
}

std::vector<Step> ItemGrid::steps(const StepsDef& def) {
    std::vector<Step> rows;
    for (size_t category = 0; category < def.categorySteps.size(); ++category) {
        eng::Node* button = def.buttons[category];
        rows.push_back(
            {.name = def.categorySteps[category],
             .target = button,
             .hit = [button](eng::Vec2 point) { return GamePlayScene::hitsShown(button, point); },
             .work =
                 [this, category, sound = def.openSound] {
                     // Opening comes before the sound, since gridFun() inside open() stops all
                     // effects and would cut it off.
                     open(int(category));
                     screen_->playEffect(sound, false);
                 },
             .passesTouch = true,
             .arms = {def.categorySteps[category]}});
    }
    for (int number = 1; number <= 2; ++number) {
        const std::string_view name = number == 1 ? kPageForward : kPageBack;
        rows.push_back(
            {.name = name,
             .target = pageButton(number),
             .hit = [this, number](eng::Vec2 point) { return hitsPageButton(number, point); },
             .work = [this, number] { turnPage(number); },
             .passesTouch = true,
             .armedFromStart = true,
             .arms = {name}});
    }
    for (int slot = 0; slot < kSlots; ++slot) {
        rows.push_back(slotStep(slot, def.choose));
    }
    return rows;
}

Step ItemGrid::slotStep(int slot, std::function<void(const Item&)> choose) {
    // The target is looked up when asked for, not stored, because the slot's sprite changes with
    // the category and page.
    return {.name = kSlotSteps[size_t(slot)],
            .findTarget = [this, slot] { return item(currentCategory, currentPage, slot); },
            .hit =
                [this, slot](eng::Vec2 point) {
                    // Requires gridOpen, so a slot can't be chosen again once a choice has closed
                    // the grid.
                    const std::optional<Item> under = gridOpen ? itemAt(point) : std::nullopt;
                    return under && slotOf(*under) == slot;
                },
            .workAt =
                [this, choose = std::move(choose)](eng::Vec2 point) {
                    // The optional is read unchecked, so this needs a point that has passed the
                    // hit test above.
                    const Item item = *itemAt(point);
                    gridOpen = false;
                    // Runs while the item is still shown. It must not reopen the grid, as
                    // gridFunOut() hides everything right after.
                    choose(item);
                    gridFunOut();
                },
            .armedFromStart = true,
            .arms = {kSlotSteps[size_t(slot)]}};
}

bool ItemGrid::hitsPageButton(int number, eng::Vec2 point) {
    return hitsInGrid(pageButton(number), point);
}

void ItemGrid::turnPage(int number) {
    if (number == 1) {
        currentPage = (currentPage + 1) % kPages;
    } else {
        // A branch instead of %, because (0 - 1) % 2 is -1 in C++.
        currentPage = currentPage == 0 ? kPages - 1 : currentPage - 1;
    }
    gridFun();
}

bool ItemGrid::turnPage(eng::Vec2 point) {
    for (int number = 1; number <= 2; ++number) {
        if (hitsPageButton(number, point)) {
            turnPage(number);
            return true;
        }
    }
    return false;
}

std::optional<ItemGrid::Item> ItemGrid::itemAt(eng::Vec2 point) {
    if (!grid_->isVisible()) {
        return std::nullopt;
    }
    // Both pages are tried, but gridFun() leaves only the current page's sprites visible and
    // hitsInGrid() skips hidden ones.
    for (int page = 0; page < kPages; ++page) {
        for (int slot = 0; slot < kSlots; ++slot) {
            eng::Sprite* sprite = item(currentCategory, page, slot);
            if (hitsInGrid(sprite, point)) {
                const int number = itemNumber(page, slot);
                // The path has no "Small/" in it: this is the big picture, while the sprite
                // carries the small one.
                return Item{currentCategory, number, sprite,
                            folderStem_ + std::to_string(currentCategory + 1) + "/" +
                                std::to_string(number) + ".png"};
            }
        }
    }
    return std::nullopt;
}
