// The frame's room for the steps: timed chains, tap lists, idle loops and the step table
// (scenes/Steps.h) with its taps, carried drags and rubs, and let-gos.

#include <string>
#include <utility>

#include "eng/action.h"
#include "eng/sprite.h"
#include "eng/timeline.h"
#include "scenes/GamePlayScene.h"

// Plays the scene's step table. A touch goes to the first armed row it hits: a tap does its work
// at once, while a drag or rub marks its row carried and follows the finger until its goal is met
// or the touch ends. A completed step goes through finishStep, which runs its timed beats and arms
// the rows it names, and so the script moves on. Each row's armed, carried and moves values are
// the state shared between touches.
std::vector<std::string_view> GamePlayScene::stepNames() const {
    std::vector<std::string_view> names;
    for (const Steps::Row& row : steps_.rows()) {
        names.push_back(row.step.name);
    }
    return names;
}

// Makes the same choice as tapSteps without playing anything. An armed row that an earlier armed
// row covers at this point therefore gets false.
bool GamePlayScene::answersTouchAt(std::string_view name, eng::Vec2 worldPoint) const {
    const eng::Vec2 point = convertToNodeSpace(worldPoint);
    for (const Steps::Row& row : steps_.rows()) {
        if (row.armed && hitsStep(row.step, point)) {
            return row.step.name == name;
        }
    }
    return false;
}

void GamePlayScene::arm(std::string_view name) {
    if (Steps::Row* row = steps_.find(name)) {
        row->armed = true;
    }
}

void GamePlayScene::disarm(std::string_view name) {
    if (Steps::Row* row = steps_.find(name)) {
        row->armed = false;
    }
}

std::function<bool(eng::Vec2 point)> GamePlayScene::hitInside(eng::Node* container,
                                                              eng::Node* target) {
    // The box is measured at each touch, so it follows a moving container. Both nodes are held as
    // plain pointers and must live as long as the step.
    return [this, container, target](eng::Vec2 point) {
        return getChildRect(container, target).containsPoint(point);
    };
}

// The frame adds the camera button after the parts, so the row finds it when asked.
Step GamePlayScene::photoStep(std::function<void()> takePhoto) {
    // The row names itself in `arms` and has no beats, so finishStep arms it again straight after
    // the tap. During a capture it is cameraReady() that turns touches away.
    return {.name = kPhotoStep,
            .findTarget = [this] { return static_cast<eng::Node*>(camera_); },
            .hit = [this](eng::Vec2 point) { return cameraReady() && hits(camera_, point); },
            .work = std::move(takePhoto),
            .arms = {kPhotoStep}};
}

bool GamePlayScene::hitsStep(const Step& step, eng::Vec2 point) {
    if (step.hit) {
        return step.hit(point);
    }
    return hits(step.target, point);
}

void GamePlayScene::tapSteps(eng::Vec2 point) {
    for (Steps::Row& row : steps_.rows()) {
        if (!row.armed || !hitsStep(row.step, point)) {
            continue;
        }
        if (row.step.passesTouch) {
            declineTouch();
        }
        if (!row.step.sound.empty()) {
            playEffect(row.step.sound, false);
        }
        // Disarmed before the work runs, so work that arms this same step again is not undone. A
        // drag or rub stays armed, so a target let go too early can be picked up again.
        if (row.step.gesture == Gesture::Tap) {
            row.armed = false;
        }
        if (row.step.work) {
            row.step.work();
        } else if (row.step.workAt) {
            row.step.workAt(point);
        }
        if (row.step.gesture == Gesture::Tap) {
            finishStep(row);
        } else {
            row.carried = true;
        }
        return;
    }
}

void GamePlayScene::carrySteps(eng::Vec2 point) {
    for (Steps::Row& row : steps_.rows()) {
        if (!row.carried) {
            continue;
        }
        dragTo(row.step.target, point);
        if (!carriedStepDone(row)) {
            continue;
        }
        // Both flags are cleared before done() and finishStep, so either may arm this row again.
        row.armed = false;
        row.carried = false;
        if (row.step.done) {
            row.step.done();
        }
        finishStep(row);
    }
}

