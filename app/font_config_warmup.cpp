#include "font_config_warmup.h"

#ifdef KORVA_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif

FontConfigWarmUp::FontConfigWarmUp()
{
#ifdef KORVA_FONTCONFIG
    // Fontconfig keeps the configuration it loads first; the font database
    // of the toolkit asks for it again later and finds it loaded.
    m_thread = std::thread([] { FcInit(); });
#endif
}

FontConfigWarmUp::~FontConfigWarmUp() { wait(); }

void FontConfigWarmUp::wait()
{
    if (m_thread.joinable())
        m_thread.join();
}
