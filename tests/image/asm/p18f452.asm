; A PIC18 program whose HEX file needs extended linear addresses: code,
; ID locations at 200000h, configuration bytes at 300000h, EEPROM at F00000h.
        list    p=18f452
        errorlevel -220, -302
        #include <p18f452.inc>
        CONFIG  OSC = HS, WDT = OFF, LVP = OFF, PWRT = ON, BOR = OFF

        org     0x200000
        db      0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08

        org     0xF00000
        de      0xA5, 0x5A, 0x00, 0xFF

        org     0
        goto    start
        org     0x0008
        retfie  FAST
start:
        clrf    TRISB
        movlw   0x55
loop:
        movwf   LATB
        comf    WREG, W
        bra     loop

        org     0x7FF0
        dw      0x1234, 0xABCD, 0xFFFF, 0x0000
        end
