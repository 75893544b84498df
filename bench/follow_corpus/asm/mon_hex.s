; Prints a table of bytes in hexadecimal with PRBYTE and spaces, then warm
; starts DOS through 03D0. Loads at 0800.
PRBYTE = $FDDA
PRBLNK = $F948
CROUT  = $FD8E
COUT   = $FDED
        ldy #0
@next:  lda table,y
        jsr PRBYTE
        lda #$A0
        jsr COUT
        iny
        cpy #table_end - table
        bne @next
        jsr CROUT
        jmp $03D0
table:  .byte $00, $11, $22, $33, $44, $55, $66, $77, $88, $99, $AA, $BB, $CC, $DD, $EE, $FF
table_end:
