#pragma once

#include <cstdint>

#include "statements/readers/reader_callbacks.h"

namespace ledgrove {

// The progress side of one read: mode 0 first, mode 1 per step, mode 2 at
// most once. An empty callback answers "continue".
class LoadProgress {
public:
    explicit LoadProgress(const TLoadCallback& callback) : callback_(callback) {}
    LoadProgress(const LoadProgress&) = delete;
    LoadProgress& operator=(const LoadProgress&) = delete;

    void start()
    {
        if (callback_) callback_(0, 0);
    }
    // False asks the reader to stop.
    bool step(std::int32_t count) { return callback_ ? callback_(1, count) : true; }
    void finish()
    {
        if (finished_) return;
        finished_ = true;
        if (callback_) callback_(2, 0);
    }

private:
    const TLoadCallback& callback_;
    bool finished_ = false;
};

}  // namespace ledgrove
