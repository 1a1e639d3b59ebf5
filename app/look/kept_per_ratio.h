// KeptPerRatio: one value kept for each of the last two pixel ratios painted
// at. A window painting at its screen's ratio while it is also rendered at
// another (a grab, a window between screens) would otherwise make its
// pictures again, page by page, on every frame.
#pragma once

#include <QtGlobal>

#include <algorithm>
#include <deque>
#include <utility>

namespace quillaro::app {

template <class T>
class KeptPerRatio {
public:
    // The value kept for `ratio` (a new one when none is), now the latest.
    T& at(qreal ratio) {
        auto found = std::find_if(kept_.begin(), kept_.end(), [ratio](const auto& k) { return k.first == ratio; });
        std::pair<qreal, T> entry{ratio, T()};
        if (found != kept_.end()) {
            entry.second = std::move(found->second);
            kept_.erase(found);
        }
        kept_.push_front(std::move(entry));
        if (kept_.size() > 2) kept_.pop_back();
        return kept_.front().second;
    }

private:
    std::deque<std::pair<qreal, T>> kept_;  // the latest ratio first
};

}  // namespace quillaro::app
