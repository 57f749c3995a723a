#include "main/fontwarmup.h"

#include <fontconfig/fontconfig.h>

#include <system_error>

FontWarmUp::FontWarmUp()
{
    try {
        // Qt's font database calls FcInit() too; whichever comes second finds it done.
        thread_ = std::thread([] { FcInit(); });
    } catch (const std::system_error &) {
        // Without a thread the configuration is read when the first text needs it.
    }
}

FontWarmUp::~FontWarmUp()
{
    Wait();
}

void FontWarmUp::Wait()
{
    if (thread_.joinable())
        thread_.join();
}
