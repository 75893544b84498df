; 65C02 code for the enhanced IIe: STZ, PHX/PLX, BRA, INC A and (zp)
; addressing while it prints a line. Loads at 0803.
        .setcpu "65C02"
COUT  = $FDED
CROUT = $FD8E
PTR   = $06
        lda #<text
        sta PTR
        lda #>text
        sta PTR+1
        stz count
@next:  lda (PTR)
        beq @done
        phx
        jsr COUT
        plx
        inc PTR
        bne @same
        inc PTR+1
@same:  lda count
        inc a
        sta count
        bra @next
@done:  jsr CROUT
        jmp $03D0   ; DOS or ProDOS warm start
count:  .byte 0
text:   .byte $C3, $B6, $B5, $C3, $B0, $B2, 0
