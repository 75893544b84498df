; A small 65C02 program for the enhanced Apple IIe, linked as beep.s is:
;   cl65 -t apple2enh -C apple2enh-asm.cfg -u __EXEHDR__ -o c02 c02.s apple2enh.lib
; It prints a line with STZ, PHX/PLX, BRA, INC A and (zp) addressing, then
; warm starts DOS or ProDOS through 03D0.

COUT    := $FDED                ; the monitor's character output
CROUT   := $FD8E                ; and its carriage return
PTR     := $06                  ; a free pair of zero page bytes

        .setcpu "65C02"
        .code
start:  lda     #<text
        sta     PTR
        lda     #>text
        sta     PTR+1
        stz     count
        ldx     #0
next:   lda     (PTR)
        beq     done
        phx
        jsr     COUT
        plx
        inc     PTR
        bne     same
        inc     PTR+1
same:   lda     count
        inc     a
        sta     count
        bra     next
done:   jsr     CROUT
        jmp     $03D0

        .data
count:  .byte   0
        .rodata
text:   .byte   $B6, $B5, $C3, $B0, $B2, 0
