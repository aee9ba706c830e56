; Mid-range core: one configuration word at 2007h.
    list p=16f628a
    include "p16f628a.inc"
    __config _FOSC_INTOSCIO & _WDTE_OFF & _PWRTE_ON & _MCLRE_OFF & _LVP_OFF & _CP_ON
    org 0
    goto 0
    end
