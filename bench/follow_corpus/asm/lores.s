; Low-resolution graphics through the monitor: SETGR, SETCOL, HLINE and
; VLINE draw a frame, then it warm starts DOS through 03D0. Loads at 0800.
SETGR  = $FB40
SETCOL = $F864
HLINE  = $F819
VLINE  = $F828
H2     = $2C
V2     = $2D
        jsr SETGR
        lda #$0D
        jsr SETCOL
        ldy #0
        lda #39
        sta H2
        lda #0
        jsr HLINE
        ldy #39
        lda #39
        sta H2
        lda #39
        jsr HLINE
        lda #39
        sta V2
        ldy #0
        lda #0
        jsr VLINE
        jmp $03D0   ; DOS or ProDOS warm start
