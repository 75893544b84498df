/* GREET: a small C program for the Apple II, built with cc65 and packed
   with tailpack by the Makefile in this folder. It clears the screen,
   greets, waits for a key and returns. */
#include <conio.h>

int main(void)
{
    clrscr();
    cputs("HELLO FROM CC65 AND TAILPACK\r\n");
    cputs("PRESS A KEY\r\n");
    cgetc();
    return 0;
}
