#include "AppStart.h"

int main(int argc, char** argv)
{
    return AppStart(argc, argv);
}
