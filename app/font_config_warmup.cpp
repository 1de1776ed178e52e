#include "font_config_warmup.h"

#include <system_error>

#ifdef KORVA_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif

FontConfigWarmUp::FontConfigWarmUp()
{
#ifdef KORVA_FONTCONFIG
    // Fontconfig keeps the configuration it loads first; the font database
    // of the toolkit asks for it again later and finds it loaded. Where no
    // thread can be started the toolkit loads it as it would anyway.
    try {
        m_thread = std::thread([] { FcInit(); });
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
