; PIC18 K22: configuration bytes from 300000h, two to a word.
    list p=18f44k22
    include "p18f44k22.inc"
    config FOSC=INTIO67, PLLCFG=ON, FCMEN=OFF, IESO=OFF, BOREN=NOSLP, WDTEN=SWON, WDTPS=512, MCLRE=INTMCLR, LVP=OFF, XINST=ON, CPD=ON, EBTRB=ON
    org 0
    goto 0
    end
