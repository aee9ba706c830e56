; A small mid-range program: code, ID locations, data EEPROM and a
; configuration word, so that the HEX file carries every area.
        list    p=16f84a
        errorlevel -220, -302
        #include <p16f84a.inc>
        __CONFIG _CP_OFF & _WDT_OFF & _PWRTE_ON & _XT_OSC

        org     0x2000
        dw      0x1, 0x2, 0x3, 0x4

        org     0x2100
        de      0x12, 0x34, "EE", 0xFF, 0x00

        org     0
        goto    start
        org     4
        retfie
start:
        bsf     STATUS, RP0
        clrf    TRISB
        bcf     STATUS, RP0
        movlw   0x55
loop:
        movwf   PORTB
        xorlw   0xFF
        goto    loop

        org     0x3FE
        dw      0x3FFF, 0x0000
        end
