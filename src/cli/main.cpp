// tailpack: pack an Apple II BIN program into a self-extracting Applesoft
// BASIC program with the 6502 cruncher exomizer.
#include "cli/tailpack.h"

int main(int argc, char** argv)
{
    return tailpack::run(argc, argv);
}
