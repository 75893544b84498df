; Calls routines through a vector it keeps in its own memory, with
; JMP (indirect): sets the vector to each of two routines in turn, as
; cc65's programs do. Loads at 0803.
COUT  = $FDED
CROUT = $FD8E
        lda #<first
        sta vector
        lda #>first
        sta vector+1
        jsr call
        lda #<second
        sta vector
        lda #>second
        sta vector+1
        jsr call
        jsr CROUT
        jmp $03D0   ; DOS or ProDOS warm start
call:   jmp (vector)
first:  lda #$C1
        jmp COUT
second: lda #$C2
        jmp COUT
vector: .word 0