// One move of the carried target: a drag is done over `over`, a rub when its rubbing is.
bool GamePlayScene::carriedStepDone(Steps::Row& row) {
    const Step& step = row.step;
    // A step with its own rubMove decides alone when it is done: the overlap test, whileCarried
    // and finishRub are all passed over.
    if (step.rubMove) {
        return step.rubMove(row.moves);
    }
    const bool isOver = overlaps(step.target, step.over);
    if (step.whileCarried) {
        step.whileCarried(isOver);
    }
    if (!isOver) {
        return false;
    }
    // Moves count only while the boxes overlap. Letting go does not clear the count: after 5
    // counted moves and a new pick-up, the next one is the 6th.
    if (step.gesture == Gesture::Rub) {
        if (!rub(*step.rubbing, row.moves)) {
            return false;
        }
        finishRub(*step.rubbing, row.moves);
    }
    return true;
}

void GamePlayScene::letGoSteps() {
    for (Steps::Row& row : steps_.rows()) {
        if (!row.carried) {
            continue;
        }
        row.carried = false;
        if (row.step.letGo) {
            row.step.letGo();
        }
    }
}

// The step's beats, the last one arming the next steps; the next steps at once without beats.
void GamePlayScene::finishStep(const Steps::Row& row) {
    const std::vector<std::string_view>& next = row.step.arms;
    // The names are copied because the last beat may call this long after finishStep has returned.
    auto armNext = [this, next] {
        for (const std::string_view name : next) {
            arm(name);
        }
    };
    if (row.step.then.empty()) {
        armNext();
        return;
    }
    std::vector<Beat> beats = row.step.then;
    if (!next.empty()) {
        // Wraps the last beat's action so that arming follows it. With beats of 1 s and 2 s, the
        // second action runs 3 s after the step ends and the next steps are armed right after it.
        beats.back().action = [armNext, last = std::move(beats.back().action)] {
            last();
            armNext();
        };
    }
    then(std::move(beats));
}

void GamePlayScene::then(std::vector<Beat> beats) {
    std::vector<eng::FiniteTimeAction*> chain;
    for (const Beat& beat : beats) {
        chain.push_back(eng::DelayTime::create(beat.seconds));
        chain.push_back(eng::CallFunc::create(beat.action));
    }
    runAction(eng::Sequence::createWithList(chain));
}

void GamePlayScene::stopAt(eng::Timeline* timeline, int frame) {
    timeline->gotoFrameAndPause(frame);
}

void GamePlayScene::stopAtAndPlay(eng::Timeline* timeline, int frame, std::string_view animation,
                                  bool loop) {
    stopAt(timeline, frame);
    timeline->play(animation, loop);
}

void GamePlayScene::runIdleLoop(eng::Node* girl, eng::Timeline* timeline, float timeSpeed,
                                std::initializer_list<IdleBeat> beats) {
    timeline->setTimeSpeed(timeSpeed);
    std::vector<eng::FiniteTimeAction*> loop;
    for (const IdleBeat& beat : beats) {
        loop.push_back(eng::DelayTime::create(beat.seconds));
        if (!beat.animation.empty()) {
            // The callback owns a copy of the name, since it keeps running after the caller's text
            // may be gone.
            std::string animation(beat.animation);
            loop.push_back(
                eng::CallFunc::create([timeline, animation] { timeline->play(animation, false); }));
        }
    }
    // The waits add up to the period: beats {2, "a"} and {3, ""} play "a" at 2 s, 7 s and 12 s.
    // The loop runs on the girl, so stopping the scene layer's own actions leaves it running.
    girl->runAction(eng::RepeatForever::create(eng::Sequence::createWithList(loop)));
}
