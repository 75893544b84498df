; A small program that asks ProDOS for its prefix, linked as beep.s is:
;   cl65 -t apple2 -C apple2-asm.cfg -u __EXEHDR__ -o mli mli.s apple2.lib
; It calls the MLI's GET_PREFIX, prints the prefix, and quits with QUIT.

MLI     := $BF00                ; the ProDOS machine language interface
COUT    := $FDED                ; the monitor's character output
CROUT   := $FD8E

        .code
start:  jsr     MLI
        .byte   $C7             ; GET_PREFIX
        .word   prefix_parms
        bcs     quit
        ldx     #0
next:   cpx     buffer
        beq     quit
        lda     buffer+1,x
        ora     #$80
        jsr     COUT
        inx
        bne     next
quit:   jsr     CROUT
        jsr     MLI
        .byte   $65             ; QUIT
        .word   quit_parms
        brk

        .data
prefix_parms:
        .byte   1
        .word   buffer
quit_parms:
        .byte   4, 0
        .word   0
        .byte   0
        .word   0
        .bss
buffer: .res    65
