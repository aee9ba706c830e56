; Baseline core: one 12-bit configuration word at FFFh.
    list p=12f508
    include "p12f508.inc"
    __config _OSC_XT & _WDT_OFF & _CP_ON & _MCLRE_OFF
    org 0
    goto 0
    end
