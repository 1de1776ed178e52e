#include "startup.h"
#include "tform1.h"

int main(int argc, char **argv)
{
    KorvaApplication application(argc, argv);
    return runApplication([] { return std::make_unique<TForm1>(); });
}
