; A small assembly program for the Apple II, linked as cc65's documentation
; shows for programs without the C runtime:
;   cl65 -t apple2 -C apple2-asm.cfg -u __EXEHDR__ -o beep beep.s apple2.lib
; which writes it as an AppleSingle file loading at $0803.

BELL    := $FF3A                ; the monitor's bell routine
COUT    := $FDED                ; the monitor's character output

        .code
start:  jsr     BELL
        ldx     #0
loop:   lda     text,x
        beq     done
        ora     #$80            ; COUT wants the high bit set
        jsr     COUT
        inx
        bne     loop
        ; Back to BASIC through DOS's warm start: an RTS would have
        ; Applesoft read on at 080A after the CALL, where this program's
        ; own code now stands.
done:   jmp     $03D0

        .rodata
text:   .byte   "BEEP", $0D, 0
