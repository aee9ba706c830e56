; Demo image for the PIC16F877A: toggles RB0 in a delay loop, with a few
; data EEPROM bytes, an identifier and the configuration word, so that
; programming, reading and verifying touch every area of the chip.
; Build: gpasm -a inhx8m blink16f877a.asm   (gives blink16f877a.hex)

        processor p16f877a
        include <p16f877a.inc>

        __config _HS_OSC & _WDT_OFF & _PWRTE_ON & _LVP_OFF & _CP_OFF
        __idlocs 0x1234

count1  equ     0x20
count2  equ     0x21

        org     0x0000
        goto    start

        org     0x0004
        retfie

start:  banksel TRISB
        bcf     TRISB, 0
        banksel PORTB
loop:   movlw   0x01
        xorwf   PORTB, f
        call    delay
        goto    loop

delay:  movlw   0xFF
        movwf   count1
outer:  movlw   0xFF
        movwf   count2
inner:  decfsz  count2, f
        goto    inner
        decfsz  count1, f
        goto    outer
        return

        org     0x2100
        de      "Brisel18", 0x00, 0x55, 0xAA

        end
