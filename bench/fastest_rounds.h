#pragma once
// The fastest of a few alternating rounds of a measured piece and its
// baseline, in seconds ({measured, baseline}), so that a busy machine moves
// both alike.
#include <QElapsedTimer>

#include <algorithm>
#include <functional>
#include <utility>

inline std::pair<double, double> fastestRounds(const std::function<void()>& measured,
                                               const std::function<void()>& baseline, int rounds = 5)
{
    double a = 1e9, b = 1e9;
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer timer;
        timer.start();
        measured();
        a = std::min(a, timer.nsecsElapsed() / 1e9);
        timer.restart();
        baseline();
        b = std::min(b, timer.nsecsElapsed() / 1e9);
    }
    return {a, b};
}
