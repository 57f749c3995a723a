#pragma once

#include <thread>

// Reads the system's font configuration on a thread of its own while the application
// connects to the display, instead of on the window's thread when the first text is laid
// out: reading it is the largest single step between start and the first sight of the
// window. Wait() before anything uses a font, so the configuration is read only once.
class FontWarmUp {
public:
    FontWarmUp();
    ~FontWarmUp();
    FontWarmUp(const FontWarmUp &) = delete;
    FontWarmUp &operator=(const FontWarmUp &) = delete;

    void Wait();

private:
    std::thread thread_;
};
