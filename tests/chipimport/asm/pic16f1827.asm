; Enhanced mid-range core: two configuration words at 8007h and 8008h.
    list p=16f1827
    include "p16f1827.inc"
    __config _CONFIG1, _FOSC_INTOSC & _WDTE_NSLEEP & _BOREN_SBODEN & _CLKOUTEN_ON & _IESO_OFF
    __config _CONFIG2, _WRT_HALF & _PLLEN_OFF & _BORV_HI & _LVP_OFF
    org 0
    goto 0
    end
