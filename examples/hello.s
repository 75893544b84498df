; HELLO: a small Apple II program, an example input for tailpack.
;
; It loads at $0800 and, like many games, begins with a JMP to its main code
; further up, here at $0C00, with data in between. That gives "tailpack -s" a
; jump to take out: packed with "-s", the image is staged from $0803 and the
; unpacked program is entered at $0C00 directly.
;
; It prints one line through the monitor's COUT, waits for a key and returns.
;
; How it ends: a program that tailpack packs is started by the BASIC line's
; CALL, as a subroutine, and ends either with JMP $03D0 (back to DOS 3.3 or
; BASIC.SYSTEM, whichever is in memory) or with RTS back to Applesoft. HELLO
; ends with RTS: both ways of starting it call it as a subroutine. BRUN
; HELLO#060800 under DOS 3.3 or ProDOS calls it, and so does the packed
; program's "20 CALL 2061", whose unpacker ends with a JMP to $0C00 and
; leaves the stack as CALL left it. So an RTS goes back to the caller, with
; or without DOS in memory, and $03D0 is only a valid vector when DOS is
; loaded.
;
; Why $080A-$080C stay zero: after CALL returns, Applesoft reads on from the
; end of the CALL statement at $080A. There it expects an end-of-line byte
; (0) and then the next line's link, whose high byte at $080C, 0, marks the
; end of the program. The unpacked image now stands where that BASIC line
; was, so it keeps zeros there. Applesoft then finds the end of the program
; and comes back to its prompt. A program that returns with RTS and leaves
; anything else at $080A or $080C would have Applesoft read its bytes as
; BASIC (?SYNTAX ERROR), and tailpack warns: "once entered, the program
; returns to BASIC with RTS, but 080A no longer holds 00, where Applesoft
; reads on after the CALL; end it with JMP $03D0, or leave 080A and 080C at
; 00."

        .setcpu "6502"

COUT    = $FDED         ; monitor: print the character in A (high bit set)
KBD     = $C000         ; keyboard: bit 7 set when a key is waiting
KBDSTRB = $C010         ; any access clears the keyboard strobe

; Apple II text is ASCII with the high bit set.
.macro  hiascii text
        .repeat .strlen(text), i
        .byte   .strat(text, i) | $80
        .endrepeat
.endmacro

        .segment "STARTUP"      ; $0800
        jmp     main
        .res    10, $00         ; $0803-$080C: zero, see above
message:
        hiascii "HELLO FROM TAILPACK"
        .byte   $8D, $00        ; carriage return, end of text
                                ; the linker fills the rest up to $0C00 with zero

        .segment "CODE"         ; $0C00
main:   ldx     #0
print:  lda     message,x       ; COUT keeps X and Y
        beq     wait
        jsr     COUT
        inx
        bne     print
wait:   lda     KBD
        bpl     wait
        bit     KBDSTRB
        rts
