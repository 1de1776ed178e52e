#include "startup.h"
#include "tform1.h"

int main(int argc, char **argv)
{
    KorvaApplication application(argc, argv);
    return runApplication([] {
        auto form = std::make_unique<TForm1>();
        Form1 = form.get();
        return form;
    });
}
