; Dispatches three commands through a table of addresses with the RTS trick
; (the address less one pushed, then RTS); each prints a digit.
; Loads at 0C00.
COUT  = $FDED
CROUT = $FD8E
        ldx #0
loop:  stx index
        txa
        asl a
        tay
        lda table+1,y
        pha
        lda table,y
        pha
        rts
back:   ldx index
        inx
        cpx #3
        bne loop
        jsr CROUT
        rts
one:    lda #$B1
        jsr COUT
        jmp back
two:    lda #$B2
        jsr COUT
        jmp back
three:  lda #$B3
        jsr COUT
        jmp back
index:  .byte 0
table:  .word one-1, two-1, three-1
