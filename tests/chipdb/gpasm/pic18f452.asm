; Touches the first and last word of every area of the PIC18F452, so that a
; test can check that each word of the assembled HEX file finds its area.
    list p=18f452
    include "p18f452.inc"
    config OSC=HSPLL, WDT=OFF, LVP=OFF, CP0=ON, WRTD=ON, EBTRB=ON
    __idlocs _IDLOC0, 1
    __idlocs _IDLOC7, 8
    org 0
    goto 0
    org 0x7FFE
    nop
    org 0xF00000
    de 0x11
    org 0xF000FF
    de 0x22
    end
