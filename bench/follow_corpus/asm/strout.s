; Prints through Applesoft's own routines: STROUT for a string, LINPRT for a
; number, CRDO for the line's end; warm starts DOS through 03D0. Loads at 0800.
STROUT = $DB3A
LINPRT = $ED24
CRDO   = $DAFB
        lda #<text
        ldy #>text
        jsr STROUT
        ldx #<1987
        lda #>1987
        jsr LINPRT
        jsr CRDO
        jmp $03D0   ; DOS or ProDOS warm start
text:   .byte "YEAR ", 0
