; Spans the 14-bit program memory (pages 0 to 3) and fills data EEPROM.
        list    p=16f877a
        errorlevel -220, -302
        #include <p16f877a.inc>
        __CONFIG _CP_OFF & _WDT_OFF & _BOREN_ON & _PWRTE_ON & _HS_OSC & _LVP_OFF

        org     0x2100
        de      "Brisel18 EEPROM test", 0

        org     0
        pagesel far
        goto    far
        org     0x1800
far:
        movlw   0x3F
        goto    far
        org     0x1FFF
        dw      0x2ABC
        end
