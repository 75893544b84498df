; A SYSTEM program: prints a line, then quits to ProDOS with the MLI's QUIT
; call. Loads at 2000.
MLI   = $BF00
COUT  = $FDED
CROUT = $FD8E
HOME  = $FC58
        jsr HOME
        ldx #0
@next:  lda text,x
        beq @done
        jsr COUT
        inx
        bne @next
@done:  jsr CROUT
        jsr MLI
        .byte $65
        .word quit_parms
        brk
quit_parms:
        .byte 4, 0
        .word 0
        .byte 0
        .word 0
text:   .byte $D3, $D9, $D3, $D4, $C5, $CD, $A0, $D0, $D2, $CF, $C7, $D2, $C1, $CD, 0
