; A routine for a BASIC program: counts the set bits of the bytes at
; 4100-41FF into 06-07 and returns with RTS. Loads at 4000.
COUNT = $06
        lda #0
        sta COUNT
        sta COUNT+1
        ldx #0
@byte:  lda data,x
@bit:   beq @nextbyte
        lsr a
        bcc @bit
        inc COUNT
        bne @bit
        inc COUNT+1
        bne @bit
@nextbyte:
        inx
        bne @byte
        rts
data:
        .repeat 256, I
        .byte <(I * 13 + 5)
        .endrepeat
