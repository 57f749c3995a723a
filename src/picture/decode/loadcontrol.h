#pragma once

#include <atomic>

// While a picture shows as it decodes, its rows come on screen this soon after they are
// done: each of the two waits between decoder and screen looks this often.
constexpr int kFirstRowsPollMs = 2;

// Shared between a load running on a worker thread and the window waiting for it: the
// window asks it to stop, the decoder says how far it has come.
struct PictureLoadControl {
    std::atomic<bool> cancelled{false};
    // Thousandths of the decode done, or -1 while the reader cannot tell.
    std::atomic<int> permille{-1};
    // Rows of a picture that fills from the top which are as they will stay; meaningful
    // only once the decoder has handed its first rows over.
    std::atomic<int> finalRows{0};
};

// Thrown by a decoder that saw the load being cancelled; never shown to the user.
class EPictureLoadCancelled {};

inline void ThrowIfCancelled(const PictureLoadControl *control)
{
    if (control && control->cancelled.load(std::memory_order_relaxed))
        throw EPictureLoadCancelled();
}
