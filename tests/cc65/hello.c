/* A small C program as cc65 users write them: it prints through the C
   library and returns to the caller. */
#include <stdio.h>

int main(void)
{
    unsigned i;
    for (i = 1; i <= 3; ++i) {
        printf("HELLO FROM CC65, %u\n", i);
    }
    return 0;
}
