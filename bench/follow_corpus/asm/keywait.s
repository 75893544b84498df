; Prints a prompt, waits for a key on the keyboard's soft switch and clears
; its strobe, then warm starts DOS through 03D0. Loads at 0800.
COUT  = $FDED
KBD   = $C000
STROBE = $C010
        ldx #0
@next:  lda prompt,x
        beq @wait
        jsr COUT
        inx
        bne @next
@wait:  lda KBD
        bpl @wait
        sta STROBE
        jmp $03D0   ; DOS or ProDOS warm start
prompt: .byte $D0, $D2, $C5, $D3, $D3, $A0, $C1, $A0, $CB, $C5, $D9, 0
