; Sums a table of 256 words, leaves the sum in 06-07, then breaks into the
; monitor with BRK to show it. Loads at 1000.
SUM = $06
        lda #0
        sta SUM
        sta SUM+1
        ldy #4
@pass:  ldx #0
@next:  clc
        lda table,x
        adc SUM
        sta SUM
        lda #0
        adc SUM+1
        sta SUM+1
        inx
        bne @next
        dey
        bne @pass
        brk
table:
        .repeat 256, I
        .byte <(I * 7)
        .endrepeat
