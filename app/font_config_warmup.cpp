#include "font_config_warmup.h"

#include <QtGlobal>

#include <system_error>

#ifdef Q_OS_UNIX
#include <dlfcn.h>
#endif

FontConfigWarmUp::FontConfigWarmUp()
{
    // Fontconfig keeps the configuration it loads first; the toolkit's font
    // database asks for it again later and finds it loaded. It is the
    // toolkit's own fontconfig, already loaded with it: where the toolkit
    // uses none, there is nothing to do. Where no thread can be started the
    // toolkit loads it as it would anyway.
    //
    // The thread touches nothing of the toolkit: the first thread that makes
    // a toolkit object becomes its main thread, and that must stay the one
    // that makes the application object.
#ifdef Q_OS_UNIX
    try {
        m_thread = std::thread([] {
            void *fontconfig = ::dlopen("libfontconfig.so.1", RTLD_LAZY | RTLD_NOLOAD);
            if (!fontconfig)
                return;
            if (void *init = ::dlsym(fontconfig, "FcInit"))
                reinterpret_cast<int (*)()>(init)();
            ::dlclose(fontconfig);
        });
    } catch (const std::system_error &) {
    }
#endif
}

FontConfigWarmUp::~FontConfigWarmUp() { wait(); }

void FontConfigWarmUp::wait()
{
    if (m_thread.joinable())
        m_thread.join();
}
