; PIC18: configuration bytes from 300000h, two to a word.
    list p=18f452
    include "p18f452.inc"
    config OSC=HSPLL, OSCS=ON, PWRT=ON, BORV=27, WDTPS=16, STVR=OFF, CP1=ON, WRTB=ON, EBTR3=ON
    org 0
    goto 0
    end
