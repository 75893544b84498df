; Clears the screen and prints a line through the monitor, then warm starts
; DOS through 03D0. Loads at 0800.
HOME  = $FC58
COUT  = $FDED
CROUT = $FD8E
        jsr HOME
        ldx #0
@next:  lda text,x
        beq @done
        ora #$80
        jsr COUT
        inx
        bne @next
@done:  jsr CROUT
        jmp $03D0   ; DOS or ProDOS warm start
text:   .byte "HELLO FROM THE MONITOR", 0
