#pragma once

#include <QElapsedTimer> // for QElapsedTimer

#include <algorithm>
#include <vector>

// The median of `repeats` timings of `work`, in milliseconds: a measure that one slow round on a shared
// machine does not move.
template <typename Work> double medianMs(int repeats, Work work)
{
    std::vector<double> ms;
    for (int i = 0; i < repeats; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        ms.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}
