#pragma once

#include <thread>

// Fontconfig reads its configuration files and font caches the first time a
// font is looked up, which the window's first line of text does; on a usual
// desktop that is about as much work as a bare window's whole start-up. A
// FontConfigWarmUp has it done on a thread of its own while the application
// object connects to the display, and wait() returns once it is done, so
// that the window's first font finds it ready.
class FontConfigWarmUp
{
public:
    FontConfigWarmUp();
    ~FontConfigWarmUp();

    FontConfigWarmUp(const FontConfigWarmUp &) = delete;
    FontConfigWarmUp &operator=(const FontConfigWarmUp &) = delete;

    void wait();

private:
    std::thread m_thread;
};
