/*
 * Holds a scene's step table as rows with running state, scanning in table order by name, so the
 * first of two equal names wins.
 */
#include "scenes/Steps.h"

#include <string>

#include "eng/log.h"

// Replaces the whole table, so pointers from an earlier find() no longer hold.
void Steps::set(std::vector<Step> steps) {
    rows_.clear();
    rows_.reserve(steps.size());
    for (Step& step : steps) {
        const bool armed = step.armedFromStart;
        rows_.push_back(Row{std::move(step), armed});
    }
}

Steps::Row* Steps::find(std::string_view name) {
    for (Row& row : rows_) {
        if (row.step.name == name) {
            return &row;
        }
    }
    eng::log("no step named '" + std::string(name) + "'");
    return nullptr;
}

StepState Steps::state(std::string_view name) const {
    for (const Row& row : rows_) {
        if (row.step.name == name) {
            const Step& step = row.step;
            std::vector<eng::Node*> over;
            if (step.over != nullptr) {
                over.push_back(step.over);
                over.insert(over.end(), step.alsoOver.begin(), step.alsoOver.end());
            }
            // findTarget, when set, wins over target and is called on every query, so a changing
            // target is reported as it is now.
            return {true,           row.armed,    row.carried,
                    row.moves,      step.gesture, step.findTarget ? step.findTarget() : step.target,
                    std::move(over)};
        }
    }
    return {};
}
