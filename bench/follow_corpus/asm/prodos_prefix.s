; A SYSTEM program: asks ProDOS for the prefix with GET_PREFIX, prints it,
; and quits. Loads at 2000.
MLI   = $BF00
COUT  = $FDED
CROUT = $FD8E
        jsr MLI
        .byte $C7
        .word prefix_parms
        bcs @quit
        ldx #0
@next:  cpx buffer
        beq @quit
        lda buffer+1,x
        ora #$80
        jsr COUT
        inx
        bne @next
@quit:  jsr CROUT
        jsr MLI
        .byte $65
        .word quit_parms
        brk
prefix_parms:
        .byte 1
        .word buffer
quit_parms:
        .byte 4, 0
        .word 0
        .byte 0
        .word 0
buffer: .res 65, 0
