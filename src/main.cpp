// Entry point; the start-up sequence lives in app/main.
#include "app/main/startup.h"

int main(int argc, char** argv)
{
    return ledgrove::runLedgrove(argc, argv);
}
