#include "font_config_warmup.h"

#include <QLibrary>

#include <system_error>

FontConfigWarmUp::FontConfigWarmUp()
{
    // Fontconfig keeps the configuration it loads first; the toolkit's font
    // database asks for it again later and finds it loaded. It is the
    // toolkit's own fontconfig, already loaded with it: where the toolkit
    // uses none, there is nothing to do. Where no thread can be started the
    // toolkit loads it as it would anyway.
    try {
        m_thread = std::thread([] {
            QLibrary fontconfig(QStringLiteral("fontconfig"), 1);
            if (auto init = reinterpret_cast<int (*)()>(fontconfig.resolve("FcInit")))
                init();
        });
    } catch (const std::system_error &) {
    }
}

FontConfigWarmUp::~FontConfigWarmUp() { wait(); }

void FontConfigWarmUp::wait()
{
    if (m_thread.joinable())
        m_thread.join();
}
