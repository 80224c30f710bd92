// tolvar-b2b: the ordering client of Tolvar Otomotiv's dealers and representatives.
#include "main/startup.h"

int main(int argc, char **argv)
{
    return RunTolvarB2B(argc, argv);
}
