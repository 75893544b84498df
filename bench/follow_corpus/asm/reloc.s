; Loads at 0800 and moves its body to 6000, where it was linked to run,
; by absolute addresses, then jumps there; the body prints a line through
; COUT and warm starts DOS through 03D0.
COUT   = $FDED
CROUT  = $FD8E
SRC    = $06
DST    = $08
body_length = body_end - $6000
        lda #<body_load
        sta SRC
        lda #>body_load
        sta SRC+1
        lda #$00
        sta DST
        lda #$60
        sta DST+1
        ldy #0
@copy:  lda (SRC),y
        sta (DST),y
        iny
        cpy #body_length
        bne @copy
        jmp $6000
body_load:
        .org $6000
        ldx #0
@next:  lda text,x
        beq @done
        jsr COUT
        inx
        bne @next
@done:  jsr CROUT
        jmp $03D0
text:   .byte $D2, $C5, $CC, $CF, $C3, $C1, $D4, $C5, $C4, 0
body_end:
        .reloc
